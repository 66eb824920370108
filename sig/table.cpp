#include "sig/table.h"
// Placeholder until the records are transcribed.
const uint8_t SigTable[] = {0xFF, 0xE1};
const size_t SigTableSize = sizeof(SigTable);
size_t FINextRecord(size_t) { return SigTableSize; }
