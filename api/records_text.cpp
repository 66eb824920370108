// The tables' records as text and bytes, for hosts that list or dump them.
#include "sig/disassemble.h"
#include "sig/notation.h"
#include "sig/table.h"
#include "zovfi.h"

namespace {

bool IsRecord(unsigned table, size_t index) {
  return table == ZOVFI_TABLE_BUILTIN && index < SigRecordCount;
}

}  // namespace

extern "C" size_t zovfi_record_count(unsigned table) {
  return table == ZOVFI_TABLE_BUILTIN ? SigRecordCount : 0;
}

extern "C" size_t zovfi_record_text(unsigned table, size_t index, char* buf, size_t size) {
  if (!IsRecord(table, index)) {
    if (buf != nullptr && size > 0) buf[0] = 0;
    return 0;
  }
  const size_t start = SigRecordStarts[index], end = SigRecordStarts[index + 1];
  char none[1];
  if (buf == nullptr || size == 0) return FIDisassemble(SigTable + start, end - start, none, sizeof none);
  return FIDisassemble(SigTable + start, end - start, buf, size);
}

extern "C" const char* zovfi_record_key(unsigned table, size_t index) {
  return IsRecord(table, index) ? SigRecordKeys[index].text : nullptr;
}

extern "C" const uint8_t* zovfi_table_bytes(unsigned table, size_t* size) {
  const bool builtin = table == ZOVFI_TABLE_BUILTIN;
  if (size != nullptr) *size = builtin ? SigTableSize : 0;
  return builtin ? SigTable : nullptr;
}
