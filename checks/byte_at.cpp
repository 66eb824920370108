// Reads at absolute offsets, shared by the extended table's checks.
#include <cstdint>

#include "checks/extended_checks.h"

int16_t FIByteAt(FIReader* reader, uint32_t offset) {
  if (offset > INT32_MAX || FIReaderSeek(reader, static_cast<int32_t>(offset), FI_SEEK_SET) != 0) return -1;
  return FIGetByte(reader);
}

bool FIBytesAt(FIReader* reader, uint32_t offset, uint8_t* out, uint32_t count) {
  if (count > 8 || offset > INT32_MAX) return false;
  // Where the window holds them all, they are taken from it at once, and the
  // reader is left just past them, as the seek and the gets below leave it.
  if (FIReaderHolds(reader, offset) && count <= reader->filled - (offset - reader->base)) {
    const uint32_t at = offset - reader->base;
    for (uint32_t i = 0; i < count; ++i) out[i] = reader->bytes[at + i];
    reader->overrun = 0;
    reader->cur = reader->bytes + at + count;
    reader->remaining = static_cast<int16_t>(reader->filled - at - count);
    return true;
  }
  if (FIReaderSeek(reader, static_cast<int32_t>(offset), FI_SEEK_SET) != 0) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const int16_t c = FIGetByte(reader);
    if (c < 0) return false;
    out[i] = static_cast<uint8_t>(c);
  }
  return true;
}
