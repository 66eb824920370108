// A signature table built at run time (records loaded from a file): it owns
// its bytecode, index and keys, and hands out the same view as a compiled
// table. Built once, then only read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sig/table_view.h"

class FISigOwnedTable {
 public:
  // code: the records one after another, each ending with SIG_END, then
  // SIG_TABLEEND. numbers: each record's number for its key, in order (empty:
  // 1, 2, 3, ...). texts: each record as written, in order, or empty.
  FISigOwnedTable(std::string name, std::vector<uint8_t> code, std::vector<uint32_t> numbers = {},
                  std::vector<std::string> texts = {});
  FISigOwnedTable(const FISigOwnedTable&) = delete;
  FISigOwnedTable& operator=(const FISigOwnedTable&) = delete;

  const FISigTableView& view() const { return view_; }

 private:
  std::string name_;
  std::vector<uint8_t> code_;
  std::vector<uint32_t> starts_;
  std::vector<FISigGate> gates_;
  std::vector<FISigGateDetail> details_;
  std::vector<FISigGateRun> runs_;
  std::vector<FISigKey> keys_;
  std::vector<std::string> texts_;  // what sources_ point into
  std::vector<FISigSource> sources_;
  FISigTableView view_{};
};
