// Handles reading a block of the caller's memory, which is never written.
#include <algorithm>
#include <cstring>
#include <new>

#include "ut/compound.h"
#include "ut/own_handles.h"

namespace {

constexpr uint32_t kMaxRead = 4096;

struct MemoryHandle {
  UTHandle head;  // first: the IOHandle* is the MemoryHandle*
  const uint8_t* data;
  uint32_t size;
  uint32_t position;
  UTName name;
};

int32_t MemoryRead(IOHandle* handle, void* buffer, uint32_t size, uint32_t* count);

MemoryHandle* Own(IOHandle* handle) {
  return (handle != nullptr && handle->read == MemoryRead)
             ? reinterpret_cast<MemoryHandle*>(handle)
             : nullptr;
}

int32_t MemoryRead(IOHandle* handle, void* buffer, uint32_t size, uint32_t* count) {
  MemoryHandle* m = Own(handle);
  if (m == nullptr || count == nullptr) return -1;
  *count = 0;
  if (size > kMaxRead || (size > 0 && buffer == nullptr)) return -1;
  if (m->position >= m->size) return 0;
  uint32_t n = std::min(size, m->size - m->position);
  if (n > 0) std::memcpy(buffer, m->data + m->position, n);
  m->position += n;
  *count = n;
  return 0;
}

int32_t MemorySeek(IOHandle* handle, int32_t origin, int32_t offset) {
  MemoryHandle* m = Own(handle);
  if (m == nullptr) return -1;
  const int64_t target = UTSeekTarget(origin, offset, m->position, m->size);
  if (target < 0) return -1;
  m->position = static_cast<uint32_t>(target);
  return 0;
}

int32_t MemoryTell(IOHandle* handle, uint32_t* position) {
  MemoryHandle* m = Own(handle);
  if (m == nullptr || position == nullptr) return -1;
  *position = m->position;
  return 0;
}

int32_t MemoryGetInfo(IOHandle* handle, uint32_t code, void* buffer) {
  MemoryHandle* m = Own(handle);
  if (m == nullptr) return -1;
  if (code == IOINFO_VIEW) {
    if (buffer == nullptr) return -1;
    IOView* view = static_cast<IOView*>(buffer);
    view->length = view->offset < m->size ? m->size - view->offset : 0;
    view->data = view->length > 0 ? m->data + view->offset : nullptr;
    return 0;
  }
  return UTCommonInfo(&m->head, m->name, code, buffer);
}

int32_t MemoryClose(IOHandle* handle) {
  MemoryHandle* m = Own(handle);
  if (m == nullptr) return -1;
  if (m->head.compound != nullptr) UTCompoundClose(m->head.compound);
  delete m;
  return 0;
}

}  // namespace

IOHandle* UTOpenMemory(const IOMemorySpec& spec) {
  if (spec.data == nullptr && spec.size > 0) return nullptr;
  MemoryHandle* m = new (std::nothrow) MemoryHandle{};
  if (m == nullptr) return nullptr;
  m->head.ops = IOHandle{MemoryClose, MemoryRead, nullptr, MemorySeek, MemoryTell, MemoryGetInfo,
                         UTOpenSubObject};
  m->data = static_cast<const uint8_t*>(spec.data);
  m->size = spec.size;
  m->name = UTNameNarrow(spec.name);
  if (UTIsCompoundSignature(m->data, m->size)) m->head.compound = UTCompoundOpenMemory(m->data, m->size);
  return &m->head.ops;
}
