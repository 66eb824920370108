// --list-records and --dump-table: the built-in table as text and as bytes.
#pragma once

#include <cstdio>

int ListRecords(FILE* out);
int DumpTable(FILE* out);
