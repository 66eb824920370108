// Each check routine directly on a reader over the input, so that checks late
// in the table are reached without the records before them claiming the
// input. The first byte chooses the check; the second where the reader stands
// when the check starts (the checks that read on find it where their record
// leaves it), whether the handle is the host layer's memory handle (which
// opens compound documents, for the stream probes) or a test handle, and
// whether the test handle delivers short reads.
//
// A check must answer the same twice over the same bytes, and leave the
// reader usable.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "fuzz/fuzz_inputs.h"
#include "sig/registry.h"
#include "tests/fake_handle.h"
#include "zovut.h"

namespace {

void Fail() { __builtin_trap(); }

FormatId RunOnce(FICheckFn check, IOHandle* handle, uint8_t start, const uint8_t* data,
                 size_t size) {
  FIReader* reader = FIReaderCreate(handle);
  if (reader == nullptr) Fail();
  // As a record leaves it: rewound, then start bytes compared.
  FIReaderSeek(reader, 0, FI_SEEK_SET);
  for (uint8_t i = 0; i < start; ++i) FIGetByte(reader);
  const FormatId id = check(reader);
  // The reader must still be usable: a rewind and the first byte.
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) Fail();
  const int16_t first = FIGetByte(reader);
  if (first != (size > 0 ? data[0] : -1)) Fail();
  if (FIReaderDestroy(reader) != handle) Fail();
  return id;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The built-in checks, then the extended table's.
  constexpr size_t kChecks = FICheckRegistrySize + std::size(FIExtendedCheckRegistry);
  const size_t pick = data[0] % kChecks;
  const FICheckFn check = pick < FICheckRegistrySize ? FICheckRegistry[pick].check
                                                     : FIExtendedCheckRegistry[pick - FICheckRegistrySize].check;
  const uint8_t control = data[1];
  const uint8_t start = control % 16;
  data += 2;
  size -= 2;

  if (control & FUZZ_CHECK_MEMORY) {
    IOMemorySpec spec{data, static_cast<uint32_t>(size), "fuzz"};
    IOHandle* memory = nullptr;
    if (IOOpen(&memory, IOSPEC_MEMORY, &spec, 1) != 0 || memory == nullptr) Fail();
    const FormatId id = RunOnce(check, memory, start, data, size);
    if (RunOnce(check, memory, start, data, size) != id) Fail();
    memory->close(memory);
    return 0;
  }

  FakeHandle file(std::vector<uint8_t>(data, data + size));
  if (control & FUZZ_CHECK_SHORT) file.max_read = 1 + ((control >> 4) & 3) * 333;
  const FormatId id = RunOnce(check, file.handle(), start, data, size);
  if (RunOnce(check, file.handle(), start, data, size) != id) Fail();
  return 0;
}
