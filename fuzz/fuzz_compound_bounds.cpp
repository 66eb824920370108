// The bounded walk of a compound document's directory: over any bytes it
// stays within its limits, reads each byte it needs a bounded number of
// times, answers alike twice, and whatever it lets through loads in libgsf
// without a fault.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ut/compound.h"
#include "ut/compound_bounds.h"

namespace {

void Fail() { __builtin_trap(); }

struct Block {
  const uint8_t* data;
  size_t size;
  uint64_t bytes_read;
};

int64_t ReadBlock(void* context, uint64_t offset, uint8_t* out, size_t length) {
  Block* b = static_cast<Block*>(context);
  if (offset >= b->size) return 0;
  const size_t n = length < b->size - offset ? length : static_cast<size_t>(b->size - offset);
  std::memcpy(out, b->data + offset, n);
  b->bytes_read += n;
  return static_cast<int64_t>(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Block block{data, size, 0};
  const UTCompoundBytes bytes{ReadBlock, &block, size};
  const UTCompoundMeasure m = UTMeasureCompound(bytes);
  if (m.verdict == UTCompoundVerdict::kReadFailed) Fail();  // memory never fails
  if (m.entries > kCompoundMaxDirectorySlots + 1 || m.depth > kCompoundMaxDepth + 1 ||
      m.nesting > kCompoundMaxNesting + 1)
    Fail();
  if (m.verdict == UTCompoundVerdict::kWithinLimits && m.sibling_pairs > kCompoundMaxSiblingPairs) Fail();
  // The header once; each DIFAT sector, FAT sector and directory sector at
  // most once: no more than the input three times over.
  if (block.bytes_read > 512 + 3 * uint64_t{size}) Fail();

  const UTCompoundMeasure again = UTMeasureCompound(bytes);
  if (again.verdict != m.verdict || again.entries != m.entries || again.depth != m.depth) Fail();

  UTCompound* doc = UTCompoundOpenMemory(data, size);
  if (doc != nullptr && m.verdict != UTCompoundVerdict::kWithinLimits) Fail();
  UTCompoundClose(doc);
  return 0;
}
