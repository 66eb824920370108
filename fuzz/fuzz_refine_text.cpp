// Kinds of text, PostScript kinds and text encodings, over the input as a
// whole file and as the prefix of a longer one.
#include <cstddef>
#include <cstdint>

#include "formats/container_ids.h"
#include "fuzz/memory_input.h"
#include "refine/text_encoding.h"
#include "refine/text_kind.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool whole : {true, false}) {
    FITextKindOf({data, size}, whole);
    FIEncodingOf({data, size}, whole);
  }
  FIIsWideText({data, size});
  MemoryInput in(data, size);
  if (in.handle == nullptr) return 0;
  for (FormatId first : {FormatId{FIID_TEXT}, FormatId{FIID_UNKNOWN}, fiid::kPostScript}) {
    const FIRefineInput input{in.handle, first, FIFLAG_EXTENDED, false, nullptr};
    if (first == FIID_TEXT) FIRefineTextKind(input);
    if (first == FIID_UNKNOWN) FIRefineUnicodeText(input);
    if (first == fiid::kPostScript) FIRefinePostScript(input);
  }
  FITextEncoding(in.handle);
  return 0;
}
