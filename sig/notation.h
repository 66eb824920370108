// Signature records written as text and assembled into bytecode at compile
// time.
//
// A record is its operations separated by " · ", then "⇒ " and its answer:
//   "..."                 literal bytes: printable characters stand for
//                         themselves, \xNN (upper-case hex) for one byte; a
//                         0xFF is stored as FF FF. Pieces joined by " + "
//                         form one run.
//   rewind                FF 0A
//   seek N, seekend N     FF 01 / FF 0F, N as signed 32-bit LE
//   skip N                FF 06 N
//   not 0xBB              FF 03 BB
//   range N 0xLL..0xHH    FF 04 N LL HH
//   wordoutside N 0xLLLL..0xHHHH
//                         FF 05 N, then both bounds as unsigned 16-bit LE
//   either 0xAA 0xBB      FF 0D AA BB
//   ext "ABC"             FF 0E 03 and the three characters
//   clsid {AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}
//                         FF 10, A as 32-bit LE, B and C as 16-bit LE, then
//                         the bytes DD DD EE EE EE EE EE EE as written
//   FF 0C 00              a hand-over to id 0xFF00, which has no check: the
//                         run goes on at the following FF (a three-byte no-op)
//   ⇒ N                   FF 08 N (16-bit LE), then the end marker FF E0
//   ⇒ check N             FF 0C N (16-bit LE), then FF E0
// Numbers are decimal. Besides the grammar, a record must keep the table's
// layout: no FF E0 or FF E1 pair before its end marker, at most one ext, and
// a non-zero answer. A malformed record throws FISigNotationError, which in a
// constant expression fails the build.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sig/opcodes.h"

// The separators are matched as UTF-8; the build must keep them so.
static_assert(std::string_view("·") == "\xC2\xB7" && std::string_view("⇒") == "\xE2\x87\x92",
              "record notation needs a UTF-8 execution character set");

struct FISigSource {
  uint16_t number;        // 1-based position in the table
  std::string_view text;  // the record in notation
};

// A record's stable key: its table's name and its number, "builtin:195".
struct FISigKey {
  char text[24];
};

