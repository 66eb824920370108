// --list-records: the signature table, one record per line.
#pragma once

int ListRecords();
