// The ZIP package refiner: libzip over the input, with the work it does held
// to its bounds whatever the archive claims.
#include <cstddef>
#include <cstdint>

#include "formats/container_ids.h"
#include "fuzz/memory_input.h"
#include "refine/zip_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryInput in(data, size, "input.zip");
  if (in.handle == nullptr) return 0;
  // Inputs of odd length are taken as self-extracting archives, which are
  // also looked for behind a stub.
  const FormatId first = size % 2 == 1 ? fiid::kZipSfx : fiid::kZip;
  const FIRefineInput input{in.handle, first, FIFLAG_EXTENDED, false, nullptr};
  FIZipWork work;
  FIRefineZip(input, &work);
  if (work.bytes_read > kFIZipMaxBytesRead) __builtin_trap();
  if (work.names_scanned > kFIZipMaxNamesScanned) __builtin_trap();
  if (work.bytes_inflated > (kFIZipMaxMemberBytes + 1) * work.members_opened) __builtin_trap();
  return 0;
}
