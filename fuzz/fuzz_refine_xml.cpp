// The XML vocabulary refiner: libxml2's reader over the input as it is, and
// through the refiner's bounded prefix, read from the handle as the reader
// asks; within the prefix the two agree.
#include <cstddef>
#include <cstdint>

#include "formats/container_ids.h"
#include "fuzz/memory_input.h"
#include "refine/xml_vocabulary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FormatId of_bytes = FIXmlVocabularyOf({data, size});
  MemoryInput in(data, size);
  if (in.handle == nullptr) return 0;
  const FIRefineInput input{in.handle, fiid::kXml, FIFLAG_EXTENDED, false, nullptr};
  const FIRefined refined = FIRefineXmlVocabulary(input);
  if (refined.id != 0 && (refined.id < 3200 || refined.id >= 3300)) __builtin_trap();
  if (size <= kFIXmlPrefixBytes && refined.id != of_bytes) __builtin_trap();
  return 0;
}
