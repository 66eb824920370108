// The ZIP module (libzip): the ZIP package refiner.
#include "modules/host.h"
#include "refine/zip_package.h"

namespace {

const UTContainers kTable{
    .abi = kUTContainersAbi,
    .version = ZOVFI_VERSION,
    .refine_zip_package = FIRefineZipPackage,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const UTContainers* zovfi_containers_open(
    const UTContainersHost* from) {
  return UTModuleAccept(from, &kTable);
}
