// The decoding view on arbitrary data.
#include <cstddef>
#include <cstdint>

#include "zovut.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IOMemorySpec spec{data, static_cast<uint32_t>(size), nullptr};
  IOHandle* parent = nullptr;
  if (IOOpen(&parent, IOSPEC_MEMORY, &spec, 1) != 0) return 0;
  IODecodeSpec decode{parent, 0, IODECODE_IMPLODE, {0, 0, 0}};
  IOHandle* view = nullptr;
  if (parent->open_sub(&view, IOSUB_DECODE, &decode, 1) == 0 && view != nullptr) {
    uint8_t buf[4096];
    uint32_t count = 0;
    while (view->read(view, buf, sizeof buf, &count) == 0 && count > 0) {}
    view->seek(view, 0, 32);
    view->read(view, buf, 2, &count);
    view->close(view);
  }
  parent->close(parent);
  return 0;
}
