// String resources. The name of format ID n is string 0x10000 + n, taken from
// the format table; no other number names a string. The buffer always ends up
// holding a NUL-terminated string when it has room for one: the name, cut to
// fit, or an empty string when there is no such string.
#include <cstring>

#include "zovut.h"
#include "zovut_formats.h"

namespace {

constexpr uint32_t kFormatNameBase = 0x10000;

const char* FindString(uint32_t number) {
  if (number < kFormatNameBase || number - kFormatNameBase > 0xFFFF) return nullptr;
  const UTFormatInfo* f = UTFindFormat(static_cast<uint16_t>(number - kFormatNameBase));
  return f != nullptr ? f->name : nullptr;
}

}  // namespace

extern "C" int32_t UTGetString(uint32_t number, char* buffer, uint32_t size, uint32_t) {
  const char* text = FindString(number);
  if (buffer != nullptr && size > 0) {
    uint32_t length = 0;
    if (text != nullptr) {
      while (length < size - 1 && text[length] != 0) ++length;
      std::memcpy(buffer, text, length);
    }
    buffer[length] = 0;
  }
  return text != nullptr ? 0 : -1;
}
