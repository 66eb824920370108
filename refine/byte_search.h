// Substring search over a refiner's prefix. A search from the needle's
// first byte stops at every occurrence of a common letter, and a general
// search touches every byte through a table; this one compares sixteen (or
// thirty-two) positions at a time against the needle's first and last bytes
// and checks only the positions where both agree.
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
