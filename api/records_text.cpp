// The tables' records as text and bytes, for hosts that list or dump them.
#include "records/loaded_tables.h"
#include "sig/disassemble.h"
#include "sig/extended_table.h"
#include "sig/notation.h"
#include "sig/table.h"
#include "zovfi.h"

namespace {

const FISigTableView* TableOf(unsigned table) {
  switch (table) {
    case ZOVFI_TABLE_BUILTIN:
      return &FIBuiltinTable;
    case ZOVFI_TABLE_EXTENDED_STRONG:
      return &FIExtendedStrongTable();
    case ZOVFI_TABLE_EXTENDED_WEAK:
      return &FIExtendedWeakTable();
    default:
      break;
  }
  const std::span<const FISigTableView* const> loaded = FILoadedTables();
  if (table >= ZOVFI_TABLE_LOADED && table - ZOVFI_TABLE_LOADED < loaded.size())
    return loaded[table - ZOVFI_TABLE_LOADED];
  return nullptr;
}

const FISigTableView* TableWith(unsigned table, size_t index) {
  const FISigTableView* view = TableOf(table);
  return view != nullptr && index < view->count ? view : nullptr;
}

}  // namespace

extern "C" const char* zovfi_table_name(unsigned table) {
  const FISigTableView* view = TableOf(table);
  return view != nullptr ? view->name.data() : nullptr;
}

extern "C" size_t zovfi_record_count(unsigned table) {
  const FISigTableView* view = TableOf(table);
  return view != nullptr ? view->count : 0;
}

extern "C" size_t zovfi_record_text(unsigned table, size_t index, char* buf, size_t size) {
  const FISigTableView* view = TableWith(table, index);
  if (view == nullptr) {
    if (buf != nullptr && size > 0) buf[0] = 0;
    return 0;
  }
  const size_t start = view->starts[index], end = view->starts[index + 1];
  char none[1];
  if (buf == nullptr || size == 0) return FIDisassemble(view->code + start, end - start, none, sizeof none);
  return FIDisassemble(view->code + start, end - start, buf, size);
}

extern "C" const char* zovfi_record_key(unsigned table, size_t index) {
  const FISigTableView* view = TableWith(table, index);
  return view != nullptr ? view->keys[index].text : nullptr;
}

extern "C" const uint8_t* zovfi_table_bytes(unsigned table, size_t* size) {
  const FISigTableView* view = TableOf(table);
  if (size != nullptr) *size = view != nullptr ? view->size : 0;
  return view != nullptr ? view->code : nullptr;
}
