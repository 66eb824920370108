// The aliases of shared-mime-info's MIME database, so that a type given by
// any of its names finds the catalogue's entry. The table is generated from
// the database (scripts/gen_mime_aliases.py) rather than read at run time:
// lookups then answer the same on every machine, need no file or parser, and
// the names test checks the table against the installed database.
#pragma once

#include <span>

struct FIMimeAlias {
  const char* alias;      // lower case
  const char* canonical;  // lower case
};

// Sorted by alias, without repeats.
std::span<const FIMimeAlias> FIMimeAliases();
