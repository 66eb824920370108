#include "cli/records.h"

#include <cstdio>

#include "sig/table.h"

int ListRecords() {
  int number = 1;
  for (size_t at = 0, next; at < SigTableSize; at = next, ++number) {
    next = FINextRecord(at);
    std::printf("%d:", number);
    for (size_t i = at; i < next; ++i) std::printf(" %02X", SigTable[i]);
    std::printf("\n");
  }
  return 0;
}
