// The compound-document module (libgsf): ut/compound.cpp's functions.
#include "modules/host.h"
#include "ut/compound.h"

namespace {

const UTContainers kTable{
    .abi = kUTContainersAbi,
    .version = ZOVFI_VERSION,
    .compound_open = UTCompoundOpen,
    .compound_open_memory = UTCompoundOpenMemory,
    .compound_close = UTCompoundClose,
    .compound_class_id = UTCompoundClassId,
    .compound_open_child = UTCompoundOpenChild,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const UTContainers* zovfi_containers_open(
    const UTContainersHost* from) {
  return UTModuleAccept(from, &kTable);
}
