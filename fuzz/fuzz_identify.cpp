// FIIdHandle on a memory handle of the input. The first bytes choose the name
// (8-bit or 16-bit, with one of a few extensions), the flags, the global
// option and whether the handle claims to be a compound document.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fake_handle.h"
#include "zovfi.h"

namespace {
const char* const kExtensions[] = {"", ".pwp", ".tga", ".com", ".img", ".wbm", ".jsh", ".rbf",
                                   ".PgL", ".txt", "."};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t control = data[0], ext = data[1], clsid_byte = data[2];
  data += 3;
  size -= 3;
  FakeHandle file(std::vector<uint8_t>(data, data + size));
  std::string name = std::string("fuzz") + kExtensions[ext % (sizeof kExtensions / sizeof *kExtensions)];
  if (control & 2)
    file.wide_name = std::u16string(name.begin(), name.end());
  else
    file.name = name;
  if (control & 4) {
    file.compound = true;
    for (int i = 0; i < 16; ++i) file.class_id[i] = (control & 8) ? clsid_byte : 0;
  }
  UTOptionSet* set = nullptr;
  if (control & 16) {
    set = UTCreateOptionSet();
    uint32_t value = (control >> 5) & 1;
    UTSetOption(set, FIOPT_IDFLAGS, &value, 4);
    UTSetGlobalOptionSet(set);
  }
  FormatId id = 0;
  FIIdHandle(file.handle(), control & 1, &id);
  if (id == 0 || file.pos != 0) __builtin_trap();
  FormatId again = 0;
  FIIdHandle(file.handle(), control & 1, &again);
  if (again != id) __builtin_trap();  // same bytes, same answer
  if (set) {
    UTSetGlobalOptionSet(nullptr);
    UTDestroyOptionSet(set);
  }
  return 0;
}
