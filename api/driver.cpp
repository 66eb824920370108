#include <bit>
#include <cctype>
#include <cstring>

#include "api/identify.h"
#include "sig/gate.h"
#include "sig/interpreter.h"
#include "sig/table.h"

namespace {

constexpr size_t kNameBytes = 256;

uint16_t WideAt(const uint8_t* name, size_t i) {
  return static_cast<uint16_t>(name[2 * i] | (name[2 * i + 1] << 8));
}

bool TextFallbackWanted(uint32_t flags) {
  if (flags & FIFLAG_EXTTEXT) return true;
  UTOptionSet* set = UTGetGlobalOptionSet();
  if (set == nullptr) return false;
  uint32_t value = 0, size = sizeof value;
  return UTGetOption(set, FIOPT_IDFLAGS, &value, &size) == 0 && (value & 1u);
}

// The walk over the table: the records in order until one answers (or, with
// a candidate callback, all of them). Records are settled by their gates where
// that is exact (sig/gate.h); the rest run through the interpreter.
class TableWalk {
 public:
  TableWalk(FIReader* reader, const FISigContext& context, const FIIdOptions& options)
      : reader_(reader), context_(context), options_(options) {}

  FIMatch Run() {
    for (size_t i = 0; i < SigRecordCount && !done_; ++i) {
      const FISigGate& gate = SigRecordGates[i];
      if (gate.run != 0) {
        i = Settle(SigGateRuns[gate.run - 1]);
        continue;
      }
      switch (gate.kind) {
        case FIGATE_BYTE:
          // The same seek and get that the record would make, when the
          // window holds its byte; a refusal leaves the reader as the
          // record would.
          if (FIReaderSeekInWindow(reader_, gate.offset) &&
              !FIGateAdmits(gate, static_cast<uint8_t>(FIGetByte(reader_))))
            continue;
          break;
        case FIGATE_CLASSID:
          if (!context_.has_class_id) {
            i += gate.count - 1u;  // none of the class ID records that follow can answer
            continue;
          }
          if (std::memcmp(SigRecordGateDetails[i].text, context_.class_id, 16) != 0) continue;
          break;
        case FIGATE_EXT:
          if (std::memcmp(SigRecordGateDetails[i].text, context_.extension, gate.count) != 0) continue;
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
  // Runs record i in full.
  void Execute(size_t i) {
    const FISigGate& gate = SigRecordGates[i];
    uint16_t check = 0;
    FormatId answer;
    if (gate.kind == FIGATE_CHECK) {
      const FISigGateDetail& detail = SigRecordGateDetails[i];
      check = detail.check_id;
      answer = detail.check(reader_);
    } else {
      const size_t at = SigRecordStarts[i], next = SigRecordStarts[i + 1];
      answer = FISigRun(SigTable + at, next - at, reader_, context_, &check);
    }
    if (answer == 0) return;
    FIMatch match{static_cast<int>(i + 1), check, answer};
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

  FIReader* reader_;
  const FISigContext& context_;
  const FIIdOptions& options_;
  FIMatch first_;
  bool done_ = false;
};

FIMatch Walk(FIReader* reader, const FISigContext& context, const FIIdOptions& options) {
  return TableWalk(reader, context, options).Run();
}

// Where the handle shows its bytes in place, asks the processor to fetch the
// start and the end of them now: the walk reads there first, at scattered
// offsets, and would otherwise wait for each line of memory in turn.
void PrefetchShownBytes(IOHandle* handle) {
  constexpr uint32_t kAhead = 4096, kLine = 64;
  IOView view{0, nullptr, 0};
  if (handle->getinfo(handle, IOINFO_VIEW, &view) != 0 || view.data == nullptr) return;
  const uint32_t head = view.length < kAhead ? view.length : kAhead;
  for (uint32_t at = 0; at < head; at += kLine) __builtin_prefetch(view.data + at);
  if (view.length > head) {
    const uint32_t tail = view.length - head < kAhead ? view.length - head : kAhead;
    for (uint32_t at = view.length - tail; at < view.length; at += kLine) __builtin_prefetch(view.data + at);
  }
}

}  // namespace

void FIExtensionOf(const uint8_t* name, bool wide, uint8_t extension[3]) {
  extension[0] = extension[1] = extension[2] = 0;
  // The name's end is its terminating 0, searched within the buffer only.
  size_t units = wide ? kNameBytes / 2 : kNameBytes;
  auto at = [&](size_t i) -> unsigned { return wide ? WideAt(name, i) : name[i]; };
  size_t end = 0;
  if (wide) {
    while (end < units && at(end) != 0) ++end;
  } else {
    const void* nul = std::memchr(name, 0, units);
    end = nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - name) : units;
  }
  size_t dot = end;
  while (dot > 0) {
    --dot;
    if (at(dot) == 0x2E) {
      for (size_t k = 0; k < 3; ++k) {
        size_t i = dot + 1 + k;
        if (i >= end) break;
        extension[k] = static_cast<uint8_t>(std::toupper(static_cast<uint8_t>(at(i) & 0xFF)));
      }
      return;
    }
  }
}

int16_t FIIdentify(IOHandle* handle, uint32_t flags, FormatId* id, const FIIdOptions& options) {
  uint8_t class_id[16] = {};
  bool has_class_id = handle->getinfo(handle, IOINFO_COMPOUND, nullptr) == 0 &&
                      handle->getinfo(handle, IOINFO_CLASSID, class_id) == 0;

  uint8_t name[kNameBytes] = {};
  if (handle->getinfo(handle, IOINFO_NAME, name) != 0) std::memset(name, 0, sizeof name);
  uint32_t kind = 0;
  if (handle->getinfo(handle, IOINFO_NAMEKIND, &kind) != 0) kind = 0;

  FIReader* reader = FIReaderCreateWith(handle, options.alloc);
  if (reader == nullptr) {
    *id = FIID_UNKNOWN;
    handle->seek(handle, 0, 0);
    return 0;
  }

  PrefetchShownBytes(handle);

  uint8_t extension[3];
  FIExtensionOf(name, kind == IONAME_WIDE, extension);
  const FISigContext context{extension, has_class_id, class_id};

  const FIMatch first = Walk(reader, context, options);
  *id = first.id;
  if (options.match != nullptr) *options.match = first;

  if (first.record == 0) {
    if (TextFallbackWanted(flags))
      FIExtTextID(reader, id);
    else
      *id = FIID_UNKNOWN;
  }
  FIReaderDestroy(reader);
  handle->seek(handle, 0, 0);
  return 0;
}

extern "C" int16_t FIIdHandle(IOHandle* handle, uint32_t flags, FormatId* id) {
  return FIIdentify(handle, flags, id, FIIdOptions{});
}
