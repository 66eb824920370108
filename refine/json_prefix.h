// A strict JSON scanner over a prefix of a file. Hand-written: Debian's JSON
// libraries parse whole documents and have no way to accept a valid document
// cut at an arbitrary byte, which a bounded read of a large file gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

enum class FIJsonVerdict {
  kInvalid,    // not JSON
  kComplete,   // one value, then only white space to the end
  kTruncated,  // valid as far as the bytes go, cut inside a value
  kLines,      // two or more values, one per line (JSON Lines)
};

// Scans bytes (the first bytes of a file; whole: the file ends there). Only
// objects and arrays count as documents; nesting deeper than kFIJsonMaxDepth
// is refused.
inline constexpr int kFIJsonMaxDepth = 256;
FIJsonVerdict FIScanJson(std::span<const uint8_t> bytes, bool whole);