constexpr void FISigFormatKey(FISigKey& key, std::string_view table, uint32_t number) {
  size_t n = 0;
  for (char c : table)
    if (n + 12 < sizeof key.text) key.text[n++] = c;
  key.text[n++] = ':';
  char digits[10];
  size_t d = 0;
  do {
    digits[d++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (d > 0) key.text[n++] = digits[--d];
  key.text[n] = 0;
}

struct FISigNotationError {
  const char* reason;
  size_t offset;  // into the record's text
};

// Assembly state of one record. out is null while only measuring.
struct FISigAssembly {
  const char* text;
  size_t length;
  size_t pos = 0;
  uint8_t* out = nullptr;
  size_t capacity = 0;
  size_t size = 0;
  bool after_ff = false;  // the last byte emitted was 0xFF
  int extensions = 0;
};

// Not constexpr: reaching it during constant evaluation is what fails the
// build, and the diagnostic names the reason.
[[noreturn]] inline void FISigFail(const FISigAssembly& a, const char* reason) {
  throw FISigNotationError{reason, a.pos};
}

constexpr void FISigEmit(FISigAssembly& a, uint8_t byte) {
  if (a.after_ff && (byte == 0xE0 || byte == 0xE1)) FISigFail(a, "FF E0 or FF E1 inside a record");
  if (a.out != nullptr) {
    if (a.size >= a.capacity) FISigFail(a, "record does not fit");
    a.out[a.size] = byte;
  }
  ++a.size;
  a.after_ff = byte == 0xFF;
}

constexpr void FISigEmit16(FISigAssembly& a, uint32_t v) {
  FISigEmit(a, static_cast<uint8_t>(v & 0xFF));
  FISigEmit(a, static_cast<uint8_t>(v >> 8));
}

constexpr void FISigEmit32(FISigAssembly& a, uint32_t v) {
  FISigEmit16(a, v & 0xFFFF);
  FISigEmit16(a, v >> 16);
}

constexpr bool FISigAtEnd(const FISigAssembly& a) { return a.pos >= a.length; }

constexpr char FISigPeek(const FISigAssembly& a) { return a.pos < a.length ? a.text[a.pos] : '\0'; }

// Consumes token (NUL-terminated) if the text goes on with it.
constexpr bool FISigTake(FISigAssembly& a, const char* token) {
  size_t i = 0;
  for (; token[i] != '\0'; ++i)
    if (a.pos + i >= a.length || a.text[a.pos + i] != token[i]) return false;
  a.pos += i;
  return true;
}

// Consumes the notation's word of an operation, and the space after it
// where operands follow.
constexpr bool FISigTakeWord(FISigAssembly& a, uint8_t code, bool operands) {
  const std::string_view word = FISigOpWord(code);
  if (a.length - a.pos < word.size() + (operands ? 1 : 0)) return false;
  if (std::string_view(a.text + a.pos, word.size()) != word) return false;
  if (operands && a.text[a.pos + word.size()] != ' ') return false;
  a.pos += word.size() + (operands ? 1 : 0);
  return true;
}

constexpr void FISigExpect(FISigAssembly& a, const char* token) {
  if (!FISigTake(a, token)) FISigFail(a, "unexpected text");
}

// An unsigned decimal number of at most max.
constexpr uint32_t FISigDecimal(FISigAssembly& a, uint32_t max) {
  if (FISigPeek(a) < '0' || FISigPeek(a) > '9') FISigFail(a, "number expected");
  uint64_t v = 0;
  while (FISigPeek(a) >= '0' && FISigPeek(a) <= '9') {
    v = v * 10 + static_cast<uint64_t>(a.text[a.pos++] - '0');
    if (v > max) FISigFail(a, "number out of range");
  }
  return static_cast<uint32_t>(v);
}

// A signed 32-bit decimal number, as its two's-complement bits.
constexpr uint32_t FISigSigned(FISigAssembly& a) {
  bool negative = FISigTake(a, "-");
  uint32_t magnitude = FISigDecimal(a, negative ? 0x80000000u : 0x7FFFFFFFu);
  return negative ? 0u - magnitude : magnitude;
}

// digits upper-case hexadecimal digits.
constexpr uint32_t FISigHex(FISigAssembly& a, int digits) {
  uint32_t v = 0;
  for (int i = 0; i < digits; ++i) {
    char c = FISigPeek(a);
    uint32_t d = 0;
    if (c >= '0' && c <= '9')
      d = static_cast<uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'F')
      d = static_cast<uint32_t>(c - 'A' + 10);
    else
      FISigFail(a, "upper-case hexadecimal digit expected");
    v = v * 16 + d;
    ++a.pos;
  }
  return v;
}

// 0x and digits hexadecimal digits.
constexpr uint32_t FISigHexNumber(FISigAssembly& a, int digits) {
  FISigExpect(a, "0x");
  return FISigHex(a, digits);
}

// One quoted piece. In a literal run 0xFF becomes FF FF; in an extension the
// characters are stored as they are. Answers the count of characters.
constexpr int FISigQuoted(FISigAssembly& a, bool literal) {
  FISigExpect(a, "\"");
  int count = 0;
  for (;;) {
    if (FISigAtEnd(a)) FISigFail(a, "unterminated quote");
    uint8_t c = static_cast<uint8_t>(a.text[a.pos]);
    if (c == '"') {
      ++a.pos;
      return count;
    }
    if (c == '\\') {
      ++a.pos;
      FISigExpect(a, "x");
      c = static_cast<uint8_t>(FISigHex(a, 2));
    } else if (c < 0x20 || c > 0x7E) {
      FISigFail(a, "character to be written as \\xNN");
    } else {
      ++a.pos;
    }
    if (literal && c == 0xFF) FISigEmit(a, 0xFF);
    FISigEmit(a, c);
    ++count;
  }
}

constexpr void FISigOp(FISigAssembly& a, uint8_t code) {
  FISigEmit(a, SIG_OP);
  FISigEmit(a, code);
}

constexpr void FISigClassId(FISigAssembly& a) {
  FISigOp(a, SIG_CLSID);
  FISigEmit32(a, FISigHex(a, 8));
  FISigExpect(a, "-");
  FISigEmit16(a, FISigHex(a, 4));
  FISigExpect(a, "-");
  FISigEmit16(a, FISigHex(a, 4));
  FISigExpect(a, "-");
  for (int i = 0; i < 2; ++i) FISigEmit(a, static_cast<uint8_t>(FISigHex(a, 2)));
  FISigExpect(a, "-");
  for (int i = 0; i < 6; ++i) FISigEmit(a, static_cast<uint8_t>(FISigHex(a, 2)));
  FISigExpect(a, "}");
}

constexpr void FISigOperation(FISigAssembly& a) {
  // Dispatch on the first character keeps constant evaluation cheap.
  switch (FISigPeek(a)) {
    case '"':
      do FISigQuoted(a, true);
      while (FISigTake(a, " + "));
      return;
    case 'r':
      if (FISigTakeWord(a, SIG_REWIND, false)) {
        FISigOp(a, SIG_REWIND);
        return;
      }
      if (FISigTakeWord(a, SIG_BYTERANGE, true)) {
        FISigOp(a, SIG_BYTERANGE);
        FISigEmit(a, static_cast<uint8_t>(FISigDecimal(a, 255)));
        FISigExpect(a, " ");
        FISigEmit(a, static_cast<uint8_t>(FISigHexNumber(a, 2)));
        FISigExpect(a, "..");
        FISigEmit(a, static_cast<uint8_t>(FISigHexNumber(a, 2)));
        return;
      }
      break;
    case 's':
      if (FISigTakeWord(a, SIG_SEEKEND, true)) {
        FISigOp(a, SIG_SEEKEND);
        FISigEmit32(a, FISigSigned(a));
        return;
      }
      if (FISigTakeWord(a, SIG_SEEK, true)) {
        FISigOp(a, SIG_SEEK);
        FISigEmit32(a, FISigSigned(a));
        return;
      }
      if (FISigTakeWord(a, SIG_SKIP, true)) {
        FISigOp(a, SIG_SKIP);
        FISigEmit(a, static_cast<uint8_t>(FISigDecimal(a, 255)));
        return;
      }
      break;
    case 'n':
      if (FISigTakeWord(a, SIG_NOTBYTE, true)) {
        FISigOp(a, SIG_NOTBYTE);
        FISigEmit(a, static_cast<uint8_t>(FISigHexNumber(a, 2)));
        return;
      }
      break;
    case 'w':
      if (FISigTakeWord(a, SIG_WORDOUTSIDE, true)) {
        FISigOp(a, SIG_WORDOUTSIDE);
        FISigEmit(a, static_cast<uint8_t>(FISigDecimal(a, 255)));
        FISigExpect(a, " ");
        FISigEmit16(a, FISigHexNumber(a, 4));
        FISigExpect(a, "..");
        FISigEmit16(a, FISigHexNumber(a, 4));
        return;
      }
      break;
    case 'e':
      if (FISigTakeWord(a, SIG_EITHER, true)) {
        FISigOp(a, SIG_EITHER);
        FISigEmit(a, static_cast<uint8_t>(FISigHexNumber(a, 2)));
        FISigExpect(a, " ");
        FISigEmit(a, static_cast<uint8_t>(FISigHexNumber(a, 2)));
        return;
      }
      if (FISigTakeWord(a, SIG_EXT, true)) {
        if (++a.extensions > 1) FISigFail(a, "more than one ext");
        FISigOp(a, SIG_EXT);
        FISigEmit(a, 3);
        if (FISigQuoted(a, false) != 3) FISigFail(a, "ext takes three characters");
        return;
      }
      break;
    case 'c':
      if (FISigTakeWord(a, SIG_CLSID, true) && FISigTake(a, "{")) {
        FISigClassId(a);
        return;
      }
      break;
    case 'F':
      if (FISigTake(a, "FF 0C 00")) {
        FISigOp(a, SIG_CHECK);
        FISigEmit(a, 0x00);
        return;
      }
      break;
  }
  FISigFail(a, "unknown operation");
}

// Assembles one record into out (capacity bytes; null to measure only) and
// answers its size, end marker included.
constexpr size_t FISigAssembleRecord(std::string_view text, uint8_t* out = nullptr,
                                     size_t capacity = 0) {
  FISigAssembly a{text.data(), text.size()};
  a.out = out;
  a.capacity = capacity;
  if (!FISigTake(a, "⇒ ")) {
    FISigOperation(a);
    while (FISigTake(a, " · ")) FISigOperation(a);
    FISigExpect(a, " ⇒ ");
  }
  bool check = FISigTakeWord(a, SIG_CHECK, true);
  uint32_t id = FISigDecimal(a, 0xFFFF);
  if (id == 0) FISigFail(a, "answer 0 is no match");
  if (!FISigAtEnd(a)) FISigFail(a, "text after the answer");
  FISigOp(a, check ? SIG_CHECK : SIG_RESULT);
  FISigEmit16(a, id);
  FISigEmit(a, SIG_OP);
  a.after_ff = false;  // the end marker is the one pair allowed
  FISigEmit(a, SIG_END);
  return a.size;
}

// Size of the assembled table: every record and the table's end marker. The
// records must be numbered 1, 2, 3, ... in order.
template <size_t N>
consteval size_t FISigAssembledSize(const FISigSource (&records)[N]) {
  size_t total = 2;
  for (size_t i = 0; i < N; ++i) {
    if (records[i].number != i + 1) throw FISigNotationError{"records out of order", i};
    total += FISigAssembleRecord(records[i].text);
  }
  return total;
}

// The records one after another, then FF E1.
template <size_t Size, size_t N>
consteval std::array<uint8_t, Size> FISigAssembleTable(const FISigSource (&records)[N]) {
  std::array<uint8_t, Size> table{};
  size_t at = 0;
  for (size_t i = 0; i < N; ++i)
    at += FISigAssembleRecord(records[i].text, table.data() + at, Size - at);
  if (Size - at != 2) throw FISigNotationError{"table size", at};
  table[at] = SIG_OP;
  table[at + 1] = SIG_TABLEEND;
  return table;
}
