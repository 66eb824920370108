// The JSON prefix scanner, over the input as a whole file and as a prefix.
#include <cstddef>
#include <cstdint>

#include "refine/json_prefix.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FIJsonVerdict whole = FIScanJson({data, size}, true);
  const FIJsonVerdict prefix = FIScanJson({data, size}, false);
  // What is valid as a whole file is valid as a prefix.
  if (whole != FIJsonVerdict::kInvalid && prefix == FIJsonVerdict::kInvalid) __builtin_trap();
  return 0;
}
