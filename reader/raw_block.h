// Raw reads of the file's first block: the bytes straight from the handle,
// or where it shows them in place.
#pragma once

#include <cstdint>

#include "reader/reader.h"

// Positions the reader's handle at offset 0 and reads up to size bytes (at
// most FI_SCRATCH_SIZE) into the scratch buffer. Answers 0, storing the
// delivered count in *count and where the bytes lie in *bytes, or -1 when the
// seek or the read failed. Where the handle shows the bytes in place
// (IOINFO_VIEW), *bytes points there instead and the handle is left where the
// read would have left it; the scan then looks at no more than *count bytes,
// unless it asks for the block padded: then, when fewer than size bytes are
// delivered, they are copied and the bytes after them read as zero.
int32_t FIReadScratchBlock(FIReader* reader, uint16_t size, bool padded, uint16_t* count,
                           const uint8_t** bytes);
