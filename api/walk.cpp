// The walk over the signature table; records are settled by their gates where
// that is exact (sig/gate.h), the rest run through the interpreter. In a
// table whose records all seek first, where a record leaves the reader does
// not matter to the next: the walk there takes only the records that the byte
// at offset 0 leaves possible, and looks at their gates' bytes without moving
// the reader.
#include "api/walk.h"

#include <bit>
#include <cstring>

#include "sig/gate.h"

namespace {

// The most words of a first-byte set that the walk by offset groups keeps on
// its stack; tables with more records are walked without the groups.
constexpr size_t kMaxSetWords = 8;

// Whether an extension gate's characters (at most three) are the name's,
// compared here rather than by a library call for so few bytes.
inline bool SameExtension(const uint8_t* gate_text, const uint8_t* extension, uint8_t count) {
  for (uint8_t k = 0; k < count; ++k)
    if (gate_text[k] != extension[k]) return false;
  return true;
}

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
        first_byte_sets_(table.first_byte_sets),
        set_words_(table.set_words),
        next_gates_(table.next_gates),
        groups_(table.offset_groups),
        group_count_(table.offset_group_count),
        grouped_(table.grouped),
        reader_(reader),
        context_(context),
        options_(options) {}

  FIMatch Run() {
    if (first_byte_sets_ != nullptr) {
      const int16_t first = FirstByte();
      if (first >= 0) return RunFrom(static_cast<uint8_t>(first));
    }
    for (size_t i = 0; i < count_ && !done_; ++i) {
      const FISigGate& gate = gates_[i];
      if (gate.run != 0) {
        i = Settle(runs_[gate.run - 1]);
        continue;
      }
      switch (gate.kind) {
        case FIGATE_BYTE_AFTER_START:
          // The same seek and get that the record would make, when the
          // window holds the start and the byte: a skip to it then reads
          // nothing from the handle either.
          if (FIReaderHolds(reader_, 0) && FIReaderSeekInWindow(reader_, gate.offset) &&
              !FIGateAdmits(gate, static_cast<uint8_t>(FIGetByte(reader_))))
            continue;
          break;
        case FIGATE_BYTE:
          if (!AdmitsAfterGet(gate)) continue;
          break;
        case FIGATE_CLASSID:
          if (!context_.has_class_id) {
            i += gate.count - 1u;  // none of the class ID records that follow can answer
            continue;
          }
          if (std::memcmp(details_[i].text, context_.class_id, 16) != 0) continue;
          break;
        case FIGATE_EXT:
          if (!SameExtension(details_[i].text, context_.extension, gate.count)) continue;
          break;
        case FIGATE_CHECK:
        case FIGATE_BYTE_FROM_END:
        case FIGATE_NONE:
          break;
      }
      Execute(i);
    }
    return first_;
  }

 private:
  // The byte at offset 0, looked at in place or, where neither the window
  // nor a view holds it, read into the window as the first record's rewind
  // would; below 0 when there is none.
  int16_t FirstByte() {
    const int16_t peeked = FIReaderPeek(reader_, 0);
    if (peeked != FI_PEEK_UNSEEN) return peeked;
    if (FIReaderSeek(reader_, 0, FI_SEEK_SET) != 0) return -1;
    return FIGetByte(reader_);
  }

  // The walk of a table whose records all seek first over the records that
  // a file opening with first may match, in table order.
  FIMatch RunFrom(uint8_t first) {
    const uint64_t* set = first_byte_sets_ + size_t{first} * set_words_;
    uint64_t live[kMaxSetWords];
    const bool grouped = groups_ != nullptr && set_words_ <= kMaxSetWords;
    if (grouped) {
      SettleGroups(set, live);
      set = live;
    }
    for (size_t w = 0; w < set_words_; ++w) {
      for (uint64_t left = set[w]; left != 0; left &= left - 1) {
        const size_t i = w * 64 + static_cast<size_t>(std::countr_zero(left));
        if (!MayMatch(i, grouped)) continue;
        Execute(i);
        if (done_) return first_;
      }
    }
    return first_;
  }

