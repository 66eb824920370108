// --list-records and --dump-table: the built-in table as text and as bytes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

int ListRecords(FILE* out);
int DumpTable(FILE* out);
// --dump-records: every table in force (built-in, extended, loaded) in the
// notation of records files, so that a user can start from them.
int DumpRecords(FILE* out);
// Loads the records files of --records, in order; on a fault, says where on
// standard error and answers false.
bool LoadRecordsFiles(const std::vector<std::string>& paths);
