// A record's gate: what its first operation asks, taken out of the bytecode
// when the table is compiled, so that the walk can settle most records without
// interpreting them.
// - byte: the record opens by positioning the reader (rewind, or seek from the
//   start) and testing one byte. The walk makes the same seek and get itself
//   (from the window when it holds that position, else through the handle, as
//   the record would) and passes over a record whose byte is refused or
//   missing, leaving the reader exactly as running the record would.
// - byte after the start: the same for a record that rewinds and then seeks
//   from the start or skips bytes before its test; the window must also hold
//   the start, so that the rewind and any skipped bytes stay within it.
// - class ID, extension: the record opens by comparing the root storage's
//   class ID or the name's extension, which touch no reader; a mismatch
//   passes over the record.
// - check: the record is only a hand-over to a registered check, which the
//   walk calls directly.
// - byte from the end: the record opens by seeking back from the end of the
//   data and testing one byte. Only the walk of a table whose records all
//   seek first looks at it (through the bytes the handle shows, without moving
//   the reader); elsewhere the record runs as written.
// - a byte gate's second test: in a table whose records all seek first, the
//   byte after the gate's, where the record tests it next (a literal, either,
//   not, or a range's next byte). The walk there passes over a record whose
//   second byte, looked at in place, is refused or missing, as the record's
//   own get would fail.
#pragma once

#include <cstddef>
#include <cstdint>

#include "checks/checks.h"

enum FISigGateKind : uint8_t {
  FIGATE_NONE,
  FIGATE_BYTE,
  FIGATE_CLASSID,
  FIGATE_EXT,
  FIGATE_CHECK,
  FIGATE_BYTE_AFTER_START,
  FIGATE_BYTE_FROM_END,
};

// What the walk looks at for every record, kept small so that the walk
// touches little memory.
struct FISigGate {
  // byte gates: where the tested byte lies; from the end: the seek's offset,
  // a negative number as its 32 bits
  uint32_t offset;
  FISigGateKind kind;
  // 1 + the index of the run this record begins, or 0
  uint8_t run;
  // FIGATE_CLASSID: how many class ID gates stand in a row from this one;
  // FIGATE_EXT: how many extension characters are compared
  uint8_t count;
  // byte gates: the byte may be a or b or lie in lo..hi (empty when
  // lo > hi); with invert, it must be none of them
  bool invert;
  uint8_t a, b;
  uint8_t lo, hi;
};

// What a class ID, extension or check gate needs besides.
struct FISigGateDetail {
  uint8_t text[16];  // the class ID, or the extension characters
  uint16_t check_id;
  FICheckFn check;
};

// Two or more consecutive byte gates at one offset form a run: for each value
// of the byte there, which of the run's records admit it, so that one fetch
// settles them all.
struct FISigGateRun {
  uint32_t offset;
  uint16_t first;  // index of the run's first record
  uint8_t length;  // 2 to 64 records
  uint64_t admits[256];  // bit k: record first + k admits the value
};

// In a table whose records all seek first, the byte gates counted from the
// start at one offset other than 0, so that one look at the byte there
// settles them all: at most kSigGroupMaxRecords records, in table order.
inline constexpr size_t kSigGroupMaxRecords = 64;  // one bit each
struct FISigOffsetGroup {
  uint32_t offset;
  uint8_t length;
  uint64_t members;      // bit k for each of the length records
  uint64_t past_end;     // bit k: record k's test is inverted, so nothing there may pass it
  uint16_t records[kSigGroupMaxRecords];  // the table index of record k
  uint64_t admits[256];  // bit k: record k admits the value
};

constexpr bool FIGateAdmits(const FISigGate& g, uint8_t byte) {
  bool listed = byte == g.a || byte == g.b || (g.lo <= byte && byte <= g.hi);
  return listed != g.invert;
}
