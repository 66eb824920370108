// A vote between three families of documents that embed their formatting as
// codes in the text (1034, 1022, 1033): the first 4096 bytes are scanned once,
// each family's patterns counted, and the highest count wins if it reaches
// its family's minimum.
#include <array>
#include <bit>
#include <cstddef>

#include "checks/checks.h"
#include "reader/scan.h"

namespace {

constexpr int16_t kExamined = 4096;
constexpr uint16_t kLeadingPlus = 30;

// Two-letter command codes that follow 0xAE, first letter in the high byte.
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
    Code('U', 'S'), Code('N', 'F'), Code('D', 'F'), Code('U', 'L'),
};

// The codes as a set: bit (b - 'A') of word (a - 'A') for the code a b.
constexpr std::array<uint32_t, 26> kCommandSet = [] {
  std::array<uint32_t, 26> set{};
  for (uint16_t c : kCommands) set[(c >> 8) - 'A'] |= 1u << ((c & 0xFF) - 'A');
  return set;
}();

bool IsCommand(int32_t word) {
  const uint32_t a = static_cast<uint32_t>(word >> 8) - 'A', b = static_cast<uint32_t>(word & 0xFF) - 'A';
  return a < 26 && b < 26 && (kCommandSet[a] >> b & 1u) != 0;
}

// What examining a byte needs of the two bytes examined before it (the one
// before in the low half, the one before that in the high half) to change a
// count: the byte changes one exactly when (before & mask) == want. 0xAE
// always acts (mask 0, want 0); a byte that never does wants the impossible.
struct Need {
  uint16_t mask, want;
};
constexpr std::array<Need, 256> kNeeds = [] {
  std::array<Need, 256> table{};
  for (Need& n : table) n = {0, 1};
  table[0xAE] = {0, 0};
  table['R'] = {0xFFFF, 0x0A0B};   // 0x0A 0x0B "R"
  table[0x0A] = {0xFFFF, 0x0E0D};  // 0x0E 0x0D 0x0A
  table[0x0F] = {0xFFFF, 0x0D0A};  // 0x0D 0x0A 0x0F
  for (int b : {0xD1, 0xD2, 0xD4}) table[b] = {0x00FF, '+'};
  return table;
}();

// Whether examining byte cur after bytes prev2, prev changes a count or reads
// on (0xAE).
inline bool Acts(int prev2, int prev, int cur) {
  const Need n = kNeeds[static_cast<uint8_t>(cur)];
  return ((prev2 << 8 | prev) & n.mask) == n.want;
}

// A superset of the lanes of cur that act, for at2, at1 holding the bytes
// before those of cur: each line sequence is caught by one byte of it that
// text rarely holds (0x0B, 0x0E, 0x0F at its place), the "+" 0xD1/0xD2/0xD4
// pair by "+" before 0xD0..0xD7, and 0xAE as it stands.
inline FIBytes16 MayAct(FIBytes16 at2, FIBytes16 at1, FIBytes16 cur) {
  return (cur == FISplat16(0xAE)) | (at1 == FISplat16(0x0B)) | (at2 == FISplat16(0x0E)) |
         (cur == FISplat16(0x0F)) |
         ((at1 == FISplat16('+')) & ((cur & FISplat16(0xF8)) == FISplat16(0xD0)));
}

// The first of the lanes of bits, counted from at, that acts; n when none does.
size_t FirstActing(const uint8_t* s, size_t n, size_t at, uint64_t bits) {
  for (; bits != 0; bits &= bits - 1) {
    const size_t i = at + static_cast<size_t>(std::countr_zero(bits));
    if (Acts(s[i - 2], s[i - 1], s[i])) return i;
  }
  return n;
}

#if FI_WIDE_SCANS
FI_WIDE inline FIBytes32 MayAct32(FIBytes32 at2, FIBytes32 at1, FIBytes32 cur) {
  return (cur == FISplat32(0xAE)) | (at1 == FISplat32(0x0B)) | (at2 == FISplat32(0x0E)) |
         (cur == FISplat32(0x0F)) |
         ((at1 == FISplat32('+')) & ((cur & FISplat32(0xF8)) == FISplat32(0xD0)));
}

