// What every container module holds beside its own code: the host that
// loaded it, and the host layer's and engine's calls its code makes, which
// go through the host's pointers (modules/host.cpp).
#pragma once

#include "ut/containers_module.h"

// The module's table for a host, or null when the host is of another build
// or a second host with other operations in the same process (it would be
// handed handles it does not own).
const UTContainers* UTModuleAccept(const UTContainersHost* from, const UTContainers* table);

// Hands the module the engine, for what the decompression refiner inflates.
void UTModuleBindIdentify(UTIdentifyFn identify);
