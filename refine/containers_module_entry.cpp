// The containers module's one exported symbol (ut/containers_module.h): its
// table of the compound-document functions and the ZIP, XML and
// decompression refiners, built from the same sources the static library
// links directly. What that code calls in the host layer and the engine
// (IOOpen, zovfi_identify_handle, the sub-object operation) is defined here
// as calls through the pointers the host hands over, so that the module
// holds no second host layer or engine of its own.
#include <atomic>
#include <cstring>

#include "refine/decompress.h"
#include "refine/xml_vocabulary.h"
#include "refine/zip_package.h"
#include "ut/compound.h"
#include "ut/containers_module.h"
#include "ut/handle.h"

#ifndef ZOVFI_VERSION
#error "ZOVFI_VERSION: the project version, set by the build"
#endif

namespace {

// The host that loaded the module; a second host with other operations in the
// same process is refused rather than handed handles it would not own.
const UTContainersHost* Host(const UTContainersHost* from = nullptr) {
  static const UTContainersHost* const first = from;
  return first;
}

std::atomic<UTIdentifyFn> identify{nullptr};

void BindIdentify(UTIdentifyFn fn) { identify.store(fn); }

FormatId XmlVocabularyOf(const uint8_t* bytes, size_t size) { return FIXmlVocabularyOf({bytes, size}); }

const UTContainers kTable{
    kUTContainersAbi,     ZOVFI_VERSION,         UTCompoundOpen,        UTCompoundOpenMemory,
    UTCompoundClose,      UTCompoundClassId,     UTCompoundOpenChild,   BindIdentify,
    FIRefineZipPackage,   FIRefineXmlVocabulary, FIRefineDecompress,    XmlVocabularyOf,
};

}  // namespace

IOOpenSubFn UTSubObjectOp() { return Host()->open_sub; }

extern "C" int32_t IOOpen(IOHandle** result, uint32_t kind, const void* spec, uint32_t flags) {
  return Host()->io_open(result, kind, spec, flags);
}

extern "C" int zovfi_identify_handle(IOHandle* handle, unsigned flags, zovfi_result* out) {
  const UTIdentifyFn fn = identify.load();
  return fn != nullptr ? fn(handle, flags, out) : -1;
}

extern "C" __attribute__((visibility("default"))) const UTContainers* zovfi_containers_open(
    const UTContainersHost* from) {
  if (from == nullptr || from->abi != kUTContainersAbi || from->version == nullptr ||
      std::strcmp(from->version, ZOVFI_VERSION) != 0)
    return nullptr;
  const UTContainersHost* first = Host(from);
  if (first->open_sub != from->open_sub || first->io_open != from->io_open) return nullptr;
  return &kTable;
}
