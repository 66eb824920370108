// Records files: signature records that users write in the notation of the
// built-in table, with the names of the IDs they answer. One directive a
// line; blank lines and lines starting with '#' are passed over:
//
//   format 6001 name="Acme drawing" mime="application/x-acme" label="acme" extensions="acd/acme"
//   record rewind · "ACME" · skip 2 · "\x01" ⇒ 6001
//
// A format line gives an ID of the user block 6000..9999 its name and MIME
// type (both required), label and extensions (optional); a record line is one
// record, whose answer must be a user ID with a format line in the same file.
// Hand-overs to checks are refused: a check answers IDs of its own. A file
// with any fault is refused whole.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/catalogue.h"
#include "sig/owned_table.h"

inline constexpr uint16_t kFirstUserId = 6000, kLastUserId = 9999;
// Bounds on what one file may hold.
inline constexpr size_t kMaxRecordsFileBytes = 1 << 20;
inline constexpr size_t kMaxRecordsPerFile = 4096;

struct FIRecordsFile {
  std::unique_ptr<FISigOwnedTable> table;
  std::deque<std::string> strings;  // the rows' texts (stable addresses)
  std::vector<UTFormatInfo> rows;   // sorted by ID
  FIFormatBlock block{};
};

// Parses a records file's text; name is the file's name in messages and
// table_name the table's name in record keys (at most 11 characters). taken
// answers whether an ID is already named elsewhere. On a fault answers null
// and writes "NAME:LINE:COLUMN: reason" into *error.
std::unique_ptr<FIRecordsFile> FIParseRecordsFile(std::string_view text, std::string_view name,
                                                  std::string_view table_name,
                                                  const std::function<bool(uint16_t)>& taken,
                                                  std::string* error);
