// The signature bytecode's operations, written once: each is 0xFF, its code
// and its operands. The interpreter bounds its reads by these lengths, the
// notation assembler writes the words and the disassembler reads them back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

struct FISigOpInfo {
  uint8_t code;
  std::string_view word;  // the notation's word, "" for those without one
  uint8_t operands;       // operand bytes after FF and the code (SIG_EXT: before its characters)
};

inline constexpr FISigOpInfo FISigOps[] = {
    {SIG_SEEK, "seek", 4},          {SIG_NOTBYTE, "not", 1},
    {SIG_BYTERANGE, "range", 3},    {SIG_WORDOUTSIDE, "wordoutside", 5},
    {SIG_SKIP, "skip", 1},          {SIG_RESULT, "", 2},
    {SIG_REWIND, "rewind", 0},      {SIG_CHECK, "check", 2},
    {SIG_EITHER, "either", 2},      {SIG_EXT, "ext", 1},
    {SIG_SEEKEND, "seekend", 4},    {SIG_CLSID, "clsid", 16},
    {SIG_END, "", 0},               {SIG_TABLEEND, "", 0},
    {SIG_LITFF, "", 0},
};

// Bytes of an operation with its code and fixed operands: 2 for codes that
// take none or are not assigned.
constexpr size_t FISigOpSize(uint8_t code) {
  for (const FISigOpInfo& op : FISigOps)
    if (op.code == code) return 2u + op.operands;
  return 2;
}

// The notation's word of an operation.
constexpr std::string_view FISigOpWord(uint8_t code) {
  for (const FISigOpInfo& op : FISigOps)
    if (op.code == code) return op.word;
  return {};
}

template <uint8_t Code>
inline constexpr size_t kSigOpSize = FISigOpSize(Code);
