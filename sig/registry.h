// The check registry: the ids a SIG_CHECK may name and their routines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "checks/checks.h"

struct FICheckEntry {
  uint16_t id;
  FICheckFn check;
};

// Sorted by id.
extern const FICheckEntry FICheckRegistry[];
extern const size_t FICheckRegistrySize;

// The routine registered under id, or null.
FICheckFn FIFindCheck(uint16_t id);
