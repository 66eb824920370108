// The identification driver: the walk over the signature table.
#pragma once

#include <cstdint>

#include "reader/reader.h"
#include "sig/interpreter.h"

// Which record answered, and which check if the record handed over to one.
struct FIMatch {
  int record = 0;      // 1-based table position; 0 when no record answered
  uint16_t check = 0;  // id of the check that answered, or 0
  FormatId id = 0;
  const char* key = nullptr;       // the answering record's stable key, static
  const char* refined = nullptr;   // the refiner that named the answer, static
  bool text = false;               // the text test gave the answer
  const char* encoding = nullptr;  // text answers, with FIFLAG_EXTENDED
  FormatId inner = 0;              // what compressed data holds
};

// What gave a match, as the one-call results name it: the refiner's key, the
// record's key, "text" or "none". Static.
const char* FIMatchBasis(const FIMatch& match);

struct FIIdOptions {
  FIAllocFn alloc = nullptr;     // the reader's allocator; null: the default
  FIMatch* match = nullptr;      // receives the answering record, when given
  // When given, the walk goes on past the first answer and reports every
  // record that answers, in table order; the identification is still the first.
  void (*candidate)(void* user, const FIMatch& match) = nullptr;
  void* user = nullptr;
  // With FIFLAG_EXTENDED: the refiners and the text encodings run after the
  // tables. Off, the answer is the tables' alone (the benchmark times them so).
  bool refine = true;
};

// FIIdHandle with the options above.
int16_t FIIdentify(IOHandle* handle, uint32_t flags, FormatId* id, const FIIdOptions& options);

// The three upper-cased characters after the last full stop of a name, 0 where
// absent. name holds 256 bytes: 8-bit characters, or 128 16-bit characters
// when wide.
void FIExtensionOf(const uint8_t* name, bool wide, uint8_t extension[3]);
