// The built-in signature table: the records one after another, each ending
// with SIG_END, then SIG_TABLEEND.
#pragma once

#include <cstddef>
#include <cstdint>

extern const uint8_t SigTable[];
extern const size_t SigTableSize;

// Offset of the record after the one starting at start, found by scanning for
// FF E0; SigTableSize when the scan meets FF E1 or the table ends.
size_t FINextRecord(size_t start);
