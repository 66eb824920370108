// The catalogue's lookups by MIME type and by label on arbitrary text. A type
// that finds an entry finds the same entry again by that entry's own type
// (aliases, case and parameters aside), and a label finds only its own entry.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "zovut_formats.h"

namespace {

void Fail() { __builtin_trap(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // cut at the first NUL
  const UTFormatInfo* by_mime = UTFindFormatByMime(text.c_str());
  if (by_mime != nullptr && UTFindFormatByMime(by_mime->mime) != by_mime) Fail();
  const UTFormatInfo* by_label = UTFindFormatByLabel(text.c_str());
  if (by_label != nullptr && std::strcmp(by_label->label, text.c_str()) != 0) Fail();
  return 0;
}
