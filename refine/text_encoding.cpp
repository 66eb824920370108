// The text encoding of a text answer, from its first bytes: byte-order marks,
// the NUL pattern of UTF-16/UTF-32 without a mark, then a strict UTF-8 check,
// then Latin-1 where no C1 control bytes occur.
#include "refine/text_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "reader/scan.h"
#if FI_WIDE_SCANS
#include <immintrin.h>
#endif
#include "refine/prefix.h"
#include "refine/refine.h"

namespace {

constexpr double kWideShare = 0.9;  // share of code units that must fit the pattern
constexpr const char* kAscii = "us-ascii";

bool StartsWith(std::span<const uint8_t> b, std::initializer_list<uint8_t> mark) {
  if (b.size() < mark.size()) return false;
  size_t i = 0;
  for (uint8_t m : mark)
    if (b[i++] != m) return false;
  return true;
}

const char* ByteOrderMark(std::span<const uint8_t> b) {
  if (StartsWith(b, {0xFF, 0xFE, 0x00, 0x00})) return "utf-32le";
  if (StartsWith(b, {0x00, 0x00, 0xFE, 0xFF})) return "utf-32be";
  if (StartsWith(b, {0xFF, 0xFE})) return "utf-16le";
  if (StartsWith(b, {0xFE, 0xFF})) return "utf-16be";
  return nullptr;
}

// The NULs of b, sixteen bytes at a time: each lane counts the NULs it sees
// (a comparison gives -1 where one stands), up to 255 blocks before the
// lanes are added up.
size_t CountNuls(std::span<const uint8_t> b) {
  constexpr size_t kBlocksPerSum = 255;
  const FIBytes16 zero{};
  size_t nuls = 0, i = 0;
  while (i + 16 <= b.size()) {
    FIBytes16 lanes{};
    for (size_t blocks = 0; blocks < kBlocksPerSum && i + 16 <= b.size(); ++blocks, i += 16)
      lanes -= static_cast<FIBytes16>(FILoad16(b.data() + i) == zero);
    for (size_t k = 0; k < 16; ++k) nuls += lanes[k];
  }
  for (; i < b.size(); ++i) nuls += b[i] == 0;
  return nuls;
}

// UTF-32 or UTF-16 without a mark: ASCII-range text whose high bytes are NUL.
const char* WidePattern(std::span<const uint8_t> b) {
  // A unit that fits holds unit - 1 NUL bytes: with too few NULs in all, no
  // pattern can reach its share (the bound is taken a little low, so that
  // rounding never refuses a pattern that fits).
  const size_t nuls = CountNuls(b);
  auto fits = [&](size_t unit, size_t low) {
    const size_t units = b.size() / unit;
    if (units < 2) return false;
    const double needed = static_cast<double>(units) * kWideShare;
    if (static_cast<double>(nuls) < static_cast<double>(unit - 1) * needed * 0.999) return false;
    size_t good = 0;
    for (size_t u = 0; u < units; ++u) {
      // The units left cannot make up the share any more.
      if (static_cast<double>(good + (units - u)) < needed) return false;
      const uint8_t* p = b.data() + u * unit;
      bool ok = p[low] != 0;
      for (size_t k = 0; k < unit && ok; ++k)
        if (k != low && p[k] != 0) ok = false;
      if (ok && p[low] < 0x09) ok = false;
      good += ok;
    }
    return static_cast<double>(good) >= needed;
  };
  if (fits(4, 0)) return "utf-32le";
  if (fits(4, 3)) return "utf-32be";
  if (fits(2, 0)) return "utf-16le";
  if (fits(2, 1)) return "utf-16be";
  return nullptr;
}

// True when the bytes are well-formed UTF-8 (shortest forms, no surrogates).
bool ValidUtf8(std::span<const uint8_t> b, bool whole) {
  size_t i = 0;
  const size_t n = b.size();
  while (i < n) {
    // ASCII eight bytes at a time: most text is mostly ASCII.
    while (i + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, b.data() + i, sizeof word);
      if ((word & 0x8080808080808080u) != 0) break;
      i += 8;
    }
    if (i >= n) break;
    const uint8_t c = b[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) {
      // Cut by the prefix: the bytes present must still be continuations.
      if (whole) return false;
      for (size_t k = i + 1; k < n; ++k)
        if ((b[k] & 0xC0) != 0x80) return false;
      return true;
    }
    for (size_t k = 1; k < len; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b[i + k] & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

// Whether the bytes hold a NUL, and whether a byte of 0x80 or more: one pass,
// thirty-two bytes at a time where the processor has AVX2, then sixteen, then
// byte by byte for the rest.
struct ByteKinds {
  bool nul;
  bool high;
};

#if FI_WIDE_SCANS
// The 32-byte blocks of b: NULs and high bits gathered over all of them, so
// that the loop has no branch but its own.
FI_WIDE size_t KindsWide(std::span<const uint8_t> b, ByteKinds* kinds) {
  FIBytes32 zeros{}, any{};
  const FIBytes32 zero{};
  size_t i = 0;
  for (; i + 32 <= b.size(); i += 32) {
    const FIBytes32 chunk = FILoad32(b.data() + i);
    zeros |= static_cast<FIBytes32>(chunk == zero);
    any |= chunk;
  }
  kinds->nul = FILaneBits32(zeros) != 0;
  kinds->high = FILaneBits32(any) != 0;
  return i;
}
#endif

ByteKinds KindsOf(std::span<const uint8_t> b) {
  size_t i = 0;
  ByteKinds kinds{false, false};
#if FI_WIDE_SCANS
  if (FIWideScans()) i = KindsWide(b, &kinds);
#endif
  FIBytes16 zeros{}, any{};
  const FIBytes16 zero{};
  for (; i + 16 <= b.size(); i += 16) {
    const FIBytes16 chunk = FILoad16(b.data() + i);
    zeros |= static_cast<FIBytes16>(chunk == zero);
    any |= chunk;
  }
  bool nul = kinds.nul || FILaneBits(zeros) != 0;
  // bit 7 set: a byte of 0x80 or more
  uint8_t bits = kinds.high || FILaneBits(static_cast<FIBytes16>(any > FISplat16(0x7F))) != 0 ? 0x80 : 0;
  for (; i < b.size(); ++i) {
    nul |= b[i] == 0;
    bits |= b[i];
  }
  return {nul, (bits & 0x80) != 0};
}

// Whether c is a control byte that text does not hold: below 0x20 but tab,
// LF, FF and CR, or DEL.
constexpr bool IsStrayControl(uint8_t c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') || c == 0x7F;
}

#if FI_WIDE_SCANS
// The 32-byte blocks of b: stray control bytes found by a table lookup of
// each byte's two halves (bit 0: a high half of 0 and a low half that is
// not tab, LF, FF or CR; bit 2: a high half of 1; bit 1: 0x7F), high bits
// gathered; *checked is left after the blocks.
FI_WIDE bool StrayControlsWide(std::span<const uint8_t> b, bool* high, size_t* checked) {
  const __m256i by_low = _mm256_setr_epi8(5, 5, 5, 5, 5, 5, 5, 5, 5, 4, 4, 5, 4, 4, 5, 7,  //
                                          5, 5, 5, 5, 5, 5, 5, 5, 5, 4, 4, 5, 4, 4, 5, 7);
  const __m256i by_high = _mm256_setr_epi8(1, 4, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                           1, 4, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i halves = _mm256_set1_epi8(0x0F);
  __m256i stray = _mm256_setzero_si256(), any = _mm256_setzero_si256();
  size_t i = 0;
  for (; i + 32 <= b.size(); i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.data() + i));
    const __m256i low = _mm256_shuffle_epi8(by_low, _mm256_and_si256(v, halves));
    const __m256i upper = _mm256_shuffle_epi8(by_high, _mm256_and_si256(_mm256_srli_epi16(v, 4), halves));
    stray = _mm256_or_si256(stray, _mm256_and_si256(low, upper));
    any = _mm256_or_si256(any, v);
  }
  *checked = i;
  *high = _mm256_movemask_epi8(any) != 0;
  return !_mm256_testz_si256(stray, stray);
}
#endif

}  // namespace

bool FIIsTextWithHighBytes(std::span<const uint8_t> bytes) {
  size_t i = 0;
  bool high = false;
#if FI_WIDE_SCANS
  if (FIWideScans() && StrayControlsWide(bytes, &high, &i)) return false;
#endif
  for (; i < bytes.size(); ++i) {
    if (IsStrayControl(bytes[i])) return false;
    high |= bytes[i] >= 0x80;
  }
  return high;
}

bool FIIsWideText(std::span<const uint8_t> bytes) {
  return ByteOrderMark(bytes) != nullptr || WidePattern(bytes) != nullptr;
}

const char* FIEncodingOf(std::span<const uint8_t> b, bool whole) {
  if (const char* mark = ByteOrderMark(b)) return mark;
  const ByteKinds kinds = KindsOf(b);
  if (kinds.nul) return WidePattern(b);
  if (!kinds.high) return kAscii;
  if (StartsWith(b, {0xEF, 0xBB, 0xBF}) || ValidUtf8(b, whole)) return "utf-8";
  const bool c1 = std::any_of(b.begin(), b.end(), [](uint8_t c) { return c >= 0x80 && c < 0xA0; });
  return c1 ? "unknown-8bit" : "iso-8859-1";
}

const char* FIPlainTextEncoding() { return kAscii; }

const char* FITextEncoding(IOHandle* handle) {
  const FIPrefix prefix = FIReadPrefix(handle, kFIEncodingBytes);
  return FIEncodingOf(prefix.bytes, prefix.whole);
}
