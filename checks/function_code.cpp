// Documents of plain text interleaved with function codes (1023, and its
// second dialect 1035). Every byte from 0xBC up opens a function whose shape
// is given by one row of kRows; a single walker validates each function,
// scores how typical it was and notes which dialect its form proves.
#include "checks/function_code.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "checks/checks.h"
#include "reader/scan.h"

namespace {

constexpr uint16_t kUnitLimit = 3072;  // progress at which the scan stops
constexpr uint32_t kPacketLimit = 3072;
constexpr int16_t kEnough = 6;       // score that decides
constexpr int16_t kPairScore = 10;   // a closed pair or a framed packet
constexpr uint8_t kFirstCode = 0xBC;
constexpr uint16_t kAny = 0x100;     // pattern entry: any byte

enum class Kind : uint8_t {
  Plain,    // the code alone
  Peek,     // [K, any, b]: score when b is K
  Fail,     // never valid
  Fixed,    // [K, n1, K], or [K, n2, K] when n1's closing byte is not K
  Search,   // bytes up to and including the next K
  Pair,     // opens a pair, or closes it when its mark is set
  OpenD1,   // the 0xD1 opening, closed by a later 0xFF
  CloseD1,  // 0xFF: closes an open 0xD1, or ends the scan
};
enum class Ev : uint8_t { None, S, L };        // dialect a form proves
enum class Guard : uint8_t { None, NotL, NotS };  // fails when that evidence is set
enum class Test : uint8_t { None, Below4, NotCode };

constexpr uint8_t kMarkD1 = 1, kMarkD2 = 2, kMarkE2 = 4, kMarkF2 = 8;

struct Row {
  uint8_t codes[8];  // the codes the row serves, 0-terminated when fewer
  Kind kind;
  bool framed = false;  // a framed packet first: L, score +10, no units
  Guard guard = Guard::None;
  // Fixed: the body lengths of the short and the long form (n2 0: no long
  // form), the dialects they prove, what a match adds, and an optional test
  // of one body byte that adds test_score.
  uint8_t n1 = 0, n2 = 0;
  Ev ev1 = Ev::None, ev2 = Ev::None;
  int8_t score = 0;
  uint8_t units = 0;
  Test test = Test::None;
  uint8_t test_at = 0;
  int8_t test_score = 0;
  bool high_escape = false;  // a first body byte from 0x80 up: skip 3, nothing else
  // Search: the least position of the closing byte, whether running out of
  // units costs 2, whether the first 0x00 or 0xFF decides the dialect (else
  // S), and whether one trailing byte follows.
  uint8_t min_pos = 1;
  bool drop = false, zero_ff = false, trailer = false;
  // Pair and the 0xD1 forms: the mark, and the bytes that follow the code
  // when it opens (no pattern: the 0xE2 opening).
  uint8_t mark = 0;
  uint8_t pattern_len = 0;
  uint16_t pattern[5] = {};
};

constexpr Row kRows[] = {
    {.codes = {0xBC, 0xBD}, .kind = Kind::Peek},
    {.codes = {0xBE, 0xBF}, .kind = Kind::Plain},
    {.codes = {0xC0, 0xC5}, .kind = Kind::Fixed,
     .n1 = 4, .n2 = 8, .ev1 = Ev::S, .ev2 = Ev::L, .score = 2, .units = 6},
    {.codes = {0xC1, 0xC6, 0xD3, 0xD4, 0xD5, 0xD9, 0xDB, 0xE0}, .kind = Kind::Fixed,
     .n1 = 2, .units = 4},
    {.codes = {0xC2, 0xCA}, .kind = Kind::Fixed,
     .n1 = 1, .n2 = 2, .ev1 = Ev::S, .ev2 = Ev::L, .score = 1, .units = 3},
    {.codes = {0xC3}, .kind = Kind::Fixed,
     .n1 = 3, .n2 = 5, .ev1 = Ev::S, .ev2 = Ev::L, .score = 2, .units = 7,
     .test = Test::Below4, .test_at = 0, .test_score = 2},
    {.codes = {0xC4}, .kind = Kind::Fixed,
     .n1 = 3, .n2 = 5, .ev1 = Ev::S, .ev2 = Ev::L, .score = 2, .units = 7,
     .high_escape = true},
    {.codes = {0xC7, 0xCB, 0xD0, 0xD6, 0xF0}, .kind = Kind::Fixed,
     .n1 = 4, .score = 1, .units = 6},
    {.codes = {0xC8}, .kind = Kind::Fixed, .n1 = 6, .score = 1, .units = 8},
    {.codes = {0xC9}, .kind = Kind::Fixed, .framed = true,
     .n1 = 40, .ev1 = Ev::S, .score = 5, .units = 42},
    {.codes = {0xCC, 0xCE, 0xDE}, .kind = Kind::Fixed,
     .n1 = 2, .n2 = 4, .ev1 = Ev::S, .ev2 = Ev::L, .score = 2, .units = 4},
    {.codes = {0xCD, 0xCF, 0xE1, 0xE7}, .kind = Kind::Fixed,
     .n1 = 1, .units = 3, .test = Test::NotCode, .test_at = 0, .test_score = 1},
    {.codes = {0xE8}, .kind = Kind::Fixed, .n1 = 1, .units = 3},
    {.codes = {0xD1}, .kind = Kind::OpenD1, .framed = true, .mark = kMarkD1,
     .pattern_len = 4, .pattern = {kAny, kAny, 0xFF, 0xFF}},
    {.codes = {0xD2}, .kind = Kind::Pair, .guard = Guard::NotL, .mark = kMarkD2,
     .pattern_len = 5, .pattern = {kAny, kAny, 0xFF, kAny, kAny}},
    {.codes = {0xD7}, .kind = Kind::Search, .guard = Guard::NotL, .min_pos = 7, .drop = true},
    {.codes = {0xD8}, .kind = Kind::Fixed, .guard = Guard::NotL,
     .n1 = 2, .ev1 = Ev::S, .score = 1, .units = 4},
    {.codes = {0xDA}, .kind = Kind::Fixed,
     .n1 = 2, .units = 4, .test = Test::Below4, .test_at = 1, .test_score = 1},
    {.codes = {0xDC}, .kind = Kind::Search, .guard = Guard::NotL,
     .min_pos = 7, .drop = true, .trailer = true},
    {.codes = {0xDD}, .kind = Kind::Fixed, .n1 = 22, .score = 1, .units = 24},
    {.codes = {0xDF}, .kind = Kind::Search, .framed = true, .guard = Guard::NotL, .drop = true},
    {.codes = {0xE2}, .kind = Kind::Pair, .framed = true, .mark = kMarkE2},
    {.codes = {0xE3}, .kind = Kind::Fixed, .n1 = 148, .score = 1, .units = 150},
    {.codes = {0xE4}, .kind = Kind::Fixed,
     .n1 = 4, .n2 = 5, .ev1 = Ev::S, .ev2 = Ev::L, .units = 6},
    {.codes = {0xE5}, .kind = Kind::Fixed, .n1 = 21, .score = 1, .units = 23},
    {.codes = {0xE6}, .kind = Kind::Fixed, .n1 = 9, .score = 1, .units = 11},
    {.codes = {0xE9}, .kind = Kind::Fixed, .n1 = 6, .units = 8},
    {.codes = {0xEA}, .kind = Kind::Search, .zero_ff = true},
    {.codes = {0xEB}, .kind = Kind::Fixed, .n1 = 30, .score = 1, .units = 32},
    {.codes = {0xEC}, .kind = Kind::Fixed,
     .n1 = 2, .n2 = 3, .ev1 = Ev::S, .ev2 = Ev::L, .score = 1, .units = 4},
    {.codes = {0xED}, .kind = Kind::Search, .guard = Guard::NotL, .drop = true},
    {.codes = {0xEE}, .kind = Kind::Fixed, .n1 = 42, .score = 1, .units = 44},
    {.codes = {0xEF}, .kind = Kind::Fixed, .n1 = 16, .score = 1, .units = 18},
    {.codes = {0xF1}, .kind = Kind::Fixed, .n1 = 104, .score = 1, .units = 106},
    {.codes = {0xF2}, .kind = Kind::Pair, .guard = Guard::NotL, .mark = kMarkF2,
     .pattern_len = 4, .pattern = {kAny, kAny, kAny, 0x00}},
    {.codes = {0xF3}, .kind = Kind::Fixed,
     .n1 = 98, .n2 = 194, .ev1 = Ev::S, .ev2 = Ev::L, .score = 1, .units = 100},
    {.codes = {0xF4, 0xF7, 0xF8, 0xFB}, .kind = Kind::Fixed, .guard = Guard::NotS,
     .n1 = 2, .ev1 = Ev::L, .score = 1, .units = 4},
    {.codes = {0xF5, 0xFA, 0xFE}, .kind = Kind::Fail, .framed = true},
    {.codes = {0xF6, 0xFC, 0xFD}, .kind = Kind::Fail},
    {.codes = {0xF9}, .kind = Kind::Fixed, .n1 = 6, .ev1 = Ev::L, .score = 1, .units = 8},
    {.codes = {0xFF}, .kind = Kind::CloseD1, .mark = kMarkD1,
     .pattern_len = 3, .pattern = {kAny, kAny, 0xD1}},
};

constexpr size_t kRowCount = sizeof kRows / sizeof kRows[0];

// Row index of every code from 0xBC to 0xFF; kRowCount where none serves it.
constexpr std::array<uint8_t, 256 - kFirstCode> kRowOf = [] {
  std::array<uint8_t, 256 - kFirstCode> at{};
  for (auto& a : at) a = kRowCount;
  for (size_t i = 0; i < kRowCount; ++i)
    for (uint8_t c : kRows[i].codes)
      if (c != 0) at[c - kFirstCode] = static_cast<uint8_t>(i);
  return at;
}();

constexpr bool EveryCodeHasOneRow() {
  int served[256] = {};
  for (const Row& row : kRows)
    for (uint8_t c : row.codes)
      if (c != 0) ++served[c];
  for (int c = kFirstCode; c < 256; ++c)
    if (served[c] != 1) return false;
  return true;
}
static_assert(EveryCodeHasOneRow(), "each code from 0xBC up is served by exactly one row");

enum class Step : uint8_t { Go, End, Fail };

struct Scan {
  FIReader* reader;
  int16_t score = 0;
  uint16_t units = 0;
  bool s = false, l = false;
  uint8_t marks = 0;
};

void Note(Scan& sc, Ev ev) {
  if (ev == Ev::S) sc.s = true;
  if (ev == Ev::L) sc.l = true;
}

bool MatchPattern(FIReader* r, const Row& row) {
  for (uint8_t i = 0; i < row.pattern_len; ++i) {
    int16_t b = FIGetByte(r);
    if (b < 0 || (row.pattern[i] != kAny && b != row.pattern[i])) return false;
  }
  return true;
}

bool Guarded(const Scan& sc, Guard g) {
  return (g == Guard::NotL && sc.l) || (g == Guard::NotS && sc.s);
}

Step FixedForm(Scan& sc, const Row& row, int16_t code) {
  FIReader* r = sc.reader;
  // Body bytes that the row looks at are read singly, the rest skipped.
  int16_t body[2] = {-1, -1};
  uint8_t got = row.test != Test::None ? row.test_at + 1 : row.high_escape ? 1 : 0;
  for (uint8_t i = 0; i < got; ++i)
    if ((body[i] = FIGetByte(r)) < 0) return Step::Fail;
  if (row.high_escape && body[0] >= 0x80) return FISkipBytes(3, r) < 0 ? Step::Fail : Step::Go;

  if (FISkipBytes(row.n1 - got, r) < 0) return Step::Fail;
  int16_t close = FIGetByte(r);
  if (close < 0) return Step::Fail;
  Ev ev = row.ev1;
  if (close != code) {
    // The short form's closing position is one of the long form's body bytes.
    if (row.n2 == 0 || FISkipBytes(row.n2 - row.n1 - 1, r) < 0 || FIGetByte(r) != code)
      return Step::Fail;
    ev = row.ev2;
  }
  Note(sc, ev);
  sc.score += row.score;
  if (row.test != Test::None) {
    int16_t b = body[row.test_at];
    if (row.test == Test::Below4 ? b < 4 : b != code) sc.score += row.test_score;
  }
  sc.units += row.units;
  return Step::Go;
}

// Bytes up to and including the next code byte. Every byte after the first
// adds a unit; once the units pass the limit the function counts as closed.
Step SearchForm(Scan& sc, const Row& row, int16_t code) {
  FIReader* r = sc.reader;
  bool decided = false;
  for (uint16_t pos = 1;; ++pos) {
    if (pos > 1 && sc.units < kUnitLimit) {
      // Bytes that only add a unit (neither the code nor, while the dialect
      // is open, 0x00 or 0xFF, and within the limit) are taken from the
      // window at once, as that many steps.
      uint32_t n = 0;
      const uint8_t* p = FIReaderSpan(r, &n);
      n = std::min<uint32_t>(n, kUnitLimit - sc.units);
      const uint8_t c = static_cast<uint8_t>(code);
      const bool open = row.zero_ff && !decided;
      const uint32_t k = static_cast<uint32_t>(FIFindLane(p, n, [c, open](FIBytes16 v) {
        const FIBytes16 ends = (FIBytes16)(v == FISplat16(c));
        return open ? ends | (FIBytes16)((v == FISplat16(0x00)) | (v == FISplat16(0xFF))) : ends;
      }));
      FIReaderConsume(r, k);
      sc.units = static_cast<uint16_t>(sc.units + k);
      pos = static_cast<uint16_t>(pos + k);
    }
    int16_t b = FIGetByte(r);
    if (b < 0) return Step::Fail;
    if (row.zero_ff && !decided && (b == 0x00 || b == 0xFF)) {
      decided = true;
      if (b == 0x00) {
        sc.s = true;
      } else {
        sc.l = true;
        sc.score += 2;
      }
    }
    if (pos > 1 && ++sc.units > kUnitLimit) {
      if (row.drop) sc.score -= 2;
      break;
    }
    if (b == code) {
      if (pos < row.min_pos) return Step::Fail;
      break;
    }
  }
  if (!row.zero_ff) sc.s = true;
  if (!row.trailer) return Step::Go;

  int16_t b = FIGetByte(r);
  if (b < 0) return Step::End;
  if (b == 0x0B || b == 0x0C || b == 0xAF || b == 0xB0) {
    sc.score += 2;
  } else if (b >= kFirstCode) {
    // A code byte: step back so that the main scan handles it next.
    if (FIReaderSeek(r, -1, FI_SEEK_CUR) != 0) return Step::Fail;
  }
  return Step::Go;
}

// The 0xE2 opening: a byte other than 0xFF, 5 bytes, a byte a2; unless a2 is
// 0xFF, at most 15 bytes up to the next 0xFF; then p and q with q >= p.
Step E2Opening(Scan& sc) {
  FIReader* r = sc.reader;
  int16_t a = FIGetByte(r);
  if (a < 0 || a == 0xFF || FISkipBytes(5, r) < 0) return Step::Fail;
  int16_t b = FIGetByte(r);
  if (b < 0) return Step::Fail;
  for (uint8_t n = 1; b != 0xFF; ++n) {
    b = FIGetByte(r);
    if (n > 15) return Step::End;
    if (b < 0) return Step::Fail;
    if (++sc.units > kUnitLimit) return Step::End;
  }
  int16_t p = FIGetByte(r);
  int16_t q = FIGetByte(r);
  if (p < 0 || q < 0 || q < p) return Step::Fail;
  sc.units += 3;
  return Step::Go;
}

Step PairForm(Scan& sc, const Row& row) {
  if (Guarded(sc, row.guard)) return Step::Fail;
  if (sc.marks & row.mark) {
    sc.marks &= static_cast<uint8_t>(~row.mark);
    sc.s = true;
    sc.score += kPairScore;
    return Step::Go;
  }
  sc.marks |= row.mark;
  if (row.framed && FICheckFramedPacket(sc.reader)) {
    sc.l = true;
    sc.score += kPairScore;
    return Step::Go;
  }
  if (row.pattern_len == 0) return E2Opening(sc);
  return MatchPattern(sc.reader, row) ? Step::Go : Step::Fail;
}

Step OpenD1(Scan& sc, const Row& row) {
  FIReader* r = sc.reader;
  if (row.framed && FICheckFramedPacket(r)) {
    sc.l = true;
    sc.score += kPairScore;
    sc.marks &= static_cast<uint8_t>(~row.mark);
    return Step::Go;
  }
  sc.marks |= row.mark;
  if (!MatchPattern(r, row)) return Step::Fail;
  int16_t e = FIGetByte(r);
  if (e < 0 || FISkipBytes(1, r) < 0) return Step::Fail;
  if (e == 0xFF) {
    if (FISkipBytes(1, r) < 0 || FIGetByte(r) != 0xD1) return Step::Fail;
    sc.marks &= static_cast<uint8_t>(~row.mark);
  }
  return Step::Go;
}

Step CloseD1(Scan& sc, const Row& row) {
  if (!(sc.marks & row.mark)) return Step::End;
  sc.marks &= static_cast<uint8_t>(~row.mark);
  if (!MatchPattern(sc.reader, row)) return Step::Fail;
  sc.s = true;
  sc.score += kPairScore;
  return Step::Go;
}

Step Function(Scan& sc, int16_t code) {
  const Row& row = kRows[kRowOf[code - kFirstCode]];
  if (row.kind == Kind::Pair) return PairForm(sc, row);
  if (row.kind == Kind::OpenD1) return OpenD1(sc, row);
  if (row.framed && FICheckFramedPacket(sc.reader)) {
    sc.l = true;
    sc.score += kPairScore;
    return Step::Go;
  }
  if (Guarded(sc, row.guard)) return Step::Fail;
  switch (row.kind) {
    case Kind::Plain:
      return Step::Go;
    case Kind::Peek: {
      if (FIGetByte(sc.reader) < 0) return Step::End;
      if (FIGetByte(sc.reader) == code) sc.score += 1;
      return Step::Go;
    }
    case Kind::Fixed:
      return FixedForm(sc, row, code);
    case Kind::Search:
      return SearchForm(sc, row, code);
    case Kind::CloseD1:
      return CloseD1(sc, row);
    case Kind::Fail:
    case Kind::Pair:
    case Kind::OpenD1:
      break;
  }
  return Step::Fail;
}

// One big-endian length from four single reads; false when one failed.
bool ReadLength(FIReader* r, uint32_t* n) {
  uint32_t v = 0;
  bool ok = true;
  for (int i = 0; i < 4; ++i) {
    int16_t b = FIGetByte(r);
    if (b < 0) ok = false;
    v = (v << 8) | static_cast<uint8_t>(b);
  }
  *n = v;
  return ok;
}

// Position of the first code byte (0xBC up) in [p, p + n), or n. Plain runs
// are long, so 64 bytes are passed at a time: their lane-wise maximum holds a
// code byte exactly when one of them does.
size_t FirstCode(const uint8_t* p, size_t n) {
  const FIBytes16 first = FISplat16(kFirstCode);
  auto max = [](FIBytes16 a, FIBytes16 b) { return a > b ? a : b; };
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const FIBytes16 top = max(max(FILoad16(p + i), FILoad16(p + i + 16)),
                              max(FILoad16(p + i + 32), FILoad16(p + i + 48)));
    if (FILaneBits((FIBytes16)(top >= first)) != 0) break;
  }
  return i + FIFindLane(p + i, n - i, [first](FIBytes16 v) { return (FIBytes16)(v >= first); });
}

}  // namespace

