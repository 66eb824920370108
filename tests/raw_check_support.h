// The raw-block check helpers are the shared ones of check_walk.h; this header
// keeps their older namespace for the tests that still name it.
#pragma once

#include "check_walk.h"

namespace rawcheck {

using ::B;
using ::Bytes;
using ::Cat;
using ::ExpectCheck;
using ::Fill;
using ::RunCheck;
using ::RunCheckOn;
using ::T;
using ::Walk;

using CheckCase = ::ByteCase;

}  // namespace rawcheck
