#include "cli/records.h"

#include <vector>

#include "zovfi.h"

namespace {

// Record i of table in notation, in text.
const char* RecordText(unsigned table, size_t i, std::vector<char>& text) {
  const size_t length = zovfi_record_text(table, i, text.data(), text.size());
  if (length >= text.size()) {
    text.resize(length + 1);
    zovfi_record_text(table, i, text.data(), text.size());
  }
  return text.data();
}

}  // namespace

int ListRecords(FILE* out) {
  std::vector<char> text(1024);
  const size_t count = zovfi_record_count(ZOVFI_TABLE_BUILTIN);
  for (size_t i = 0; i < count; ++i) std::fprintf(out, "%zu: %s\n", i + 1, RecordText(ZOVFI_TABLE_BUILTIN, i, text));
  return 0;
}

int DumpTable(FILE* out) {
  size_t size = 0;
  const uint8_t* bytes = zovfi_table_bytes(ZOVFI_TABLE_BUILTIN, &size);
  std::fwrite(bytes, 1, size, out);
  return 0;
}

int DumpRecords(FILE* out) {
  std::vector<char> text(1024);
  std::vector<unsigned> tables = {ZOVFI_TABLE_BUILTIN, ZOVFI_TABLE_EXTENDED_STRONG, ZOVFI_TABLE_EXTENDED_WEAK};
  for (unsigned k = ZOVFI_TABLE_LOADED; zovfi_table_name(k) != nullptr; ++k) tables.push_back(k);
  for (unsigned table : tables) {
    const size_t count = zovfi_record_count(table);
    std::fprintf(out, "# %s: %zu records\n", zovfi_table_name(table), count);
    for (size_t i = 0; i < count; ++i) std::fprintf(out, "record %s\n", RecordText(table, i, text));
  }
  return 0;
}

bool LoadRecordsFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    char error[1024] = "";
    if (zovfi_load_records(path.c_str(), error, sizeof error) != 0) {
      std::fprintf(stderr, "zovfi: %s\n", error[0] != 0 ? error : path.c_str());
      return false;
    }
  }
  return true;
}
