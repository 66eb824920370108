// Placeholder until compound documents are read.
#include "ut/compound.h"
UTCompound* UTCompoundOpenPath(const char*) { return nullptr; }
UTCompound* UTCompoundOpenMemory(const void*, size_t) { return nullptr; }
void UTCompoundClose(UTCompound*) {}
void UTCompoundClassId(const UTCompound*, uint8_t class_id[16]) {
  for (int i = 0; i < 16; ++i) class_id[i] = 0;
}
