// Bounded reads of a handle's first bytes for the refiners.
#include "refine/prefix.h"

#include "zovut.h"

size_t FIRead(IOHandle* handle, void* buffer, size_t size) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  size_t have = 0;
  while (have < size) {
    const uint32_t want = static_cast<uint32_t>(size - have < kFIHandleReadMax ? size - have : kFIHandleReadMax);
    uint32_t count = 0;
    if (handle->read(handle, out + have, want, &count) != 0) break;
    if (count > want) count = want;
    have += count;
    if (count < want) break;
  }
  return have;
}

FIPrefix FIReadPrefix(IOHandle* handle, size_t max) {
  FIPrefix prefix;
  prefix.bytes.resize(max);
  if (handle->seek(handle, 0, 0) != 0) {
    prefix.bytes.clear();
    return prefix;
  }
  const size_t have = FIRead(handle, prefix.bytes.data(), max);
  // One byte more tells whether the file ends here.
  uint8_t probe;
  prefix.whole = have < max || FIRead(handle, &probe, 1) == 0;
  prefix.bytes.resize(have);
  handle->seek(handle, 0, 0);
  return prefix;
}

uint32_t FIHandleSize(IOHandle* handle) {
  uint32_t size = 0;
  if (handle->seek(handle, 2, 0) != 0 || handle->tell(handle, &size) != 0) size = 0;
  handle->seek(handle, 0, 0);
  return size;
}
