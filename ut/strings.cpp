// String resources. The name of format ID n is string 0x10000 + n; no strings
// are held yet, so every number answers "no such string" with an empty buffer.
#include "zovut.h"

extern "C" int32_t UTGetString(uint32_t, char* buffer, uint32_t size, uint32_t) {
  if (buffer != nullptr && size > 0) buffer[0] = 0;
  return -1;
}
