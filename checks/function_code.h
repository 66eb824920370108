// Helpers of the function-code document check (1023).
#pragma once

#include <cstdint>

#include "reader/reader.h"

// Answers 1 when a framed packet starts at the reader's position: a 32-bit
// big-endian length N (0 < N < 3072), N bytes, and N again. The reader is then
// just after the trailing length. Otherwise answers 0 with the reader put back.
int16_t FICheckFramedPacket(FIReader* reader);
