// The walk over a signature table: the records in order until one answers,
// or with a candidate callback all of them.
#pragma once

#include "api/identify.h"
#include "sig/interpreter.h"
#include "sig/table_view.h"

// Runs the table against the reader; answers the first record that answered
// (record 0 when none did) and reports every answer to options.candidate.
FIMatch FIWalkTable(const FISigTableView& table, FIReader* reader, const FISigContext& context,
                    const FIIdOptions& options);
