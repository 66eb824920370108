// The first bytes of a handle, read for a refiner: at most a fixed count,
// so that what a refiner costs is bounded by that count whatever the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "zovfi.h"

// The bytes lie where the handle shows them in place, else in storage. A
// prefix moves but is not copied, so that bytes stay valid with it.
struct FIPrefix {
  std::span<const uint8_t> bytes;
  bool whole = false;  // the handle ended within the count: bytes are the file
  std::vector<uint8_t> storage;

  FIPrefix() = default;
  FIPrefix(FIPrefix&&) = default;
  FIPrefix& operator=(FIPrefix&&) = default;
  FIPrefix(const FIPrefix&) = delete;
  FIPrefix& operator=(const FIPrefix&) = delete;
};

// A handle delivers at most this many bytes a read.
inline constexpr uint32_t kFIHandleReadMax = 4096;

// Reads up to size bytes from the handle's position, kFIHandleReadMax at a
// time; answers how many it read (fewer at the end or on an error).
size_t FIRead(IOHandle* handle, void* buffer, size_t size);

// Up to max bytes from the start of handle: in place where the handle shows
// them (and shows where they end), else read. The handle is left at 0.
FIPrefix FIReadPrefix(IOHandle* handle, size_t max);

// The size of the handle's data, read by seeking to its end; 0 when unknown.
uint32_t FIHandleSize(IOHandle* handle);
