// Raw reads of the file's first block for the checks that scan it whole.
#include "reader/raw_block.h"

#include <cstring>

int32_t FIReadScratchBlock(FIReader* reader, uint16_t size, bool padded, uint16_t* count,
                           const uint8_t** bytes) {
  if (size > FI_SCRATCH_SIZE) size = FI_SCRATCH_SIZE;
  IOHandle* handle = FIReaderHandle(reader);
  if (FIRawSeek(handle, 0, FI_SEEK_SET) != 0) return -1;
  uint8_t* block = FIScratchBuffer(reader);
  IOView view{};
  if (size > 0 && FIReaderView(reader, 0, &view)) {
    // What the read would deliver, where it lies: used in place, or copied
    // as the read would have been when the scan wants it padded.
    const uint16_t shown = view.length < size ? static_cast<uint16_t>(view.length) : size;
    if (FIRawSeek(handle, shown, FI_SEEK_SET) != 0) return -1;
    *count = shown;
    if (shown == size || (!padded && shown > 0)) {
      *bytes = view.data;
      return 0;
    }
    FIScratchWritten(reader, shown);
    if (shown > 0) std::memcpy(block, view.data, shown);
    FIScratchZeroRange(reader, shown, size);
    *bytes = block;
    return 0;
  }
  // The handle may write anywhere in what it is asked for.
  FIScratchWritten(reader, size);
  uint16_t delivered = 0;
  if (FIRawRead(handle, block, size, &delivered) != 0) return -1;
  if (delivered > size) delivered = size;
  // Whatever the block held before, and anything a handle wrote past the count
  // it reported, must not be seen by the scan, which looks at no more than
  // size bytes.
  FIScratchZeroRange(reader, delivered, size);
  *count = delivered;
  *bytes = block;
  return 0;
}
