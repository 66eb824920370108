// The decompression module (zlib, libbz2, liblzma, libzstd, liblz4,
// libarchive): the refiner that identifies what compressed data holds,
// through the engine the host hands over.
#include "modules/host.h"
#include "refine/decompress.h"

extern const UTContainers kUTModuleTable{
    .abi = kUTContainersAbi,
    .version = ZOVFI_VERSION,
    .bind_identify = UTModuleBindIdentify,
    .refine_decompress = FIRefineDecompress,
};
