#include "sig/owned_table.h"

#include <span>
#include <utility>

#include "sig/table_index.h"

FISigOwnedTable::FISigOwnedTable(std::string name, std::vector<uint8_t> code,
                                 std::vector<uint32_t> numbers, std::vector<std::string> texts)
    : name_(std::move(name)), code_(std::move(code)), texts_(std::move(texts)) {
  const std::span<const uint8_t> bytes(code_);
  const size_t count = FISigCountRecords(bytes);
  starts_.resize(count + 1);
  FISigFindStarts(bytes, starts_);

  gates_.resize(count);
  details_.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const FISigFullGate full = FISigGateOf(bytes, starts_[i], starts_[i + 1]);
    gates_[i] = full.gate;
    details_[i] = full.detail;
  }
  runs_.resize(FISigCountRuns(gates_));
  FISigBuildRuns(gates_, runs_);
  FISigLinkGates(gates_, runs_);

  keys_.resize(count);
  for (size_t i = 0; i < count; ++i)
    FISigFormatKey(keys_[i], name_, i < numbers.size() ? numbers[i] : static_cast<uint32_t>(i + 1));
  if (texts_.size() == count) {
    sources_.resize(count);
    for (size_t i = 0; i < count; ++i)
      sources_[i] = FISigSource{static_cast<uint16_t>(i < numbers.size() ? numbers[i] : i + 1), texts_[i]};
  }

  view_ = FISigTableView{name_,          code_.data(),    code_.size(),    starts_.data(),
                         count,          gates_.data(),   details_.data(), runs_.data(),
                         runs_.size(),   keys_.data(),    sources_.empty() ? nullptr : sources_.data(),
                         nullptr,        0,               nullptr,
                         nullptr,        0,               nullptr};
}
