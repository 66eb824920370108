// Checks that scan the first block of the file as raw bytes: fax code
// sequences (1505), tar headers (1807), LHA headers anywhere in the block
// (1814) and item groups (1570); and the raw-block helpers they share with
// the raw text scanners.
#include "checks/raw_block.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

#include "checks/checks.h"
#include "reader/scan.h"

namespace {

// The 64 bits that start at byte j (most significant first); bytes past the
// count are zero. The 32-bit window at bit b of byte j is its top half
// shifted left by b.
uint64_t BitsAt(const uint8_t* bytes, uint32_t count, uint32_t j) {
  uint64_t v = 0;
  if (j + 8 <= count) {
    std::memcpy(&v, bytes + j, 8);
    return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
  }
  for (uint32_t i = 0; i < 8; ++i) v = (v << 8) | (j + i < count ? bytes[j + i] : 0u);
  return v;
}

}  // namespace

int FIFindBitPattern(const uint8_t** position, uint8_t* bit, uint16_t count, uint32_t mask,
                     uint32_t pattern, uint32_t advance) {
  if (count == 0) return 0;
  const uint8_t* bytes = *position;
  const uint32_t total = uint32_t{count} * 8;
  const uint32_t start = *bit;
  auto found = [&](uint32_t k) {
    const uint32_t next = k + advance;
    *position = bytes + (next >> 3);
    *bit = static_cast<uint8_t>(next & 7);
    return 1;
  };
  // A match starting at bit b of byte j holds bytes j + 1 and j + 2 whole in
  // window bits 16 + b .. 23 + b and 8 + b .. 15 + b. Where the mask covers
  // such a byte, its value alone tells which alignments b can match; only
  // positions that both bytes allow get the bit-exact test, which keeps the
  // scan near one step per byte.
  uint8_t allowed[2][256] = {};
  for (uint32_t t = 0; t < 2; ++t) {
    const uint32_t shift = 16 - 8 * t;
    for (uint32_t b = 0; b < 8; ++b) {
      if (((mask >> (shift + b)) & 0xFF) == 0xFF) {
        allowed[t][(pattern >> (shift + b)) & 0xFF] |= static_cast<uint8_t>(1u << b);
      } else {  // a partly masked byte allows every value
        for (uint32_t v = 0; v < 256; ++v) allowed[t][v] |= static_cast<uint8_t>(1u << b);
      }
    }
  }
  auto at = [&](uint32_t j) -> uint32_t { return j < count ? bytes[j] : 0u; };
  for (uint32_t j = 0; j < count; ++j) {
    uint32_t ok;
    if (j > 0 && j + 2 < count) {
      // The common case, without the checks for the ends.
      ok = allowed[0][bytes[j + 1]] & allowed[1][bytes[j + 2]];
      if (ok == 0) continue;
    } else {
      ok = allowed[0][at(j + 1)] & allowed[1][at(j + 2)];
      if (j == 0) ok &= 0xFFu << start;
      if (ok == 0) continue;
    }
    const uint64_t v = BitsAt(bytes, count, j);
    while (ok != 0) {
      const uint32_t b = static_cast<uint32_t>(__builtin_ctz(ok));
      ok &= ok - 1;
      const uint32_t k = 8 * j + b;
      if (k < total && (static_cast<uint32_t>(v >> (32 - b)) & mask) == pattern) return found(k);
    }
  }
  return 0;
}

int FIParseOctalField(const uint8_t* text, uint16_t length, uint32_t* value) {
  uint32_t v = 0;
  for (uint16_t i = 0; i < length; ++i) {
    const uint8_t c = text[i];
    if (c >= '0' && c <= '7') {
      v = v * 8 + (c - '0');
    } else if (c != 0x00 && c != 0x20) {
      *value = v;
      return 1;
    }
  }
  *value = v;
  return 0;
}

