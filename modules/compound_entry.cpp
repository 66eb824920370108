// The compound-document module (libgsf): ut/compound.cpp's functions.
#include "modules/host.h"
#include "ut/compound.h"

extern const UTContainers kUTModuleTable{
    .abi = kUTContainersAbi,
    .version = ZOVFI_VERSION,
    .compound_open = UTCompoundOpen,
    .compound_open_memory = UTCompoundOpenMemory,
    .compound_close = UTCompoundClose,
    .compound_class_id = UTCompoundClassId,
    .compound_open_child = UTCompoundOpenChild,
};
