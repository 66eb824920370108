// How the identification fuzzer reads its first bytes, shared with the seed
// writer so that seeds reach what they were made for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sig/interpreter.h"
#include "sig/table.h"

// control byte of an identification input
constexpr uint8_t FUZZ_EXTTEXT = 1;     // flags bit 0
constexpr uint8_t FUZZ_WIDE = 2;        // a 16-bit name
constexpr uint8_t FUZZ_COMPOUND = 4;    // the test handle claims a compound document
constexpr uint8_t FUZZ_SHORT = 8;       // the test handle delivers short reads
constexpr uint8_t FUZZ_OPTION = 16;     // a process-wide option set with...
constexpr uint8_t FUZZ_OPTION_ON = 32;  // ...bit 0 of the option set

// Extensions the table tests, chosen by the second byte.
inline const char* const FuzzExtensions[] = {"",     ".pwp", ".tga", ".com", ".img", ".wbm", ".jsh",
                                             ".rbf", ".PgL", ".txt", ".",    ".hpg", ".Hgl", ".x.tga"};
constexpr size_t FuzzExtensionCount = sizeof FuzzExtensions / sizeof *FuzzExtensions;

// The class IDs that records of the table compare, in table order. The third
// byte picks one of them, all zeros (the next index), or sixteen copies of
// itself.
inline std::vector<const uint8_t*> FuzzTableClassIds() {
  std::vector<const uint8_t*> ids;
  for (size_t i = 0; i < FIBuiltinTable.count; ++i) {
    const uint8_t* record = FIBuiltinTable.code + FIBuiltinTable.starts[i];
    const size_t length = FIBuiltinTable.starts[i + 1] - FIBuiltinTable.starts[i];
    if (length >= 18 && record[0] == SIG_OP && record[1] == SIG_CLSID) ids.push_back(record + 2);
  }
  return ids;
}

// Checks that read on from where their record stopped, and how far it read.
inline uint8_t FuzzCheckStart(uint16_t check) {
  switch (check) {
    case 1168: return 8;  // "<MIFFile"
    case 1416: return 4;  // 00 00 02 00
    case 1535: return 4;  // FF D8 FF and a marker byte
    default: return 0;
  }
}
// control byte of a check input: the start (0..15) in the low four bits,
constexpr uint8_t FUZZ_CHECK_SHORT = 0x40;   // short reads from the test handle
constexpr uint8_t FUZZ_CHECK_MEMORY = 0x80;  // the host layer's memory handle