namespace {

constexpr std::array<uint8_t, 256> kBitReversed = [] {
  std::array<uint8_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned r = 0;
    for (unsigned b = 0; b < 8; ++b)
      if (i & (1u << b)) r |= 0x80u >> b;
    table[i] = static_cast<uint8_t>(r);
  }
  return table;
}();

// End-of-line, white make-up 1728 and the start of white terminating 0: an
// all-white fax line.
constexpr uint32_t kWhiteLineMask = 0xFFFFFF00;
constexpr uint32_t kWhiteLineCodes = 0x0014D900;
constexpr uint32_t kWhiteLineBits = 24;

// Fax data is stored least significant bit first; the codes read most
// significant bit first, from the bit-reversed bytes. A line that starts at
// bit b of byte j covers bytes j + 1 and j + 2 whole, so b fixes their stored
// values: kLinePairs[b]. The stored value of byte j + 2 differs for every b
// and so tells the one alignment a start at j can have.
struct StoredPair {
  uint8_t next, after;
};
constexpr std::array<StoredPair, 8> kLinePairs = [] {
  std::array<StoredPair, 8> pairs{};
  for (uint32_t b = 0; b < 8; ++b)
    pairs[b] = {kBitReversed[(kWhiteLineCodes >> (16 + b)) & 0xFF],
                kBitReversed[(kWhiteLineCodes >> (8 + b)) & 0xFF]};
  return pairs;
}();
constexpr std::array<uint8_t, 256> kLineAlignment = [] {
  std::array<uint8_t, 256> alignment{};
  for (uint8_t b = 0; b < 8; ++b) alignment[kLinePairs[b].after] = b;
  return alignment;
}();
static_assert([] {
  for (uint32_t b = 0; b < 8; ++b) {
    if (((kWhiteLineMask >> (8 + b)) & 0xFFFF) != 0xFFFF) return false;
    if (kLineAlignment[kLinePairs[b].after] != b || kLinePairs[b].after == 0) return false;
  }
  return (kWhiteLineMask & 0xFF) == 0;  // the window ends within byte j + 3
}());

// Every line has a byte that is not plain text among the three it starts in:
// byte j + 1 or j + 2 of its pair, or byte j, whose top 8 - b bits are the
// line's first zeros, so that it is below 1 << b.
constexpr bool IsPlainTextByte(uint8_t x) {
  return x == 0x09 || x == 0x0A || x == 0x0D || (x >= 0x20 && x <= 0x7E);
}
static_assert([] {
  for (uint32_t b = 0; b < 8; ++b)
    if (IsPlainTextByte(kLinePairs[b].next) && IsPlainTextByte(kLinePairs[b].after) &&
        (1u << b) > 0x09)
      return false;
  return true;
}());

// Bits clear in the stored value of byte j + 1 for every alignment.
constexpr uint8_t kNextClear = [] {
  uint8_t seen = 0;
  for (const StoredPair& pair : kLinePairs) seen |= pair.next;
  return static_cast<uint8_t>(~seen);
}();

constexpr uint8_t PairKey(const StoredPair& pair) {
  return static_cast<uint8_t>(pair.next ^ pair.after);
}

// Lane i set when bytes i + 1 and i + 2 of p could hold the pair of some
// alignment: their XOR is one of the pairs' XORs and byte i + 1 has the bits
// clear that every pair's has. Every start at which a line can be is set, and
// few others. Reads p[1] .. p[17].
template <size_t... b>
uint32_t LineCandidates(const uint8_t* p, std::index_sequence<b...>) {
  const FIBytes16 next = FILoad16(p + 1), after = FILoad16(p + 2);
  const FIBytes16 key = next ^ after;
  const FIBytes16 keyed = ((FIBytes16)(key == FISplat16(PairKey(kLinePairs[b]))) | ...);
  const FIBytes16 clear = (FIBytes16)((next & FISplat16(kNextClear)) == FISplat16(0));
  return FILaneBits(keyed & clear);
}
uint32_t LineCandidates(const uint8_t* p) {
  return LineCandidates(p, std::make_index_sequence<kLinePairs.size()>{});
}

