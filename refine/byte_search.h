// Substring search over a refiner's prefix. A search from the needle's
// first byte stops at every occurrence of a common letter, and a general
// search touches every byte through a table; this one compares sixteen (or
// thirty-two) positions at a time against the needle's first and last bytes
// and checks only the positions where both agree. FIContainsBytesBy looks
// for one byte of the needle, one that is rare in the texts searched, and is
// the cheaper of the two where that byte seldom stands.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "reader/scan.h"
#if FI_WIDE_SCANS
#include <immintrin.h>
// The same search thirty-two positions at a time, where the processor can
// (asked at run time), over the positions of whole 64-position blocks: true
// when the needle is found; *at is left at the first position not looked at.
FI_WIDE_BITS inline bool FIContainsBytesWide(const char* h, size_t last_start, std::string_view needle,
                                             size_t* at) {
  const size_t n = needle.size();
  const __m256i first = _mm256_set1_epi8(needle[0]);
  const __m256i final = _mm256_set1_epi8(needle[n - 1]);
  size_t i = 0;
  for (; i + 64 <= last_start + 1; i += 64) {
    const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + i));
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + i + n - 1));
    const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + i + 32));
    const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + i + 32 + n - 1));
    const uint32_t low = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a0, first), _mm256_cmpeq_epi8(b0, final))));
    const uint32_t high = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a1, first), _mm256_cmpeq_epi8(b1, final))));
    for (uint64_t mask = low | static_cast<uint64_t>(high) << 32; mask != 0; mask &= mask - 1) {
      const size_t start = i + static_cast<size_t>(__builtin_ctzll(mask));
      if (std::memcmp(h + start, needle.data(), n) == 0) return true;
    }
  }
  *at = i;
  return false;
}
#endif

inline bool FIContainsBytes(std::string_view hay, std::string_view needle) {
  const size_t n = needle.size();
  if (n == 0) return true;
  if (n > hay.size()) return false;
  const char* h = hay.data();
  const size_t last_start = hay.size() - n;  // the last position a match can start at
  size_t at = 0;
#if FI_WIDE_SCANS
  if (FIWideBitScans() && FIContainsBytesWide(h, last_start, needle, &at)) return true;
#endif
#if defined(__SSE2__)
  // Positions where both bytes agree, sixteen at a time; four such masks are
  // tested together, so that the branch is taken once per 64 positions.
  const __m128i first = _mm_set1_epi8(needle[0]);
  const __m128i final = _mm_set1_epi8(needle[n - 1]);
  auto agree = [&](size_t from) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + from));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + from + n - 1));
    return static_cast<uint64_t>(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, final)))));
  };
  for (; at + 64 <= last_start + 1; at += 64) {
    uint64_t mask = agree(at) | agree(at + 16) << 16 | agree(at + 32) << 32 | agree(at + 48) << 48;
    for (; mask != 0; mask &= mask - 1) {
      const size_t start = at + static_cast<size_t>(__builtin_ctzll(mask));
      if (std::memcmp(h + start, needle.data(), n) == 0) return true;
    }
  }
  for (; at + 16 <= last_start + 1; at += 16)
    for (uint64_t mask = agree(at); mask != 0; mask &= mask - 1) {
      const size_t start = at + static_cast<size_t>(__builtin_ctzll(mask));
      if (std::memcmp(h + start, needle.data(), n) == 0) return true;
    }
#endif
  for (; at <= last_start; ++at)
    if (h[at] == needle[0] && h[at + n - 1] == needle[n - 1] && std::memcmp(h + at, needle.data(), n) == 0) return true;
  return false;
}

// Whether needle starts at hay + q - pivot, for a q where needle[pivot]
// stands: its first and last bytes compared inline before the rest.
inline bool FIMatchesAround(std::string_view hay, std::string_view needle, size_t q, size_t pivot) {
  const char* s = hay.data() + q - pivot;
  const size_t n = needle.size();
  return s[0] == needle[0] && s[n - 1] == needle[n - 1] && std::memcmp(s, needle.data(), n) == 0;
}

#if FI_WIDE_SCANS
// Whether the needle starts at one of the positions of bits (a mask of
// where needle[pivot] stands, bit 0 at hay + q).
FI_WIDE_BITS inline bool FIMatchesAroundAny(std::string_view hay, std::string_view needle, size_t q,
                                            size_t pivot, uint64_t bits) {
  for (; bits != 0; bits &= bits - 1)
    if (FIMatchesAround(hay, needle, q + static_cast<size_t>(__builtin_ctzll(bits)), pivot)) return true;
  return false;
}

// The search by needle[pivot], thirty-two bytes at a time where the
// processor can: 128 positions a step, then 32, then the last ones by one
// load that ends where they end.
FI_WIDE_BITS inline bool FIContainsBytesByWide(std::string_view hay, std::string_view needle, size_t pivot,
                                               size_t positions) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(hay.data()) + pivot;
  const FIBytes32 wanted = FISplat32(static_cast<uint8_t>(needle[pivot]));
  size_t i = 0;
  for (; i + 128 <= positions; i += 128) {
    const FIBytes32 e0 = (FIBytes32)(FILoad32(p + i) == wanted), e1 = (FIBytes32)(FILoad32(p + i + 32) == wanted);
    const FIBytes32 e2 = (FIBytes32)(FILoad32(p + i + 64) == wanted), e3 = (FIBytes32)(FILoad32(p + i + 96) == wanted);
    if (FILaneBits32(e0 | e1 | e2 | e3) == 0) continue;
    const uint64_t low = FILaneBits32(e0) | static_cast<uint64_t>(FILaneBits32(e1)) << 32;
    const uint64_t high = FILaneBits32(e2) | static_cast<uint64_t>(FILaneBits32(e3)) << 32;
    if (FIMatchesAroundAny(hay, needle, pivot + i, pivot, low) ||
        FIMatchesAroundAny(hay, needle, pivot + i + 64, pivot, high))
      return true;
  }
  for (; i + 32 <= positions; i += 32)
    if (FIMatchesAroundAny(hay, needle, pivot + i, pivot, FILaneBits32((FIBytes32)(FILoad32(p + i) == wanted))))
      return true;
  if (i == positions) return false;
  const size_t last = positions - 32;  // positions >= 32 here
  const uint32_t left = FILaneBits32((FIBytes32)(FILoad32(p + last) == wanted)) & (~0u << (i - last));
  return FIMatchesAroundAny(hay, needle, pivot + last, pivot, left);
}
#endif

// Whether hay holds needle, found by where needle[pivot] stands.
inline bool FIContainsBytesBy(std::string_view hay, std::string_view needle, size_t pivot) {
  const size_t n = needle.size();
  if (n == 0) return true;
  if (n > hay.size()) return false;
  // needle[pivot] stands at pivot .. pivot + (hay.size() - n) in a match.
  const size_t positions = hay.size() - n + 1;
#if FI_WIDE_SCANS
  if (positions >= 32 && FIWideBitScans()) return FIContainsBytesByWide(hay, needle, pivot, positions);
#endif
  const uint8_t* p = reinterpret_cast<const uint8_t*>(hay.data()) + pivot;
  const FIBytes16 wanted = FISplat16(static_cast<uint8_t>(needle[pivot]));
  auto lanes = [&](FIBytes16 v) { return (FIBytes16)(v == wanted); };
  for (size_t at = FIFindLane(p, positions, lanes); at < positions;
       at += 1 + FIFindLane(p + at + 1, positions - at - 1, lanes))
    if (FIMatchesAround(hay, needle, pivot + at, pivot)) return true;
  return false;
}
