// The tool's escaping of file names on arbitrary bytes. Both outputs must be
// valid UTF-8 without a raw control character, C1 control or bidirectional
// override, and must give back the name's bytes exactly when unescaped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/escape.h"

namespace {

void Fail() { __builtin_trap(); }

unsigned HexValue(std::string_view s, size_t at, size_t digits) {
  if (at + digits > s.size()) Fail();
  unsigned v = 0;
  for (size_t k = 0; k < digits; ++k) {
    char c = s[at + k];
    unsigned d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 99;
    if (d == 99) Fail();
    v = v * 16 + d;
  }
  return v;
}

void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Every character is valid UTF-8 and none is one a terminal acts on.
void CheckShown(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t n = Utf8Length(s, i);
    if (n == 0) Fail();
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) Fail();
    if (n == 2 && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) Fail();  // C1
    if (n == 3 && c == 0xE2) {
      unsigned cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      if ((cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069)) Fail();
    }
    i += n;
  }
}

std::string UnescapePlain(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i >= s.size()) Fail();
    switch (s[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'x': out += static_cast<char>(HexValue(s, i + 1, 2)); i += 2; break;
      default: Fail();
    }
  }
  return out;
}

std::string UnescapeJson(std::string_view s) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') Fail();
  s = s.substr(1, s.size() - 2);
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') Fail();
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i >= s.size()) Fail();
    switch (s[i]) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'u': {
        unsigned cp = HexValue(s, i + 1, 4);
        i += 4;
        if (cp >= 0xDC80 && cp <= 0xDCFF) out += static_cast<char>(cp & 0xFF);  // a lone byte
        else AppendUtf8(out, cp);
        break;
      }
      default: Fail();
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const std::string plain = EscapePlain(name);
  CheckShown(plain);
  if (UnescapePlain(plain) != name) Fail();
  const std::string json = JsonString(name);
  CheckShown(json);
  if (UnescapeJson(json) != name) Fail();
  return 0;
}
