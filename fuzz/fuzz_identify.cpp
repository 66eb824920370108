// FIIdHandle on a memory handle of the input. The first three bytes choose
// the name (8-bit or 16-bit, with one of the extensions the table tests), the
// flags, the process-wide option, whether a test handle claims to be a
// compound document with which class ID, and whether it delivers short reads.
// The rest is the file.
//
// Every identification must answer, leave the handle at offset 0 and answer
// the same again; the host layer's memory handle and the test handle must
// agree on the same bytes and name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "tests/fake_handle.h"
#include "ut/handle.h"
#include "zovfi.h"
#include "zovut.h"

namespace {

void Fail() { __builtin_trap(); }

// The test handle opens the views any handle can have (a range, decoded
// contents); streams and storages only a compound document of the host layer.
int32_t OpenViews(IOHandle** result, uint32_t kind, void* spec, uint32_t one) {
  if (kind == IOSUB_RANGE || kind == IOSUB_DECODE) return UTOpenSubObject(result, kind, spec, one);
  *result = nullptr;
  return -1;
}

FormatId Identify(IOHandle* handle, uint32_t flags) {
  FormatId id = 0;
  if (FIIdHandle(handle, flags, &id) != 0 || id == 0) Fail();
  uint32_t pos = 1;
  if (handle->tell(handle, &pos) != 0 || pos != 0) Fail();
  return id;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t control = data[0], extra = data[1], class_byte = data[2];
  data += 3;
  size -= 3;
  const uint32_t flags = control & FUZZ_EXTTEXT;
  const bool wide = control & FUZZ_WIDE;
  const std::string name = std::string("fuzz") + FuzzExtensions[extra % FuzzExtensionCount];

  UTOptionSet* set = nullptr;
  if (control & FUZZ_OPTION) {
    set = UTCreateOptionSet();
    uint32_t value = (control & FUZZ_OPTION_ON) ? 1 : 0;
    UTSetOption(set, FIOPT_IDFLAGS, &value, 4);
    UTSetGlobalOptionSet(set);
  }

  FakeHandle file(std::vector<uint8_t>(data, data + size));
  file.ops.open_sub = OpenViews;
  if (wide)
    file.wide_name = std::u16string(name.begin(), name.end());
  else
    file.name = name;
  if (control & FUZZ_COMPOUND) {
    file.compound = true;
    static const std::vector<const uint8_t*> known = FuzzTableClassIds();
    const size_t pick = class_byte % (known.size() + 2);
    for (int i = 0; i < 16; ++i)
      file.class_id[i] = pick < known.size() ? known[pick][i] : pick == known.size() ? 0 : class_byte;
    file.class_id_fails = (extra & 0x80) != 0;
  }
  if (control & FUZZ_SHORT) file.max_read = 1 + (extra & 0x7F) * 16;  // short reads

  const FormatId id = Identify(file.handle(), flags);
  if (Identify(file.handle(), flags) != id) Fail();  // same bytes, same answer

  // The host layer's memory handle over the same bytes and name. It finds
  // compound documents itself, so it is compared only with a plain test handle.
  if (!wide) {
    IOMemorySpec spec{data, static_cast<uint32_t>(size), name.c_str()};
    IOHandle* memory = nullptr;
    if (IOOpen(&memory, IOSPEC_MEMORY, &spec, 1) != 0 || memory == nullptr) Fail();
    const FormatId via_memory = Identify(memory, flags);
    if (Identify(memory, flags) != via_memory) Fail();
    const bool plain = memory->getinfo(memory, IOINFO_COMPOUND, nullptr) != 0;
    if (plain && !(control & (FUZZ_COMPOUND | FUZZ_SHORT)) && via_memory != id) Fail();
    memory->close(memory);
  }

  if (set) {
    UTSetGlobalOptionSet(nullptr);
    UTDestroyOptionSet(set);
  }
  return 0;
}
