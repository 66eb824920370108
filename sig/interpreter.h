// The signature bytecode and its interpreter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "reader/reader.h"

// Operation codes; each operation is 0xFF followed by its code and operands.
enum : uint8_t {
  SIG_OP = 0xFF,
  SIG_SEEK = 0x01,         // i32 offset: seek from the start
  SIG_NOTBYTE = 0x03,      // b: next byte must differ from b
  SIG_BYTERANGE = 0x04,    // n lo hi: n bytes in lo..hi
  SIG_WORDOUTSIDE = 0x05,  // n u16 lo u16 hi: n LE words outside lo..hi, not 0xFFFF
  SIG_SKIP = 0x06,         // n: get and drop n bytes
  SIG_RESULT = 0x08,       // u16 id: the record matched
  SIG_REWIND = 0x0A,       // seek to 0
  SIG_CHECK = 0x0C,        // u16 id: hand over to the check registered under id
  SIG_EITHER = 0x0D,       // a b: next byte is a or b
  SIG_EXT = 0x0E,          // n chars: the next n extension characters
  SIG_SEEKEND = 0x0F,      // i32 offset: seek from the end
  SIG_CLSID = 0x10,        // 16 bytes: the root storage's class ID
  SIG_END = 0xE0,          // end of a record
  SIG_TABLEEND = 0xE1,     // end of the table
  SIG_LITFF = 0xFF,        // literal byte 0xFF
};

struct FISigContext {
  const uint8_t* extension;  // three upper-cased characters, 0 where absent
  bool has_class_id;
  const uint8_t* class_id;   // 16 bytes in stored order
};

// Runs one record of size bytes against the reader. Answers the record's
// FormatId, or 0. When the record handed over to a check, *check_id (if
// given) receives the check's id.
FormatId FISigRun(const uint8_t* record, size_t size, FIReader* reader, const FISigContext& context,
                  uint16_t* check_id = nullptr);
