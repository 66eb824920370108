// Lookup over the catalogue's blocks.
#include "formats/catalogue.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<const FIFormatBlock*, 3> kBlocks = {&FIBuiltinFormats, &FIExtendedFormats,
                                                          &FIContainerFormats};

}  // namespace

std::span<const FIFormatBlock* const> FIFormatBlocks() { return kBlocks; }

extern "C" const UTFormatInfo* UTFindFormat(uint16_t id) {
  for (const FIFormatBlock* block : kBlocks) {
    const UTFormatInfo* end = block->rows + block->count;
    const UTFormatInfo* it = std::lower_bound(
        block->rows, end, id, [](const UTFormatInfo& f, uint16_t key) { return f.id < key; });
    if (it != end && it->id == id) return it;
  }
  return nullptr;
}

extern "C" const UTFormatInfo* UTNextFormat(const UTFormatInfo* after) {
  bool take = after == nullptr;
  for (const FIFormatBlock* block : kBlocks) {
    for (size_t i = 0; i < block->count; ++i) {
      if (take) return &block->rows[i];
      if (&block->rows[i] == after) take = true;
    }
  }
  return nullptr;
}
