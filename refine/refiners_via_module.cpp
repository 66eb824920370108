// The ZIP, XML and decompression refiners through their modules
// (ut/containers_module.h), for the tool and the shared libraries, which do
// not link libzip, libxml2 or the codec libraries: the first file that needs
// one loads its module. Without the module they name nothing, and the first
// answer stands.
#include <mutex>

#include "refine/decompress.h"
#include "refine/xml_vocabulary.h"
#include "refine/zip_package.h"
#include "ut/containers_module.h"

namespace {

// The decompression module, with the engine handed to it once for what it
// inflates. Null is not kept: a thread that defers gets null while the
// module loads, and the module afterwards.
const UTContainers* Decompression() {
  static std::once_flag bound;
  const UTContainers* loaded = UTContainersModule(UTModulePart::kDecompress);
  if (loaded != nullptr) std::call_once(bound, [loaded] { loaded->bind_identify(zovfi_identify_handle); });
  return loaded;
}

}  // namespace

FIRefined FIRefineZipPackage(const FIRefineInput& input) {
  const UTContainers* module = UTContainersModule(UTModulePart::kZip);
  return module != nullptr ? module->refine_zip_package(input) : FIRefined{};
}

FIRefined FIRefineXmlVocabulary(const FIRefineInput& input) {
  const UTContainers* module = UTContainersModule(UTModulePart::kXml);
  return module != nullptr ? module->refine_xml_vocabulary(input) : FIRefined{};
}

// Compressed files are looked into only when asked; the refiner's own test
// of the flag comes first here too, so that without it no file loads the
// module.
FIRefined FIRefineDecompress(const FIRefineInput& input) {
  if (!(input.flags & FIFLAG_UNCOMPRESS)) return {};
  const UTContainers* module = Decompression();
  return module != nullptr ? module->refine_decompress(input) : FIRefined{};
}

FormatId FIXmlVocabularyOf(std::span<const uint8_t> bytes) {
  const UTContainers* module = UTContainersModule(UTModulePart::kXml);
  return module != nullptr ? module->xml_vocabulary_of(bytes.data(), bytes.size()) : 0;
}
