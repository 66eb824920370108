// Text whose words end in a letter with the high bit set where a separator
// follows (1003). The first kilobyte is judged line by line through a window
// of five folded bytes around the current one.
#include "checks/high_bit_text.h"

#include "checks/checks.h"

namespace {

constexpr int kSteps = 1021;        // current byte at offsets 2 to 1022
constexpr uint16_t kEnoughLines = 4;

bool IsSeparator(int16_t b) { return b == 0x20 || b == 0x0F || b == 0x1E; }

struct Line {
  uint16_t word_ends = 0;
  uint16_t strays = 0;
  bool plain_space = false;  // a word ended without the mark
  bool Qualifies() const { return word_ends > 0 && strays == 0 && !plain_space; }
};

}  // namespace

int16_t FIGetFoldedByte(FIReader* reader) {
  int16_t b = FIGetByte(reader);
  switch (b) {
    case 0xA0: return 0x20;
    case 0x8D: return 0x0D;
    case 0x8A: return 0x0A;
    default: return b;
  }
}

FormatId FICheckHighBitText(FIReader* reader) {
  if (FIReaderSeek(reader, 0, 0) != 0) return 0;
  // w[0] second-before, w[1] before, w[2] current, w[3] next, w[4] second-next.
  int16_t w[5];
  for (int16_t& b : w) b = FIGetFoldedByte(reader);

  Line line;
  uint16_t lines = 0;
  for (int step = 0; step < kSteps && w[2] != -1; ++step) {
    if (w[2] >= 0x80) {
      if (IsSeparator(w[3]) || (w[3] == 0x0D && w[4] == 0x0A)) {
        // A mark directly before a line end is accepted but not counted.
        if ((IsSeparator(w[1]) || (w[0] <= 0x7F && w[1] <= 0x7F)) && w[3] != 0x0D)
          ++line.word_ends;
      } else if (w[1] == 0x1B && w[3] == 0x1C) {
        ++line.word_ends;
      } else if (w[4] == 0x20) {
        // Seen as a 7-bit byte once it becomes the byte before.
        w[2] &= 0x7F;
      } else {
        ++line.strays;
      }
    } else if (w[2] == 0x20) {
      if (w[1] >= 0x21 && w[1] <= 0x7F) line.plain_space = true;
    } else if (w[2] == 0x0D && w[3] == 0x0A) {
      if (line.strays > line.word_ends) return 0;
      if (line.Qualifies()) ++lines;
      line = Line{};
    }
    w[0] = w[1];
    w[1] = w[2];
    w[2] = w[3];
    w[3] = w[4];
    w[4] = FIGetFoldedByte(reader);
  }
  if (line.Qualifies()) ++lines;
  return lines >= kEnoughLines ? 1003 : 0;
}
