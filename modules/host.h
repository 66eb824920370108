// What every container module holds beside its own code and its table
// (modules/*_entry.cpp): the entry that hands the table to the host, and the
// host layer's and engine's calls its code makes, which go through the
// host's pointers (modules/host.cpp).
#pragma once

#include "ut/containers_module.h"

// The module's table, defined by its entry (modules/*_entry.cpp), which
// zovfi_containers_open hands to a host of this build.
extern const UTContainers kUTModuleTable;

// Hands the module the engine, for what the decompression refiner inflates.
void UTModuleBindIdentify(UTIdentifyFn identify);
