// Reads at absolute offsets, shared by the extended table's checks.
#include <cstdint>
#include <cstring>

#include "checks/extended_checks.h"

int16_t FIByteAt(FIReader* reader, uint32_t offset) {
  if (offset > INT32_MAX || FIReaderSeek(reader, static_cast<int32_t>(offset), FI_SEEK_SET) != 0) return -1;
  return FIGetByte(reader);
}

bool FIBytesAt(FIReader* reader, uint32_t offset, uint8_t* out, uint32_t count) {
  if (count > 8 || offset > INT32_MAX) return false;
  // Where the window holds them all, they are taken from it at once, and the
  // reader is left just past them, as the gets below leave it.
  if (FIReaderSeekInWindow(reader, offset)) {
    uint32_t shown = 0;
    const uint8_t* bytes = FIReaderSpan(reader, &shown);
    if (count <= shown) {
      std::memcpy(out, bytes, count);
      FIReaderConsume(reader, count);
      return true;
    }
  } else if (FIReaderSeekOutside(reader, static_cast<int32_t>(offset), FI_SEEK_SET) != 0) {
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const int16_t c = FIGetByte(reader);
    if (c < 0) return false;
    out[i] = static_cast<uint8_t>(c);
  }
  return true;
}