// Whether a line starts at p[0] in alignment b: the 24 code bits from bit b,
// over p[0] .. p[3] bit-reversed.
bool LineAt(const uint8_t* p, uint32_t b) {
  const uint32_t v = uint32_t{kBitReversed[p[0]]} << 24 | uint32_t{kBitReversed[p[1]]} << 16 |
                     uint32_t{kBitReversed[p[2]]} << 8 | kBitReversed[p[3]];
  return ((v << b) & kWhiteLineMask) == kWhiteLineCodes;
}

// The first of the starts p[i] (lanes: a set of i) at which a line is, taken
// in increasing order, where p stands at byte j of the search and byte 0 is
// searched from bit `start` on. Stores the line's bit offset in *match.
bool FirstLine(const uint8_t* p, uint32_t j, uint32_t lanes, uint32_t start, uint32_t* match) {
  for (; lanes != 0; lanes &= lanes - 1) {
    const uint32_t i = static_cast<uint32_t>(std::countr_zero(lanes));
    const uint32_t b = kLineAlignment[p[i + 2]];
    if ((j + i != 0 || b >= start) && LineAt(p + i, b)) {
      *match = 8 * (j + i) + b;
      return true;
    }
  }
  return false;
}

#if FI_WIDE_SCANS
// The pairs' keys as a set, looked up by the halves of a byte: bit b of
// kKeyLow[x & 15] and of kKeyHigh[x >> 4] are both set exactly when x is the
// key of alignment b. Sixteen entries, repeated for each half of a 32-byte
// lookup.
constexpr std::array<uint8_t, 32> KeyHalves(bool high) {
  std::array<uint8_t, 32> table{};
  for (uint32_t b = 0; b < 8; ++b) {
    const uint8_t key = PairKey(kLinePairs[b]);
    const uint8_t half = high ? key >> 4 : key & 15;
    table[half] |= static_cast<uint8_t>(1u << b);
    table[16 + half] |= static_cast<uint8_t>(1u << b);
  }
  return table;
}
constexpr std::array<uint8_t, 32> kKeyLow = KeyHalves(false), kKeyHigh = KeyHalves(true);

// LineCandidates for thirty-two starts: reads p[1] .. p[33].
FI_WIDE inline uint32_t LineCandidates32(const uint8_t* p) {
  typedef char Chars32 __attribute__((vector_size(32)));
  const FIBytes32 next = FILoad32(p + 1), after = FILoad32(p + 2);
  const FIBytes32 key = next ^ after;
  const FIBytes32 low = (FIBytes32)__builtin_ia32_pshufb256((Chars32)FILoad32(kKeyLow.data()),
                                                             (Chars32)(key & FISplat32(15)));
  const FIBytes32 high = (FIBytes32)__builtin_ia32_pshufb256((Chars32)FILoad32(kKeyHigh.data()),
                                                              (Chars32)(key >> 4));
  const FIBytes32 keyed = (FIBytes32)((low & high) != FISplat32(0));
  const FIBytes32 clear = (FIBytes32)((next & FISplat32(kNextClear)) == FISplat32(0));
  return FILaneBits32(keyed & clear);
}

// The groups of thirty-two starts from *j on whose bytes, up to 34 on, lie
// within count, as in FindWhiteLine; *j is left at the first start not taken.
FI_WIDE bool FirstLineWide(const uint8_t* bytes, uint32_t count, uint32_t start, uint32_t* match,
                           uint32_t* j) {
  for (; *j + 35 <= count; *j += 32) {
    const uint32_t lanes = LineCandidates32(bytes + *j);
    if (lanes != 0 && FirstLine(bytes + *j, *j, lanes, start, match)) return true;
  }
  return false;
}
#endif

