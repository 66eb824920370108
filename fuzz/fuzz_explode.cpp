// The decoding view on arbitrary data. What the view delivers, read in pieces
// and after seeks, must be what the whole-block decoder makes of the same
// bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ut/explode.h"
#include "zovut.h"

namespace {

constexpr size_t kCapacity = 1 << 20;

void Fail() { __builtin_trap(); }

// A piece size and a seek target that depend on the bytes only.
uint32_t Mix(const uint8_t* data, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size && i < 64; ++i) h = (h ^ data[i]) * 16777619u;
  return h ^ static_cast<uint32_t>(size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<uint8_t> whole(kCapacity);  // written only as far as decoded
  size_t whole_size = 0;
  const bool decodes = UTExplodeBuffer(data, size, whole.data(), whole.size(), &whole_size) == 0;

  IOMemorySpec spec{data, static_cast<uint32_t>(size), nullptr};
  IOHandle* parent = nullptr;
  if (IOOpen(&parent, IOSPEC_MEMORY, &spec, 1) != 0) Fail();
  IODecodeSpec decode{parent, 0, IODECODE_IMPLODE, {0, 0, 0}};
  IOHandle* view = nullptr;
  if (parent->open_sub(&view, IOSUB_DECODE, &decode, 1) != 0 || view == nullptr) Fail();

  const uint32_t mix = Mix(data, size);
  const uint32_t piece = 1 + mix % 4096;
  std::vector<uint8_t> got;
  uint8_t buf[4096];
  bool failed = false;
  for (;;) {
    uint32_t count = 0;
    if (view->read(view, buf, piece, &count) != 0) {
      failed = true;
      break;
    }
    if (count > piece) Fail();
    if (count == 0 || got.size() > kCapacity) break;
    got.insert(got.end(), buf, buf + count);
  }
  if (decodes) {
    if (failed || got.size() != whole_size || !std::equal(got.begin(), got.end(), whole.begin()))
      Fail();
    // A seek back into the data, then a read, and the end.
    const uint32_t at = whole_size ? (mix >> 12) % whole_size : 0;
    uint32_t count = 0;
    if (view->seek(view, IOSEEK_SET, static_cast<int32_t>(at)) != 0) Fail();
    if (view->read(view, buf, sizeof buf, &count) != 0) Fail();
    const size_t expect = whole_size - at < sizeof buf ? whole_size - at : sizeof buf;
    if (count != expect || !std::equal(buf, buf + count, whole.begin() + at)) Fail();
    uint32_t end = 0;
    if (view->seek(view, IOSEEK_END, 0) != 0 || view->tell(view, &end) != 0 || end != whole_size) Fail();
  } else if (!failed && got.size() <= kCapacity) {
    Fail();  // the view delivered a whole decoding the block decoder refused
  }
  view->close(view);
  parent->close(parent);
  return 0;
}