// FindActing's steps of sixty-four bytes from *k on, thirty-two lanes at a
// time; *k is left at the first byte not looked at when none acts.
FI_WIDE size_t FindActingWide(const uint8_t* s, size_t n, size_t* k) {
  auto may_act = [s](size_t at) FI_WIDE {
    return FILaneBits32(MayAct32(FILoad32(s + at - 2), FILoad32(s + at - 1), FILoad32(s + at)));
  };
  for (; *k + 64 <= n; *k += 64) {
    const uint64_t bits = may_act(*k) | static_cast<uint64_t>(may_act(*k + 32)) << 32;
    if (bits == 0) continue;
    if (const size_t i = FirstActing(s, n, *k, bits); i != n) return i;
  }
  return n;
}
#endif

// The first k in [2, n) at which s[k], examined after s[k - 2] and s[k - 1],
// acts; n when none does. Sixty-four bytes are looked at per step, the lanes
// that may act are then examined one by one.
size_t FindActing(const uint8_t* s, size_t n) {
  auto may_act = [s](size_t at) {
    return MayAct(FILoad16(s + at - 2), FILoad16(s + at - 1), FILoad16(s + at));
  };
  size_t k = 2;
#if FI_WIDE_SCANS
  if (FIWideScans()) {
    if (const size_t i = FindActingWide(s, n, &k); i != n) return i;
  }
#endif
  for (; k + 64 <= n; k += 64) {
    const FIBytes16 a = may_act(k), b = may_act(k + 16), c = may_act(k + 32), d = may_act(k + 48);
    if (FILaneBits(a | b | c | d) == 0) continue;
    const uint64_t bits = FILaneBits(a) | FILaneBits(b) << 16 |
                          static_cast<uint64_t>(FILaneBits(c) | FILaneBits(d) << 16) << 32;
    if (const size_t i = FirstActing(s, n, k, bits); i != n) return i;
  }
  for (; k + 16 <= n; k += 16) {
    if (const size_t i = FirstActing(s, n, k, FILaneBits(may_act(k))); i != n) return i;
  }
  if (k == n) return n;
  if (n >= 18) {
    // The last group ends at n and overlaps the one before; its lanes below k
    // were looked at already.
    const size_t at = n - 16;
    return FirstActing(s, n, at, FILaneBits(may_act(at)) & (0xFFFFu << (k - at)));
  }
  for (; k < n; ++k) {
    if (Acts(s[k - 2], s[k - 1], s[k])) return k;
  }
  return n;
}

}  // namespace

FormatId FICheckCodeVote(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  int16_t cur = FIGetByte(reader);
  int16_t prev = 0, prev2 = 0;
  int16_t countdown = cur == -1 ? 0 : kExamined;
  uint16_t plus = cur == '+' ? kLeadingPlus : 0;
  uint16_t lines = 0, commands = 0;
  const bool first_nonzero = cur != 0;

  while (countdown > 0) {
    if (cur >= 0 && !Acts(prev2, prev, cur)) {
      // Examining cur changes nothing, so a step of the loop below would only
      // fetch the next byte. Take t such steps at once, straight from the
      // window: they examine cur, s[0], ..., s[t - 2], none of which acts
      // (so no 0xAE among them reads or seeks), and fetch s[0], ..., s[t - 1],
      // leaving s[t - 1] to be examined with the same prev, prev2 and
      // countdown as t single steps. t stops at the first byte that acts,
      // the window's end and the bytes still to be examined.
      uint32_t n = 0;
      const uint8_t* s = FIReaderSpan(reader, &n);
      const uint32_t limit = n < static_cast<uint32_t>(countdown) ? n : static_cast<uint32_t>(countdown);
      if (limit > 0) {
        uint32_t t;
        if (limit == 1 || Acts(prev, cur, s[0])) {
          t = 1;
        } else if (limit == 2 || Acts(cur, s[0], s[1])) {
          t = 2;
        } else if (FIStartIsPlainText(reader, FIReaderTell(reader) + limit)) {
          t = limit;  // no plain text byte acts
        } else {
          t = static_cast<uint32_t>(FindActing(s, limit - 1)) + 1;
        }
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
      } else if (FIReaderSeek(reader, -2, FI_SEEK_CUR) != 0) {
        countdown = 1;
      }
    }
    prev2 = prev;
    prev = cur;
    cur = FIGetByte(reader);
    if (cur == -1) countdown = 1;
    --countdown;
  }

  if (plus > 31 && plus >= lines && plus >= commands) return kFmtPlusCodeDoc;
  if (lines > 2 && lines >= plus && lines >= commands) return kFmtLineCodeDoc;
  if (first_nonzero && commands > 2 && commands >= plus && commands >= lines) return kFmtXyWrite;
  return 0;
}