// FIFindBitPattern for the white line over the stored (not reversed) bytes:
// the first start at or after bit `start` of bytes[0], within the first count
// bytes, bits past them reading as zero. Answers non-zero and stores the bit
// offset of the start in *match when found. Starts that LineCandidates does
// not set cannot match, so only the ones it sets get the bit-exact test; they
// are taken in increasing order, which finds the same first start as testing
// every bit. Only the bytes in memory are looked at: passing over starts
// changes nothing else.
int FindWhiteLine(const uint8_t* bytes, uint32_t count, uint32_t start, uint32_t* match) {
  uint32_t j = 0;
#if FI_WIDE_SCANS
  if (FIWideScans() && FirstLineWide(bytes, count, start, match, &j)) return 1;
#endif
  // Groups of sixteen starts whose bytes, up to 18 on, all lie within count.
  for (; j + 19 <= count; j += 16) {
    const uint32_t lanes = LineCandidates(bytes + j);
    if (lanes != 0 && FirstLine(bytes + j, j, lanes, start, match)) return 1;
  }
  // The last starts, over a copy that has zeros past count. Up to two more
  // starts than the sixteen taken here may be left; they cannot match, as the
  // byte two on from each is past count (zero) and no alignment's pair has a
  // zero there.
  const uint32_t left = count - j;
  uint8_t tail[32] = {};
  std::memcpy(tail, bytes + j, left);
  const uint32_t lanes = LineCandidates(tail) & (left < 16 ? (1u << left) - 1 : 0xFFFFu);
  return lanes != 0 && FirstLine(tail, j, lanes, start, match) ? 1 : 0;
}

int32_t SignedByte(uint8_t b) { return b < 0x80 ? b : b - 256; }

}  // namespace

FormatId FICheckFaxCodes(FIReader* reader) {
  uint16_t n = 0;
  const uint8_t* block = nullptr;
  if (FIReadScratchBlock(reader, 2048, false, &n, &block) != 0) return 0;
  if (FIStartIsPlainText(reader, n)) return 0;  // plain text holds no line
  uint32_t first = 0;
  if (!FindWhiteLine(block, n, 0, &first)) return 0;
  // The second line is sought from the bit just past the first one's codes.
  const uint32_t next = first + kWhiteLineBits;
  const uint32_t used = next >> 3;
  const uint32_t rest = used < n ? n - used : 0;
  uint32_t second = 0;
  return FindWhiteLine(block + used, rest, next & 7, &second) ? kFmtFaxG3 : 0;
}

FormatId FICheckTarHeader(FIReader* reader) {
  uint16_t n = 0;
  const uint8_t* b = nullptr;
  if (FIReadScratchBlock(reader, 512, true, &n, &b) != 0) return 0;

  // Mode, user id, group id, size and modification time.
  constexpr struct { uint16_t at, length; } kNumericFields[] = {
      {100, 8}, {108, 8}, {116, 8}, {124, 12}, {136, 12}};
  uint32_t ignored = 0;
  for (const auto& field : kNumericFields)
    if (FIParseOctalField(b + field.at, field.length, &ignored) != 0) return 0;

  constexpr uint16_t kChecksumAt = 148, kChecksumLength = 8;
  uint32_t checksum = 0;
  if (FIParseOctalField(b + kChecksumAt, kChecksumLength, &checksum) == 0) {
    // The checksum is taken with its own field counted as spaces, over
    // unsigned or (by some writers) signed bytes.
    uint32_t unsigned_sum = 0;
    int32_t signed_sum = 0;
    for (uint16_t i = 0; i < 512; ++i) {
      const uint8_t x = (i >= kChecksumAt && i < kChecksumAt + kChecksumLength) ? 0x20 : b[i];
      unsigned_sum += x;
      signed_sum += SignedByte(x);
    }
    if (static_cast<uint32_t>(signed_sum) == checksum || unsigned_sum == checksum) return kFmtTar;
  }

  uint32_t leading = 0;
  FIParseOctalField(b, 8, &leading);
  if (leading == 0 && checksum == 0) return 0;
  uint16_t word_sum = 0;
  for (uint16_t i = 0; i < 512; i += 2)
    word_sum = static_cast<uint16_t>(word_sum + 256 * b[i] + SignedByte(b[i + 1]));
  return word_sum == 0 ? kFmtTar : 0;
}

