#include "cli/escape.h"

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Length of the valid UTF-8 sequence at s[i] (0 when none), and its code point.
size_t Decode(std::string_view s, size_t i, unsigned& cp) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n;
  cp = c;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
  else return 0;
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  return n;
}

// Characters that change how a terminal shows what follows them.
bool IsControl(unsigned cp) {
  return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

// Printable ASCII other than quote (JSON only) and backslash: the bytes both
// outputs copy as they are, which most paths and names are made of.
template <bool kJson>
bool StandsForItself(char c) {
  return c >= 0x20 && c < 0x7F && c != '\\' && (!kJson || c != '"');
}

// Appends the prefix and then value's low `digits` hex digits.
void Hex(std::string& out, const char* prefix, unsigned value, int digits) {
  out += prefix;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHexDigits[(value >> shift) & 0xF];
}

// Appends the longest run from s[i] on that stands for itself; answers where it ends.
template <bool kJson>
size_t CopyRun(std::string& out, std::string_view s, size_t i) {
  size_t end = i;
  while (end < s.size() && StandsForItself<kJson>(s[end])) ++end;
  out.append(s.data() + i, end - i);
  return end;
}

// Appends the escape or the character at s[i] (which does not stand for
// itself); answers the index after it.
size_t PlainOne(std::string& out, std::string_view s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  unsigned cp;
  const size_t n = Decode(s, i, cp);
  if (c == '\\') out += "\\\\";
  else if (c == '\n') out += "\\n";
  else if (c == '\t') out += "\\t";
  else if (c == '\r') out += "\\r";
  else if (n == 0) Hex(out, "\\x", c, 2);
  else if (IsControl(cp)) {
    for (size_t k = 0; k < n; ++k) Hex(out, "\\x", static_cast<unsigned char>(s[i + k]), 2);
    return i + n;
  } else {
    out.append(s.data() + i, n);
    return i + n;
  }
  return i + 1;
}

size_t JsonOne(std::string& out, std::string_view s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  unsigned cp;
  const size_t n = Decode(s, i, cp);
  if (c == '"') out += "\\\"";
  else if (c == '\\') out += "\\\\";
  else if (c == '\n') out += "\\n";
  else if (c == '\t') out += "\\t";
  else if (c == '\r') out += "\\r";
  else if (n == 0) Hex(out, "\\udc", c, 2);
  else if (IsControl(cp)) {
    Hex(out, "\\u", cp, 4);
    return i + n;
  } else {
    out.append(s.data() + i, n);
    return i + n;
  }
  return i + 1;
}

}  // namespace

size_t Utf8Length(std::string_view s, size_t i) {
  unsigned cp;
  return Decode(s, i, cp);
}

void AppendPlain(std::string& out, std::string_view s) {
  for (size_t i = CopyRun<false>(out, s, 0); i < s.size(); i = CopyRun<false>(out, s, i))
    i = PlainOne(out, s, i);
}

std::string EscapePlain(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  AppendPlain(out, s);
  return out;
}

void AppendJson(std::string& out, std::string_view s) {
  out += '"';
  for (size_t i = CopyRun<true>(out, s, 0); i < s.size(); i = CopyRun<true>(out, s, i))
    i = JsonOne(out, s, i);
  out += '"';
}

std::string JsonString(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  AppendJson(out, s);
  return out;
}
