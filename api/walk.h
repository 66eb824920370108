// The walk over the signature table: the records in order until one
// answers, or with a candidate callback all of them.
#pragma once

#include "api/identify.h"
#include "sig/interpreter.h"

// Runs the table against the reader; answers the first record that answered
// (record 0 when none did) and reports every answer to options.candidate.
FIMatch FIWalkTable(FIReader* reader, const FISigContext& context, const FIIdOptions& options);