int16_t FICheckFramedPacket(FIReader* reader) {
  uint32_t at = FIReaderTell(reader);
  uint32_t n = 0, again = 0;
  if (ReadLength(reader, &n) && n > 0 && n < kPacketLimit &&
      FIReaderSeek(reader, static_cast<int32_t>(n), FI_SEEK_CUR) == 0 && ReadLength(reader, &again) &&
      again == n)
    return 1;
  FIReaderSeek(reader, static_cast<int32_t>(at), FI_SEEK_SET);
  return 0;
}

FormatId FICheckFunctionCodes(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  Scan sc{reader};
  do {
    // Bytes below the first code only add a unit each: take a run of them
    // straight from the reader's window, up to the unit limit. Consuming the
    // run as a whole is what its gets would do, and no such byte touches the
    // score, the evidence or the marks.
    uint32_t n = 0;
    const uint8_t* span = FIReaderSpan(reader, &n);
    const uint32_t room = kUnitLimit - sc.units;
    const uint32_t take = n < room ? n : room;
    // Plain text holds no code: a run the reader knows to be plain is not
    // searched again.
    const uint32_t plain =
        FIWindowRunKnownPlainText(reader, take) ? take : static_cast<uint32_t>(FirstCode(span, take));
    if (plain > 0) {
      FIReaderConsume(reader, plain);
      sc.units = static_cast<uint16_t>(sc.units + plain);
      continue;
    }
    int16_t c = FIGetByte(reader);
    if (c < 0) break;
    if (c < kFirstCode) {
      ++sc.units;
      continue;
    }
    Step step = Function(sc, c);
    if (step == Step::Fail) return 0;
    if (step == Step::End || sc.score >= kEnough) break;
  } while (sc.units < kUnitLimit);

  if (sc.score < kEnough) return 0;
  if (sc.l && !sc.s) return kFmtWordPerfectMac1;
  if (sc.s && sc.l) return 0;
  return kFmtWordPerfect42;
}
