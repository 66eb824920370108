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

namespace {

// The prefix in place, where the handle shows it whole: its view at 0 is
// checked against the handle's size (null data, or more bytes than the
// handle holds, is no view), and must cover the prefix.
bool PrefixInPlace(IOHandle* handle, size_t max, FIPrefix* prefix) {
  IOView view{0, nullptr, 0};
  if (handle->getinfo(handle, IOINFO_VIEW, &view) != 0 || view.data == nullptr || view.length == 0) return false;
  const uint32_t size = FIHandleSize(handle);
  if (view.length > size) return false;
  const size_t want = size < max ? size : max;
  if (view.length < want) return false;
  prefix->bytes = std::span(view.data, want);
  prefix->whole = size <= max;
  return true;
}

}  // namespace

FIPrefix FIReadPrefix(IOHandle* handle, size_t max) {
  FIPrefix prefix;
  if (handle->seek(handle, IOSEEK_SET, 0) != 0) return prefix;
  if (PrefixInPlace(handle, max, &prefix)) return prefix;
  prefix.storage.resize(max);
  const size_t have = FIRead(handle, prefix.storage.data(), max);
  // One byte more tells whether the file ends here.
  uint8_t probe;
  prefix.whole = have < max || FIRead(handle, &probe, 1) == 0;
  prefix.storage.resize(have);
  prefix.bytes = prefix.storage;
  handle->seek(handle, IOSEEK_SET, 0);
  return prefix;
}

uint32_t FIHandleSize(IOHandle* handle) {
  uint32_t size = 0;
  if (handle->seek(handle, IOSEEK_END, 0) != 0 || handle->tell(handle, &size) != 0) size = 0;
  handle->seek(handle, IOSEEK_SET, 0);
  return size;
}
