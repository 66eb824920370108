// Views of any parent handle: a byte range of it, and its decoded contents.
// Both read the parent through its own operations, positioning it before every
// read, and neither owns it: the parent must stay open while the view is open.
#pragma once

#include "ut/handle.h"

// A range of the parent from spec->start up to spec->end (empty when the end
// lies before the start). Null when the parent cannot be read.
IOHandle* UTRangeOpen(const IORangeSpec* spec);

// The parent's contents decoded by spec->method, decoded as they are read;
// a read that meets data that cannot be decoded fails. Null for an unknown
// method or a parent that cannot be read.
IOHandle* UTDecodeOpen(const IODecodeSpec* spec);
