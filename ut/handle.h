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
// The operation a new handle stores in its open_sub slot: UTOpenSubObject, or
// in the containers module the host layer's that loaded it.
IOOpenSubFn UTSubObjectOp();

// The position a seek of one of our handles asks for: origin 0 from the
// start, 1 from position, 2 from end. -1 for another origin or a target
// outside 0..0xFFFFFFFF.
inline int64_t UTSeekTarget(int32_t origin, int32_t offset, uint32_t position, uint64_t end) {
  if (origin < 0 || origin > 2) return -1;
  const int64_t from = origin == 1 ? position : origin == 2 ? static_cast<int64_t>(end) : 0;
  const int64_t to = from + offset;
  return (to < 0 || to > static_cast<int64_t>(UINT32_MAX)) ? -1 : to;
}

inline UTHandle* UTOwnHandle(IOHandle* h) {
  return (h != nullptr && h->open_sub == UTOpenSubObject) ? reinterpret_cast<UTHandle*>(h) : nullptr;
}
