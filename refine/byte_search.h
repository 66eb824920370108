// Substring search over a refiner's prefix. A search from the needle's
// first byte stops at every occurrence of a common letter, and a general
// search touches every byte through a table; this one compares sixteen
// positions at a time against the needle's first and last bytes and checks
// only the positions where both agree.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline bool FIContainsBytes(std::string_view hay, std::string_view needle) {
  const size_t n = needle.size();
  if (n == 0) return true;
  if (n > hay.size()) return false;
  const char* h = hay.data();
  const size_t last_start = hay.size() - n;  // the last position a match can start at
  size_t at = 0;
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
