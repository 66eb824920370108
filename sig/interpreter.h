// The signature bytecode and its interpreter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "reader/reader.h"
#include "sig/opcodes.h"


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
