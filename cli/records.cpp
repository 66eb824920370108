#include "cli/records.h"

#include <vector>

#include "zovfi.h"

int ListRecords(FILE* out) {
  std::vector<char> text(1024);
  const size_t count = zovfi_record_count(ZOVFI_TABLE_BUILTIN);
  for (size_t i = 0; i < count; ++i) {
    size_t length = zovfi_record_text(ZOVFI_TABLE_BUILTIN, i, text.data(), text.size());
    if (length >= text.size()) {
      text.resize(length + 1);
      zovfi_record_text(ZOVFI_TABLE_BUILTIN, i, text.data(), text.size());
    }
    std::fprintf(out, "%zu: %s\n", i + 1, text.data());
  }
  return 0;
}

int DumpTable(FILE* out) {
  size_t size = 0;
  const uint8_t* bytes = zovfi_table_bytes(ZOVFI_TABLE_BUILTIN, &size);
  std::fwrite(bytes, 1, size, out);
  return 0;
}
