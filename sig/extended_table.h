// The extended table's two record lists (sig/extended_table.cpp): strong
// records, whose answer wins over the built-in table's heuristics, and weak
// ones, tried only where nothing else answered.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "sig/notation.h"

struct FIExtendedList {
  std::string_view name;                // the table's name in record keys
  std::span<const FISigSource> records;  // as written
  std::span<const uint8_t> bytecode;     // assembled, ending in FF E1
};

FIExtendedList FIExtendedStrongList();
FIExtendedList FIExtendedWeakList();
