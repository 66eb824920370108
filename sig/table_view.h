// A signature table as a value: its bytecode and the index the walk needs,
// for the built-in table, the extended ones and tables loaded at run time
// alike (sig/table_index.h builds the index).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sig/gate.h"
#include "sig/notation.h"

struct FISigTableView {
  std::string_view name;  // "builtin", "extended", a loaded file's name
  // The records one after another, each ending with SIG_END, then
  // SIG_TABLEEND.
  const uint8_t* code;
  size_t size;
  // Where each record starts, as the walk finds them; starts[count] is where
  // the walk ends.
  const uint32_t* starts;
  size_t count;
  const FISigGate* gates;  // one per record
  const FISigGateDetail* details;
  const FISigGateRun* runs;
  size_t run_count;
  const FISigKey* keys;  // one per record: "builtin:195"
  // The records as written, one per record, when the table keeps them.
  const FISigSource* sources;
  // For tables whose records all move to where they read before they read
  // (rewind, seek or seekend first), so that the walk may pass over a record
  // without leaving the reader where the next one expects it (null
  // elsewhere): for each value
  // of the byte at offset 0, set_words words of bits, bit i of word w for
  // record 64 w + i, of the records that may answer a file opening with it:
  // those whose gate at offset 0 admits it and every record gated otherwise.
  const uint64_t* first_byte_sets;
  size_t set_words;
  // With first_byte_sets, one per record: the second test of a byte gate
  // counted from the start, the byte after the gate's (sig/gate.h); kind
  // FIGATE_NONE where the record has none. Null elsewhere.
  const FISigGate* next_gates;
  // With first_byte_sets, the offset groups (sig/gate.h) that settle the
  // byte gates at offsets other than 0, and the records they settle as words
  // of bits like a first-byte set; null elsewhere.
  const FISigOffsetGroup* offset_groups;
  size_t offset_group_count;
  const uint64_t* grouped;
};