FormatId FICheckLhaHeader(FIReader* reader) {
  uint16_t n = 0;
  const uint8_t* b = nullptr;
  if (FIReadScratchBlock(reader, 4096, false, &n, &b) != 0) return 0;
  if (n <= 20 || FIStartIsPlainText(reader, n)) return 0;  // the level is 0, 1 or 2
  // "-l", two method characters, "-", and the header level at 20.
  // Starts s in increasing order, found through the '-' at s + 2.
  const uint8_t* end = b + 2 + (n - 21) + 1;  // one past the dash of the last start
  const uint8_t* dash = b + 2;
  // Dash by dash while they are few; where they are many, sixteen dashes at
  // a time where "l" and the second "-" follow, while the bytes that takes
  // lie within the block, the level tested one by one.
  for (int passed = 0; dash < end; ++dash, ++passed) {
    if (passed == 16) {
      for (; dash + 16 <= end; dash += 16) {
        uint32_t lanes = FILaneBits((FILoad16(dash) == FISplat16('-')) &
                                    (FILoad16(dash + 1) == FISplat16('l')) &
                                    (FILoad16(dash + 4) == FISplat16('-')));
        for (; lanes != 0; lanes &= lanes - 1)
          if (dash[std::countr_zero(lanes) + 18] <= 2) return kFmtLhaSfx;
      }
      if (dash == end) break;
    }
    dash = static_cast<const uint8_t*>(std::memchr(dash, '-', static_cast<size_t>(end - dash)));
    if (dash == nullptr) break;
    if (dash[1] == 'l' && dash[4] == '-' && dash[18] <= 2) return kFmtLhaSfx;
  }
  return 0;
}

FormatId FICheckItemGroups(FIReader* reader) {
  uint16_t n = 0;
  const uint8_t* block = nullptr;
  if (FIReadScratchBlock(reader, 2000, false, &n, &block) != 0) return 0;
  if (n < 3) return 0;
  // Items: 02, length L, code, flag; an item spans L + 2 bytes. Positions are
  // 16-bit, and bytes at and past n read as zero.
  auto b = [&](uint32_t x) -> uint8_t { return x < n ? block[x] : 0; };
  auto plus = [](uint16_t x, uint32_t d) { return static_cast<uint16_t>(x + d); };

  uint16_t p = 0;
  if (b(0) == 0x02 && b(2) == 0x00) p = plus(b(1), 2);  // a leading item of code 0
  if (p >= n) return 0;

  uint16_t q = p;
  if (b(p) == 0x02 && b(p + 2) == 0x01 && b(p + 3) == 0x7E) {
    q = plus(p, 4);  // the opening item counts 4 bytes
    for (;;) {
      if (q >= n) {
        if (q == n) break;
        return kFmtItemGroups;  // the group runs on past the block
      }
      if (b(q) != 0x02 || b(q + 2) != 0x01) return 0;
      const bool closing = b(q + 3) == 0x7F;
      q = plus(q, b(q + 1) + 2u);
      if (closing) {
        if (q <= n) break;
        return kFmtItemGroups;
      }
    }
  }

  if (b(q) == 0x02 && b(q + 2) == 0x04 && b(q + 3) == 0x7E) {
    uint16_t r = plus(q, 4);
    if (b(r) != 0x02 || b(r + 2) != 0x04) return 0;
    r = plus(r, b(r + 1) + 2u);
    if (r > n) return kFmtItemGroups;
    if (b(r) != 0x02 || b(r + 2) != 0x04 || b(r + 3) != 0x7F) return 0;
    q = plus(r, 4);  // the closing item counts 4 bytes
  }

  return b(q) == 0x02 && b(q + 1) == 0x02 && b(q + 2) == 0x02 && b(q + 3) == 0x7E ? kFmtItemGroups : 0;
}
