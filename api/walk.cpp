// The walk over the signature table; records are settled by their gates where
// that is exact (sig/gate.h), the rest run through the interpreter.
#include "api/walk.h"

#include <bit>
#include <cstring>

#include "sig/gate.h"

namespace {

class TableWalk {
 public:
  TableWalk(const FISigTableView& table, FIReader* reader, const FISigContext& context,
            const FIIdOptions& options)
      : code_(table.code),
        starts_(table.starts),
        gates_(table.gates),
        details_(table.details),
        runs_(table.runs),
        keys_(table.keys),
        count_(table.count),
        pass_past_end_(table.records_seek_first),
        reader_(reader),
        context_(context),
        options_(options) {}

  FIMatch Run() {
    for (size_t i = 0; i < count_ && !done_; ++i) {
      const FISigGate& gate = gates_[i];
      if (gate.run != 0) {
        i = Settle(runs_[gate.run - 1]);
        continue;
      }
      switch (gate.kind) {
        case FIGATE_BYTE_AFTER_START:
          if (!FIReaderHolds(reader_, 0)) break;
          [[fallthrough]];
        case FIGATE_BYTE:
          // The same seek and get that the record would make, when the
          // window holds its byte; a refusal leaves the reader as the
          // record would.
          if (FIReaderSeekInWindow(reader_, gate.offset)) {
            if (!FIGateAdmits(gate, static_cast<uint8_t>(FIGetByte(reader_)))) continue;
          } else if (PastEnd(gate)) {
            continue;
          }
          break;
        case FIGATE_CLASSID:
          if (!context_.has_class_id) {
            i += gate.count - 1u;  // none of the class ID records that follow can answer
            continue;
          }
          if (std::memcmp(details_[i].text, context_.class_id, 16) != 0) continue;
          break;
        case FIGATE_EXT:
          if (std::memcmp(details_[i].text, context_.extension, gate.count) != 0) continue;
          break;
        case FIGATE_CHECK:
        case FIGATE_NONE:
          break;
      }
      Execute(i);
    }
    return first_;
  }

 private:
  // Whether the gate's byte lies past the end of the data, so that its
  // record cannot match: its get finds nothing, which a byte other than an
  // inverted one refuses. Only in tables whose records all seek first, as
  // the record's seek is not made.
  bool PastEnd(const FISigGate& gate) const {
    uint32_t end = 0;
    return pass_past_end_ && !gate.invert && FIReaderKnownEnd(reader_, &end) && gate.offset >= end;
  }

  // Runs record i in full.
  void Execute(size_t i) {
    const FISigGate& gate = gates_[i];
    uint16_t check = 0;
    FormatId answer;
    if (gate.kind == FIGATE_CHECK) {
      const FISigGateDetail& detail = details_[i];
      check = detail.check_id;
      answer = detail.check(reader_);
    } else {
      const size_t at = starts_[i], next = starts_[i + 1];
      answer = FISigRun(code_ + at, next - at, reader_, context_, &check);
    }
    if (answer == 0) return;
    FIMatch match{static_cast<int>(i + 1), check, answer};
    match.key = keys_[i].text;
    if (first_.record == 0) first_ = match;
    if (options_.candidate == nullptr) {
      done_ = true;
      return;
    }
    options_.candidate(options_.user, match);
  }

  // Settles a run of byte gates and answers the index of the last record it
  // dealt with. A refused record's seek and get, made while the window holds
  // the run's byte, only leave the reader just after that byte; so one fetch
  // stands for all of them until an admitted record has run, and the last one
  // is made again only when it matters. Where the window no longer holds the
  // byte, the records from there on go the usual way.
  size_t Settle(const FISigGateRun& run) {
    const size_t first = run.first, last = first + run.length - 1;
    if (!FIReaderSeekInWindow(reader_, run.offset)) {
      Execute(first);
      return first;
    }
    const uint64_t admitted = run.admits[static_cast<uint8_t>(FIGetByte(reader_))];
    size_t ran = last + 1;  // the record that ran last, none yet
    for (uint64_t left = admitted; left != 0 && !done_; left &= left - 1) {
      const size_t j = first + static_cast<size_t>(std::countr_zero(left));
      if (ran <= last && j > ran + 1 && !FIReaderHolds(reader_, run.offset)) return ran;
      Execute(j);
      ran = j;
    }
    if (done_ || ran > last || ran == last) return last;
    // Refused records follow the one that ran last.
    if (!FIReaderSeekInWindow(reader_, run.offset)) return ran;
    FIGetByte(reader_);
    return last;
  }

  // The tables, held here so that the loop need not load them again after
  // every call it makes.
  const uint8_t* const code_;
  const uint32_t* const starts_;
  const FISigGate* const gates_;
  const FISigGateDetail* const details_;
  const FISigGateRun* const runs_;
  const FISigKey* const keys_;
  const size_t count_;
  const bool pass_past_end_;
  FIReader* reader_;
  const FISigContext& context_;
  const FIIdOptions& options_;
  FIMatch first_;
  bool done_ = false;
};

}  // namespace

FIMatch FIWalkTable(const FISigTableView& table, FIReader* reader, const FISigContext& context,
                    const FIIdOptions& options) {
  return TableWalk(table, reader, context, options).Run();
}
