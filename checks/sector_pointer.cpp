// Sector-pointer documents (checks 1007 and 1041), and FISkipBytes.
#include "checks/checks.h"

int16_t FISkipBytes(uint16_t count, FIReader* reader) {
  for (uint16_t i = 0; i < count; ++i)
    if (FIGetByte(reader) < 0) return -1;
  return 0;
}
