// The common head of every handle the host layer makes.
#pragma once

#include <cstdint>

#include "zovut.h"

struct UTCompound;  // an open compound document (ut/compound.h)

struct UTHandle {
  IOHandle ops;            // first: an IOHandle* of ours is a UTHandle*
  UTCompound* compound;    // set when this handle is a compound document's root
};

// The open-sub-object operation of every handle the host layer makes; it also
// tells our handles from foreign ones (ops.open_sub == UTOpenSubObject).
extern "C" int32_t UTOpenSubObject(IOHandle** result, uint32_t kind, void* spec, uint32_t one);

inline UTHandle* UTOwnHandle(IOHandle* h) {
  return (h != nullptr && h->open_sub == UTOpenSubObject) ? reinterpret_cast<UTHandle*>(h) : nullptr;
}
