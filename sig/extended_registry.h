// The checks of the extended table: entries as in the built-in registry
// (sig/registry.h), sorted by id, ids from 2000..2999.
#pragma once

// Not empty, so that the array has a type; id 0 is never named by a record.
inline constexpr FICheckEntry FIExtendedCheckRegistry[] = {
    {0, nullptr, {}},
};
