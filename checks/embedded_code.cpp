// A vote between three families of documents that embed their formatting as
// codes in the text (1034, 1022, 1033): the first 4096 bytes are scanned once,
// each family's patterns counted, and the highest count wins if it reaches
// its family's minimum.
#include <array>
#include <initializer_list>

#include "checks/checks.h"

namespace {

constexpr int16_t kExamined = 4096;
constexpr uint16_t kLeadingPlus = 30;

// Two-letter command codes that follow 0xAE, first letter in the high byte,
// in search order; the 0 word at the end never matches.
constexpr uint16_t Code(char a, char b) {
  return static_cast<uint16_t>(static_cast<uint8_t>(a) << 8 | static_cast<uint8_t>(b));
}
constexpr uint16_t kCommands[] = {
    Code('A', 'L'), Code('B', 'B'), Code('B', 'T'), Code('C', 'O'), Code('C', 'T'),
    Code('D', 'A'), Code('E', 'C'), Code('E', 'L'), Code('F', 'C'), Code('F', 'D'),
    Code('F', 'L'), Code('F', 'M'), Code('F', 'N'), Code('F', 'R'), Code('F', 'S'),
    Code('I', 'P'), Code('J', 'U'), Code('L', 'B'), Code('L', 'D'), Code('L', 'L'),
    Code('L', 'M'), Code('L', 'S'), Code('M', 'D'), Code('N', 'B'), Code('N', 'J'),
    Code('N', 'S'), Code('O', 'F'), Code('P', 'A'), Code('P', 'G'), Code('P', 'L'),
    Code('P', 'N'), Code('P', 'S'), Code('P', 'T'), Code('R', 'F'), Code('R', 'H'),
    Code('R', 'M'), Code('R', 'T'), Code('S', 'F'), Code('S', 'N'), Code('S', 'P'),
    Code('S', 'S'), Code('T', 'M'), Code('T', 'P'), Code('T', 'R'), Code('T', 'S'),
    Code('U', 'S'), Code('N', 'F'), Code('D', 'F'), Code('U', 'L'), 0,
};

bool IsCommand(int32_t word) {
  for (uint16_t c : kCommands) {
    if (c == 0) break;
    if (c == word) return true;
  }
  return false;
}

// Bytes whose examination can change a count; every other byte only moves
// the scan on.
constexpr std::array<bool, 256> kInteresting = [] {
  std::array<bool, 256> table{};
  for (int b : {0x52, 0x0A, 0x0F, 0xD1, 0xD2, 0xD4, 0xAE}) table[b] = true;  // 0x52: "R"
  return table;
}();
inline bool Interesting(int16_t b) { return kInteresting[static_cast<uint8_t>(b)]; }

}  // namespace

FormatId FICheckCodeVote(FIReader* reader) {
  if (FIReaderSeek(reader, 0, 0) != 0) return 0;
  int16_t cur = FIGetByte(reader);
  int16_t prev = 0, prev2 = 0;
  int16_t countdown = cur == -1 ? 0 : kExamined;
  uint16_t plus = cur == '+' ? kLeadingPlus : 0;
  uint16_t lines = 0, commands = 0;
  const bool first_nonzero = cur != 0;

  while (countdown > 0) {
    if (cur >= 0 && !Interesting(cur)) {
      // Pass over a run of bytes that change nothing, straight from the
      // window: t steps of the loop below, the last one fetching s[t - 1].
      uint32_t n = 0;
      const uint8_t* s = FIReaderSpan(reader, &n);
      const uint32_t limit = n < static_cast<uint32_t>(countdown) ? n : static_cast<uint32_t>(countdown);
      if (limit > 0) {
        uint32_t t = 1;
        while (t < limit && !Interesting(s[t - 1])) ++t;
        prev2 = t == 1 ? prev : t == 2 ? cur : s[t - 3];
        prev = t == 1 ? cur : s[t - 2];
        cur = s[t - 1];
        FIReaderConsume(reader, t);
        countdown = static_cast<int16_t>(countdown - static_cast<int16_t>(t));
        continue;
      }
    }
    if ((cur == 'R' && prev == 0x0B && prev2 == 0x0A) ||
        (cur == 0x0A && prev == 0x0D && prev2 == 0x0E) ||
        (cur == 0x0F && prev == 0x0A && prev2 == 0x0D)) {
      ++lines;
    } else if ((cur == 0xD1 || cur == 0xD2 || cur == 0xD4) && prev == '+') {
      ++plus;
    } else if (cur == 0xAE) {
      int32_t word = FIReadWordBE(reader);
      if (word == -1) {
        countdown = 1;
      } else if (IsCommand(word)) {
        ++commands;  // its two letters stay consumed
      } else if (FIReaderSeek(reader, -2, 1) != 0) {
        countdown = 1;
      }
    }
    prev2 = prev;
    prev = cur;
    cur = FIGetByte(reader);
    if (cur == -1) countdown = 1;
    --countdown;
  }

  if (plus > 31 && plus >= lines && plus >= commands) return 1034;
  if (lines > 2 && lines >= plus && lines >= commands) return 1022;
  if (first_nonzero && commands > 2 && commands >= plus && commands >= lines) return 1033;
  return 0;
}
