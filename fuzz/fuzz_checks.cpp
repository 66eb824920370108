// Each check routine directly on a reader over the input, so that checks late
// in the table are reached without earlier records claiming the input. The
// first byte chooses the check; the reader is left where a record would leave
// it for the checks that read on.
#include <cstddef>
#include <cstdint>

#include "sig/registry.h"
#include "tests/fake_handle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const FICheckEntry& entry = FICheckRegistry[data[0] % FICheckRegistrySize];
  const uint8_t start = data[1] % 16;
  FakeHandle file(std::vector<uint8_t>(data + 2, data + size));
  FIReader* reader = FIReaderCreate(file.handle());
  if (reader == nullptr) return 0;
  FIReaderSeek(reader, start, 0);
  entry.check(reader);
  // The reader must still be usable.
  FIReaderSeek(reader, 0, 0);
  int16_t first = FIGetByte(reader);
  if (size > 2 && first != data[2]) __builtin_trap();
  FIReaderDestroy(reader);
  return 0;
}
