// The host side of every container module (modules/host.h): its entry; and
// what its code calls in the host layer and the engine (IOOpen,
// zovfi_identify_handle, the sub-object operation), defined here as calls
// through the pointers the host hands over, so that the module holds no
// second host layer or engine of its own.
#include "modules/host.h"

#include <atomic>
#include <cstring>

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

}  // namespace

void UTModuleBindIdentify(UTIdentifyFn fn) { identify.store(fn); }

// The module's one exported symbol: its table, or null for a host of
// another build, or a second host with other operations in the same process
// (it would be handed handles it does not own).
extern "C" __attribute__((visibility("default"))) const UTContainers* zovfi_containers_open(
    const UTContainersHost* from) {
  if (from == nullptr || from->abi != kUTContainersAbi || from->version == nullptr ||
      std::strcmp(from->version, ZOVFI_VERSION) != 0)
    return nullptr;
  const UTContainersHost* first = Host(from);
  if (first->open_sub != from->open_sub || first->io_open != from->io_open) return nullptr;
  return &kUTModuleTable;
}

IOOpenSubFn UTSubObjectOp() { return Host()->open_sub; }

extern "C" int32_t IOOpen(IOHandle** result, uint32_t kind, const void* spec, uint32_t flags) {
  return Host()->io_open(result, kind, spec, flags);
}

extern "C" int zovfi_identify_handle(IOHandle* handle, unsigned flags, zovfi_result* out) {
  const UTIdentifyFn fn = identify.load();
  return fn != nullptr ? fn(handle, flags, out) : -1;
}