  // The records of set that the offset groups leave possible, into live:
  // those the groups do not settle, and those whose byte, looked at once for
  // each group without moving the reader, their gate admits.
  void SettleGroups(const uint64_t* set, uint64_t* live) {
    for (size_t w = 0; w < set_words_; ++w) live[w] = set[w] & ~grouped_[w];
    for (size_t g = 0; g < group_count_; ++g) {
      const FISigOffsetGroup& group = groups_[g];
      const int16_t peeked = FIReaderPeek(reader_, group.offset);
      const uint64_t admitted = peeked >= 0                   ? group.admits[peeked]
                                : peeked == FI_PEEK_UNSEEN    ? group.members
                                                              : group.past_end;
      for (uint64_t left = admitted; left != 0; left &= left - 1) {
        const uint16_t r = group.records[std::countr_zero(left)];
        live[r / 64] |= uint64_t{1} << (r % 64);
      }
    }
  }

  // Whether record i's gate lets it match, looked at without moving the
  // reader; true where its byte cannot be looked at so. With grouped, the
  // offset groups have settled the byte gates at offsets other than 0.
  bool MayMatch(size_t i, bool grouped) const {
    const FISigGate& gate = gates_[i];
    switch (gate.kind) {
      case FIGATE_BYTE:
        // At offset 0 admitted by the set it was taken from.
        if (gate.offset == 0 || grouped) return SecondAdmits(i);
        return Admits(gate, FIReaderPeek(reader_, gate.offset)) && SecondAdmits(i);
      case FIGATE_BYTE_AFTER_START:
        if (grouped) return SecondAdmits(i);
        return Admits(gate, FIReaderPeek(reader_, gate.offset)) && SecondAdmits(i);
      case FIGATE_BYTE_FROM_END: {
        // A seek back from the end (offset a negative number) to within the
        // data; others run as written.
        const uint32_t back = 0u - gate.offset;
        uint32_t size = 0;
        if (static_cast<int32_t>(gate.offset) > 0 || !FIReaderShownSize(reader_, &size) || back > size)
          return true;
        return Admits(gate, FIReaderPeek(reader_, size - back));
      }
      case FIGATE_CLASSID:
        return context_.has_class_id && std::memcmp(details_[i].text, context_.class_id, 16) == 0;
      case FIGATE_EXT:
        return SameExtension(details_[i].text, context_.extension, gate.count);
      case FIGATE_CHECK:
      case FIGATE_NONE:
        break;
    }
    return true;
  }

  // Whether the second test of record i's byte gate, where it has one, lets
  // it match, looked at without moving the reader.
  bool SecondAdmits(size_t i) const {
    if (next_gates_ == nullptr) return true;
    const FISigGate& next = next_gates_[i];
    return next.kind == FIGATE_NONE || Admits(next, FIReaderPeek(reader_, next.offset));
  }

  // Whether a byte gate lets its record match, given what was found at its
  // byte: past the end only an inverted test might.
  static bool Admits(const FISigGate& gate, int16_t peeked) {
    if (peeked >= 0) return FIGateAdmits(gate, static_cast<uint8_t>(peeked));
    return peeked == FI_PEEK_UNSEEN || gate.invert;
  }

  // Makes the seek and the get that a byte-gated record opens with, and
  // answers whether its gate admits the byte found. A refusal, or a seek or
  // get that fails, leaves the reader (and the handle) exactly as the record
  // would. After an admission the record runs in full: the window then holds
  // its byte, so that its own seek and get call on the handle no more.
  bool AdmitsAfterGet(const FISigGate& gate) {
    if (!FIReaderSeekInWindow(reader_, gate.offset) &&
        FIReaderSeek(reader_, static_cast<int32_t>(gate.offset), FI_SEEK_SET) != 0)
      return false;
    const int16_t byte = FIGetByte(reader_);
    return byte >= 0 && FIGateAdmits(gate, static_cast<uint8_t>(byte));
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
      // The first record's seek and get, made here: where they find no byte
      // that record is refused, and the next ones make them again as
      // written; where they do, the window now holds the run's byte.
      if (FIReaderSeek(reader_, static_cast<int32_t>(run.offset), FI_SEEK_SET) != 0) return first;
      const int16_t byte = FIGetByte(reader_);
      if (byte < 0) return first;
      FIUngetByte(reader_);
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
  const uint64_t* const first_byte_sets_;
  const size_t set_words_;
  const FISigGate* const next_gates_;
  const FISigOffsetGroup* const groups_;
  const size_t group_count_;
  const uint64_t* const grouped_;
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
