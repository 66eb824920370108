// The extended table's two record lists (sig/extended_table.cpp) as table
// views: strong records, whose answer wins over the built-in table's
// heuristics and the text test, and weak ones, tried only where nothing else
// answered, before the text test.
#pragma once

#include "sig/table_view.h"

const FISigTableView& FIExtendedStrongTable();
const FISigTableView& FIExtendedWeakTable();
