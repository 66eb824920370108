// A record's gate: the byte that a record which opens by positioning the
// reader (rewind, or seek from the start) and then testing one byte needs to
// find there. When the reader's window holds that position, the driver can
// make the same seek and get itself and pass over a record whose byte is
// refused, leaving the reader exactly as running the record would.
#pragma once

#include <cstdint>

struct FISigGate {
  uint32_t offset;  // where the tested byte lies
  bool active;      // the record opens with such a position and test
  bool invert;      // the byte must be none of the values below
  uint8_t a, b;     // two values the byte may be
  uint8_t lo, hi;   // and a range it may lie in (empty when lo > hi)
};

inline bool FIGateAdmits(const FISigGate& g, uint8_t byte) {
  bool listed = byte == g.a || byte == g.b || (g.lo <= byte && byte <= g.hi);
  return listed != g.invert;
}

// The gate of each record, in table order (sig/table.cpp).
extern const FISigGate* const SigRecordGates;
