// Compressed files (with FIFLAG_UNCOMPRESS): the data is decompressed in
// memory, at most kFIMaxInflatedBytes of it, and identified.
#pragma once

#include <cstdint>
#include <vector>

#include "refine/refine.h"

// What one compressed file may cost: output kept and identified, and
// compressed bytes read through the handle.
inline constexpr size_t kFIMaxInflatedBytes = 1u << 20;
inline constexpr size_t kFIMaxCompressedBytes = 8u << 20;

enum class FICodec { kGzip, kBzip2, kXz, kLzmaAlone, kZstd, kLz4, kCompress, kLz4Legacy };

struct FIInflateWork {
  uint64_t bytes_read = 0;      // compressed bytes read through the handle
  uint64_t bytes_inflated = 0;  // bytes the decoder produced
  bool damaged = false;         // the decoder refused the stream
};

// Decompresses the handle's data into out (at most kFIMaxInflatedBytes).
// Answers false where the stream is damaged before the bound or its end.
bool FIInflate(IOHandle* handle, FICodec codec, std::vector<uint8_t>* out, FIInflateWork* work);

FIRefined FIRefineDecompress(const FIRefineInput& input);
