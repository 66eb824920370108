#include "sig/disassemble.h"

#include "sig/interpreter.h"

namespace {

struct Text {
  char* out;
  size_t capacity;
  size_t length = 0;

  void Put(char c) {
    if (length + 1 < capacity) out[length] = c;
    ++length;
  }
  void Put(const char* s) {
    while (*s) Put(*s++);
  }
  void Put(std::string_view s) {
    for (char c : s) Put(c);
  }
  // An operation's word and the space before its operands.
  void Word(uint8_t code) {
    Put(FISigOpWord(code));
    Put(' ');
  }
  void Hex(uint32_t v, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) Put(kDigits[(v >> shift) & 0xF]);
  }
  void Decimal(int64_t v) {
    if (v < 0) {
      Put('-');
      v = -v;
    }
    char digits[24];
    int n = 0;
    do digits[n++] = static_cast<char>('0' + v % 10);
    while ((v /= 10) != 0);
    while (n > 0) Put(digits[--n]);
  }
  void Bytes(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (i) Put(' ');
      Hex(p[i], 2);
    }
  }
};

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool IsHexDigit(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool Plain(uint8_t c) { return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\'; }

// A quoted run of literal bytes (FF FF for 0xFF) from p; answers where it
// stopped. A piece is split where a hexadecimal digit follows an escape.
size_t Quoted(const uint8_t* record, size_t size, size_t p, Text& t) {
  t.Put('"');
  bool escaped = false;
  while (p < size) {
    uint8_t c = record[p];
    size_t width = 1;
    if (c == SIG_OP) {
      if (p + 1 >= size || record[p + 1] != SIG_LITFF) break;
      width = 2;
    }
    if (Plain(c)) {
      if (escaped && IsHexDigit(c)) t.Put("\" + \"");
      t.Put(static_cast<char>(c));
      escaped = false;
    } else {
      t.Put("\\x");
      t.Hex(c, 2);
      escaped = true;
    }
    p += width;
  }
  t.Put('"');
  return p;
}

// The operation at p (an FF with its code) in notation; answers its length,
// or 0 when it has no notation of its own.
size_t Operation(const uint8_t* op, size_t left, Text& t) {
  const uint8_t* a = op + 2;
  switch (op[1]) {
    case SIG_REWIND:
      t.Put(FISigOpWord(SIG_REWIND));
      return kSigOpSize<SIG_REWIND>;
    case SIG_SEEK:
    case SIG_SEEKEND:
      if (left < kSigOpSize<SIG_SEEK>) return 0;
      t.Word(op[1]);
      t.Decimal(static_cast<int32_t>(U32(a)));
      return kSigOpSize<SIG_SEEK>;
    case SIG_SKIP:
      if (left < kSigOpSize<SIG_SKIP>) return 0;
      t.Word(SIG_SKIP);
      t.Decimal(a[0]);
      return kSigOpSize<SIG_SKIP>;
    case SIG_NOTBYTE:
      if (left < kSigOpSize<SIG_NOTBYTE>) return 0;
      t.Word(SIG_NOTBYTE);
      t.Put("0x");
      t.Hex(a[0], 2);
      return kSigOpSize<SIG_NOTBYTE>;
    case SIG_BYTERANGE:
      if (left < kSigOpSize<SIG_BYTERANGE>) return 0;
      t.Word(SIG_BYTERANGE);
      t.Decimal(a[0]);
      t.Put(" 0x");
      t.Hex(a[1], 2);
      t.Put("..0x");
      t.Hex(a[2], 2);
      return kSigOpSize<SIG_BYTERANGE>;
    case SIG_WORDOUTSIDE:
      if (left < kSigOpSize<SIG_WORDOUTSIDE>) return 0;
      t.Word(SIG_WORDOUTSIDE);
      t.Decimal(a[0]);
      t.Put(" 0x");
      t.Hex(U16(a + 1), 4);
      t.Put("..0x");
      t.Hex(U16(a + 3), 4);
      return kSigOpSize<SIG_WORDOUTSIDE>;
    case SIG_EITHER:
      if (left < kSigOpSize<SIG_EITHER>) return 0;
      t.Word(SIG_EITHER);
      t.Put("0x");
      t.Hex(a[0], 2);
      t.Put(" 0x");
      t.Hex(a[1], 2);
      return kSigOpSize<SIG_EITHER>;
    case SIG_EXT:
      if (left < kSigOpSize<SIG_EXT> + 3 || a[0] != 3) return 0;
      t.Word(SIG_EXT);
      t.Put('"');
      for (int i = 1; i <= 3; ++i) {
        if (Plain(a[i])) {
          t.Put(static_cast<char>(a[i]));
        } else {
          t.Put("\\x");
          t.Hex(a[i], 2);
        }
      }
      t.Put('"');
      return kSigOpSize<SIG_EXT> + 3;
    case SIG_CLSID:
      if (left < kSigOpSize<SIG_CLSID>) return 0;
      t.Word(SIG_CLSID);
      t.Put('{');
      t.Hex(U32(a), 8);
      t.Put('-');
      t.Hex(U16(a + 4), 4);
      t.Put('-');
      t.Hex(U16(a + 6), 4);
      t.Put('-');
      for (int i = 8; i < 16; ++i) {
        if (i == 10) t.Put('-');
        t.Hex(a[i], 2);
      }
      t.Put('}');
      return kSigOpSize<SIG_CLSID>;
    case SIG_CHECK:
      // Not the record's answer (that is handled before): the id's second
      // byte is the next operation's FF.
      if (left < 3) return 0;
      t.Bytes(op, 3);
      return 3;
    default:
      return 0;
  }
}

}  // namespace

size_t FIDisassemble(const uint8_t* record, size_t size, char* out, size_t capacity) {
  Text t{out, capacity};
  bool first = true;
  size_t p = 0;
  while (p < size) {
    const uint8_t* op = record + p;
    size_t left = size - p;
    bool answer = left >= 6 && op[0] == SIG_OP && (op[1] == SIG_RESULT || op[1] == SIG_CHECK) &&
                  op[4] == SIG_OP && op[5] == SIG_END;
    if (answer) {
      t.Put(first ? "\xE2\x87\x92 " : " \xE2\x87\x92 ");
      if (op[1] == SIG_CHECK) t.Word(SIG_CHECK);
      t.Decimal(U16(op + 2));
      break;
    }
    if (!first) t.Put(" \xC2\xB7 ");
    first = false;
    if (op[0] != SIG_OP || (left >= 2 && op[1] == SIG_LITFF)) {
      p = Quoted(record, size, p, t);
      continue;
    }
    size_t n = left >= 2 ? Operation(op, left, t) : 0;
    if (n == 0) {
      n = left >= 2 ? 2 : 1;
      t.Bytes(op, n);
    }
    p += n;
  }
  if (capacity > 0) out[t.length < capacity ? t.length : capacity - 1] = '\0';
  return t.length;
}
