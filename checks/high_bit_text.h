// Helper of the high-bit word-end text check (1003).
#pragma once

#include <cstdint>

#include "reader/reader.h"

// The next byte with the high-bit forms of space, CR and LF (0xA0, 0x8D,
// 0x8A) folded to 0x20, 0x0D and 0x0A; every other value, -1 included, as is.
int16_t FIGetFoldedByte(FIReader* reader);
