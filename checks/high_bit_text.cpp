// Text whose words end in a letter with the high bit set where a separator
// follows (1003). The first kilobyte is judged line by line through a window
// of five folded bytes around the current one.
#include "checks/high_bit_text.h"

#include <algorithm>

#include "checks/checks.h"
#include "reader/scan.h"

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

// 0xA0, 0x8D and 0x8A lose the high bit; every other byte stays.
int16_t Fold(uint8_t b) { return (b == 0xA0 || b == 0x8D || b == 0x8A) ? b & 0x7F : b; }

bool IsLineEndFinish(uint8_t b) { return b == 0x0A || b == 0x8A; }

// Moves the window on by steps bytes of p, the reader's next window bytes,
// and consumes them, as that many steps with nothing judged would: after one
// or two steps w[0] and w[1] still hold bytes from w, a rewritten one included.
void Advance(FIReader* reader, int16_t w[5], const uint8_t* p, uint32_t steps) {
  int16_t next[5];
  for (uint32_t j = 0; j < 5; ++j) {
    uint32_t at = steps + j;  // w[j] afterwards was w[steps + j] before
    next[j] = at < 5 ? w[at] : Fold(p[at - 5]);
  }
  std::copy(next, next + 5, w);
  FIReaderConsume(reader, steps);
}

// Whether a step with folded byte b as the current one may do more than move
// the window: a high byte, a CR, a space while the line has no plain space
// yet, or the end of the data. Any other current byte falls through every
// branch of the step (a space after a plain space only sets it again).
bool MayAct(int16_t b, bool plain_space) {
  return b < 0 || b >= 0x80 || b == 0x0D || (b == 0x20 && !plain_space);
}

// Passes over the steps that can only move the window, at most max_steps of
// them: w[2], w[3] and w[4] are current in the first three (the caller has
// found them inert), then the reader's window bytes. This is exact because
// such steps change no line state (so plain_space, and with it the set of
// bytes that may act, holds throughout) and rewrite no byte. The raw bytes
// that may act are the high ones, CR and, while plain_space is clear, the
// space; stopping at 0xA0 or 0x8A, which fold to an inert byte, only hands
// the step to the judging loop. Answers the steps passed over.
uint32_t SkipInert(FIReader* reader, int16_t w[5], bool plain_space, uint32_t max_steps) {
  uint32_t avail = 0;
  const uint8_t* p = FIReaderSpan(reader, &avail);
  uint32_t limit = std::min(avail, max_steps);
  if (limit == 0) return 0;
  // Step 3 + i has p[i] as its current byte.
  const FIBytes16 space = FISplat16(plain_space ? 0x0D : 0x20);
  size_t first = FIFindLane(p, limit > 3 ? limit - 3 : 0, [space](FIBytes16 v) {
    return (FIBytes16)((v > FISplat16(0x7F)) | (v == FISplat16(0x0D)) | (v == space));
  });
  uint32_t steps = std::min(static_cast<uint32_t>(first) + 3, limit);
  Advance(reader, w, p, steps);
  return steps;
}

// Position of the first CR or 0x8D in [p, p + n), or n; line ends are rare
// in most data.
size_t FindLineEndStart(const uint8_t* p, size_t n) {
  return FIFindRareLane(p, n, [](FIBytes16 v) {
    return (FIBytes16)((v & FISplat16(0x7F)) == FISplat16(0x0D));
  });
}

// True when none of the next steps_left steps can meet a line end (a folded
// CR current with a folded LF next), judged from the bytes at hand: w and the
// reader's window. False when there is one or the window ends too soon to tell.
bool NoLineEndAhead(FIReader* reader, const int16_t w[5], uint32_t steps_left) {
  if (w[2] == 0x0D && w[3] == 0x0A) return false;
  if (w[3] < 0 || steps_left < 2) return true;
  if (w[3] == 0x0D && w[4] == 0x0A) return false;
  if (w[4] < 0 || steps_left < 3) return true;
  uint32_t avail = 0;
  const uint8_t* p = FIReaderSpan(reader, &avail);
  // Step 3 + i has p[i] as its current byte and p[i + 1] as the next.
  uint32_t currents = steps_left - 3;
  if (avail < currents + 1) return false;
  if (w[4] == 0x0D && IsLineEndFinish(p[0])) return false;
  for (uint32_t i = 0;; ++i) {
    i += static_cast<uint32_t>(FindLineEndStart(p + i, currents - i));
    if (i >= currents) return true;
    if (IsLineEndFinish(p[i + 1])) return false;
  }
}

// Makes the remaining steps, at most steps_left, with nothing judged: the
// same gets, in bulk from the window where it holds the bytes.
void PassOver(FIReader* reader, int16_t w[5], uint32_t steps_left) {
  while (steps_left > 0 && w[2] != -1) {
    uint32_t avail = 0;
    const uint8_t* p = FIReaderSpan(reader, &avail);
    if (avail > 0) {
      uint32_t steps = std::min(avail, steps_left);
      Advance(reader, w, p, steps);
      steps_left -= steps;
    } else {
      std::copy(w + 1, w + 5, w);
      w[4] = FIGetFoldedByte(reader);
      --steps_left;
    }
  }
}

}  // namespace

int16_t FIGetFoldedByte(FIReader* reader) {
  int16_t b = FIGetByte(reader);
  return b < 0 ? b : Fold(static_cast<uint8_t>(b));
}

FormatId FICheckHighBitText(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  // w[0] second-before, w[1] before, w[2] current, w[3] next, w[4] second-next.
  int16_t w[5];
  for (int16_t& b : w) b = FIGetFoldedByte(reader);
  // Only a high byte can end a word with the mark, and a line counts only
  // with one: plain text up to the last byte judged (or the end) counts none.
  if (FIStartIsPlainTextUpTo(reader, kSteps + 4)) {
    PassOver(reader, w, kSteps);
    return 0;
  }

  Line line;
  uint16_t lines = 0;
  bool at_line_start = true;
  for (int step = 0; step < kSteps && w[2] != -1;) {
    const uint32_t steps_left = static_cast<uint32_t>(kSteps - step);
    if (at_line_start) {
      // Only a line end can reject or count a line. With none ahead, the
      // answer is settled unless three lines have counted, since a fresh line
      // may still qualify as the last one: the rest is passed over, with the
      // gets the judging would make.
      at_line_start = false;
      if (lines != kEnoughLines - 1 && NoLineEndAhead(reader, w, steps_left)) {
        PassOver(reader, w, steps_left);
        break;
      }
    }
    if (!MayAct(w[2], line.plain_space) && !MayAct(w[3], line.plain_space) &&
        !MayAct(w[4], line.plain_space)) {
      if (uint32_t skipped = SkipInert(reader, w, line.plain_space, steps_left)) {
        step += static_cast<int>(skipped);
        continue;
      }
    }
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
      at_line_start = true;
    }
    w[0] = w[1];
    w[1] = w[2];
    w[2] = w[3];
    w[3] = w[4];
    w[4] = FIGetFoldedByte(reader);
    ++step;
  }
  if (line.Qualifies()) ++lines;
  return lines >= kEnoughLines ? kFmtHighBitWordEnds : 0;
}
