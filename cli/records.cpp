#include "cli/records.h"

#include <cstdio>
#include <vector>

#include "sig/disassemble.h"
#include "sig/table.h"

int ListRecords() {
  int number = 1;
  std::vector<char> text(1024);
  for (size_t at = 0, next; at < FIBuiltinTable.size; at = next, ++number) {
    next = FISigNextRecordIn(FIBuiltinTable, at);
    size_t length = FIDisassemble(FIBuiltinTable.code + at, next - at, text.data(), text.size());
    if (length >= text.size()) {
      text.resize(length + 1);
      FIDisassemble(FIBuiltinTable.code + at, next - at, text.data(), text.size());
    }
    std::printf("%d: %s\n", number, text.data());
  }
  return 0;
}
