// The catalogue's blocks that records files add at run time. A block is
// added once, whole, and never changed or freed afterwards, so that a reader
// may look at every block published before it without a lock; additions are
// serialized.
#include <atomic>
#include <mutex>

#include "formats/catalogue.h"

namespace {

constexpr size_t kMaxLoadedBlocks = 64;

struct LoadedBlocks {
  std::mutex adding;
  const FIFormatBlock* blocks[kMaxLoadedBlocks] = {};
  std::atomic<size_t> count{0};
};

LoadedBlocks& Loaded() {
  static LoadedBlocks loaded;
  return loaded;
}

}  // namespace

extern "C" ZOVUT_API bool UTAddLoadedFormats(const FIFormatBlock* block) {
  LoadedBlocks& loaded = Loaded();
  std::lock_guard<std::mutex> lock(loaded.adding);
  const size_t n = loaded.count.load(std::memory_order_relaxed);
  if (n == kMaxLoadedBlocks) return false;
  loaded.blocks[n] = block;
  loaded.count.store(n + 1, std::memory_order_release);
  return true;
}

std::span<const FIFormatBlock* const> FILoadedFormatBlocks() {
  LoadedBlocks& loaded = Loaded();
  return {loaded.blocks, loaded.count.load(std::memory_order_acquire)};
}
