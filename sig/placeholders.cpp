// Checks that are not written yet: each answers 0 (no match) until its
// routine lands and its line here is deleted.
#include "checks/checks.h"

#define FI_PLACEHOLDER(name) \
  FormatId name(FIReader*) { return 0; }

