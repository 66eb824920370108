// The tables of records files loaded at run time (zovfi_load_records), in
// load order. A loaded table never changes and stays for the life of the
// process; the driver walks them before the extended table.
#pragma once

#include <span>

#include "sig/table_view.h"

std::span<const FISigTableView* const> FILoadedTables();
