// Bulk scans over a span of bytes, thirty-two at a time where the processor
// has AVX2 (chosen at run time) and sixteen otherwise: the way a check passes
// over bytes that cannot change its answer without looking at them one by one.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Sixteen bytes as one value; comparisons give 0xFF in each lane that holds.
typedef uint8_t FIBytes16 __attribute__((vector_size(16)));

inline FIBytes16 FILoad16(const uint8_t* p) {
  FIBytes16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline FIBytes16 FISplat16(uint8_t b) { return FIBytes16{} + b; }

// Bit i set when lane i of a comparison result is set.
inline uint32_t FILaneBits(FIBytes16 lanes) {
#if defined(__SSE2__)
  typedef char Chars16 __attribute__((vector_size(16)));
  return static_cast<uint32_t>(__builtin_ia32_pmovmskb128((Chars16)lanes)) & 0xFFFFu;
#else
  uint64_t half[2];
  std::memcpy(half, &lanes, sizeof half);
  if ((half[0] | half[1]) == 0) return 0;
  uint32_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= static_cast<uint32_t>(lanes[i] & 1u) << i;
  return bits;
#endif
}

// Thirty-two bytes at a time where the processor can (AVX2, asked at run
// time): the bulk of the longest scans takes that path, and their exact
// handling of single bytes and of the end stays sixteen lanes wide.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(ZOVFI_NARROW_SCANS)
#define FI_WIDE_SCANS 1
#define FI_WIDE __attribute__((target("avx2")))
typedef uint8_t FIBytes32 __attribute__((vector_size(32)));
inline bool FIWideScans() { return __builtin_cpu_supports("avx2"); }
// AVX2 with the bit instructions that come with it (trailing-zero and
// population counts), for scans that walk the bits of their masks.
#define FI_WIDE_BITS __attribute__((target("avx2,bmi,popcnt")))
inline bool FIWideBitScans() {
  return FIWideScans() && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
}
FI_WIDE inline FIBytes32 FILoad32(const uint8_t* p) {
  FIBytes32 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
FI_WIDE inline FIBytes32 FISplat32(uint8_t b) { return FIBytes32{} + b; }
FI_WIDE inline uint32_t FILaneBits32(FIBytes32 lanes) {
  typedef char Chars32 __attribute__((vector_size(32)));
  return static_cast<uint32_t>(__builtin_ia32_pmovmskb256((Chars32)lanes));
}
#else
#define FI_WIDE_SCANS 0
inline bool FIWideScans() { return false; }
#endif

// Position of the first byte in [p, p + n) for which lanes(v) sets the lane,
// or n. lanes maps sixteen bytes to a comparison result; for the last, short
// group it sees the bytes followed by zeros, and lanes past n are ignored.
template <class Lanes>
inline size_t FIFindLane(const uint8_t* p, size_t n, Lanes lanes) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    if (uint32_t bits = FILaneBits(lanes(FILoad16(p + i)))) return i + std::countr_zero(bits);
  }
  if (i < n) {
    uint8_t tail[16] = {};
    std::memcpy(tail, p + i, n - i);
    uint32_t bits = FILaneBits(lanes(FILoad16(tail))) & ((1u << (n - i)) - 1);
    if (bits) return i + std::countr_zero(bits);
  }
  return n;
}

// FIFindLane for lanes that are rare: whole 64-byte blocks are passed over
// with one test.
template <class Lanes>
inline size_t FIFindRareLane(const uint8_t* p, size_t n, Lanes lanes) {
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const FIBytes16 any = lanes(FILoad16(p + i)) | lanes(FILoad16(p + i + 16)) |
                          lanes(FILoad16(p + i + 32)) | lanes(FILoad16(p + i + 48));
    if (FILaneBits(any) != 0) break;
  }
  return i + FIFindLane(p + i, n - i, lanes);
}

// Position of the first byte in [p, p + n) equal to one of Values, or n.
template <uint8_t... Values>
inline size_t FIFindAnyOf(const uint8_t* p, size_t n) {
  return FIFindLane(p, n, [](FIBytes16 v) {
    FIBytes16 hit{};
    ((hit |= (FIBytes16)(v == FISplat16(Values))), ...);
    return hit;
  });
}

// Lanes of v that hold no plain text byte. Plain text bytes are tab, LF, CR
// and 0x20..0x7E: adding one moves 0x20..0x7E to 0x21..0x7F, the bytes above
// 0x20 as signed values, and 0x7F and the high bytes below them.
inline FIBytes16 FINotPlainText(FIBytes16 v) {
  typedef int8_t Signed16 __attribute__((vector_size(16)));
  const FIBytes16 printable = (FIBytes16)((Signed16)(v + FISplat16(1)) > (Signed16)FISplat16(0x20));
  const FIBytes16 space = (FIBytes16)((v == FISplat16(0x09)) | (v == FISplat16(0x0A)) |
                                      (v == FISplat16(0x0D)));
  return ~(printable | space);
}

#if FI_WIDE_SCANS
FI_WIDE inline FIBytes32 FINotPlainText32(FIBytes32 v) {
  typedef int8_t Signed32 __attribute__((vector_size(32)));
  const FIBytes32 printable = (FIBytes32)((Signed32)(v + FISplat32(1)) > (Signed32)FISplat32(0x20));
  const FIBytes32 space = (FIBytes32)((v == FISplat32(0x09)) | (v == FISplat32(0x0A)) |
                                      (v == FISplat32(0x0D)));
  return ~(printable | space);
}
// The whole 64-byte blocks of [p, p + n) that are plain text, as a count of bytes.
FI_WIDE inline size_t FIPlainBlocks32(const uint8_t* p, size_t n) {
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const FIBytes32 any =
        FINotPlainText32(FILoad32(p + i)) | FINotPlainText32(FILoad32(p + i + 32));
    if (FILaneBits32(any) != 0) break;
  }
  return i;
}
#endif

// Position of the first byte in [p, p + n) that is not plain text, or n.
inline size_t FIFindNotPlainText(const uint8_t* p, size_t n) {
  size_t i = 0;
#if FI_WIDE_SCANS
  if (FIWideScans()) i = FIPlainBlocks32(p, n);
#endif
  return i + FIFindRareLane(p + i, n - i, FINotPlainText);
}
