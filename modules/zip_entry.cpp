// The ZIP module (libzip): the ZIP package refiner.
#include "modules/host.h"
#include "refine/zip_package.h"

extern const UTContainers kUTModuleTable{
    .abi = kUTContainersAbi,
    .version = ZOVFI_VERSION,
    .refine_zip_package = FIRefineZipPackage,
};
