// The built-in signature table: the records one after another, each ending
// with SIG_END (FF E0), then SIG_TABLEEND (FF E1).
#pragma once

#include <cstddef>
#include <cstdint>

struct FISigSource;  // sig/notation.h
struct FISigKey;     // sig/notation.h

// Each record's stable key ("builtin:195"), in table order.
extern const FISigKey* const SigRecordKeys;

extern const uint8_t* const SigTable;
extern const size_t SigTableSize;

// The records as written, in table order; record i + 1 is SigSources[i].
extern const FISigSource* const SigSources;
extern const size_t SigSourceCount;

// Offset of the record after the one starting at start: the byte after the
// first FF E0 from start on. SigTableSize when the scan meets FF E1 first, when
// the next record would begin with FF E1, or when the table ends.
size_t FINextRecord(size_t start);

// Where each record starts, in table order, as FINextRecord finds them;
// SigRecordStarts[SigRecordCount] is where the walk ends.
extern const uint16_t* const SigRecordStarts;
extern const size_t SigRecordCount;
