// The format catalogue: one row per format ID (name, MIME type, extensions,
// stable label, PRONOM identifier), kept in blocks by where the IDs come from.
// Each block lives in a file of its own and is sorted by ID; the blocks'
// ID ranges do not overlap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "zovut_formats.h"

struct FIFormatBlock {
  const UTFormatInfo* rows;
  size_t count;
};

// The IDs the built-in table, its checks and the text test answer
// (formats/builtin_formats.cpp).
extern const FIFormatBlock FIBuiltinFormats;
// The IDs of the extended table (formats/extended_formats.cpp).
extern const FIFormatBlock FIExtendedFormats;
// The IDs that refiners answer for what containers hold
// (formats/container_formats.cpp).
extern const FIFormatBlock FIContainerFormats;

// Every block, in ID order.
std::span<const FIFormatBlock* const> FIFormatBlocks();

// The blocks that records files loaded at run time add (IDs 6000..9999), in
// load order (formats/loaded_formats.cpp). Each is added whole, sorted by ID,
// and stays unchanged for the life of the process; false when no more blocks
// can be added.
extern "C" ZOVUT_API bool UTAddLoadedFormats(const FIFormatBlock* block);
std::span<const FIFormatBlock* const> FILoadedFormatBlocks();

template <size_t N>
constexpr bool FISortedAndUnique(const UTFormatInfo (&rows)[N]) {
  for (size_t i = 1; i < N; ++i)
    if (rows[i - 1].id >= rows[i].id) return false;
  return true;
}
