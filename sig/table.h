// The built-in signature table (sig/table.cpp): its records in notation,
// assembled and indexed at compile time.
#pragma once

#include "sig/table_index.h"
#include "sig/table_view.h"

extern const FISigTableView FIBuiltinTable;
