#include <cctype>
#include <cstring>

#include "api/identify.h"
#include "api/walk.h"
#include "records/loaded_tables.h"
#include "refine/refine.h"
#include "refine/text_encoding.h"
#include "formats/extended_ids.h"
#include "sig/extended_table.h"
#include "sig/table.h"
#include "text/ext_text.h"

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

// Where the handle shows its bytes in place, asks the processor to fetch the
// start and the end of them now: the walk reads there first, at scattered
// offsets, and would otherwise wait for each line of memory in turn.
void PrefetchShownBytes(FIReader* reader) {
  constexpr uint32_t kAhead = 4096, kLine = 64;
  IOView view{};
  if (!FIReaderView(reader, 0, &view) || view.data == nullptr) return;
  const uint32_t head = view.length < kAhead ? view.length : kAhead;
  for (uint32_t at = 0; at < head; at += kLine) __builtin_prefetch(view.data + at);
  if (view.length > head) {
    const uint32_t tail = view.length - head < kAhead ? view.length - head : kAhead;
    for (uint32_t at = view.length - tail; at < view.length; at += kLine) __builtin_prefetch(view.data + at);
  }
}

// With the extended tables the walk goes in this order, each step only where
// the ones before gave no answer that stands:
//  0. the tables of records files loaded at run time, in load order;
//  1. the built-in table; an answer of its fixed signatures stands, an answer
//     of one of its heuristic scans (kYieldingChecks) only where step 2 finds
//     nothing;
//  2. the extended table's strong records: several fixed bytes at fixed
//     offsets, or checks that verify structure;
//  3. the extended table's weak records: short magic numbers and heuristics;
//  4. then, as without the extended tables, the text test.
// So a file with a distinctive signature the built-in table does not know is
// never answered by a built-in guess, while everything the built-in table
// pins down keeps its answer.
constexpr uint16_t kYieldingChecks[] = {
    1003,  // high-bit word ends: text statistics
    1023,  // function codes found anywhere in the first block
    1034,  // code vote over the first block
    1505,  // two fax end-of-line codes anywhere in the first 2 KB
    1570,  // item groups scanned for in the first block
};

bool Yields(const FIMatch& m) {
  for (uint16_t check : kYieldingChecks)
    if (m.check == check) return true;
  return false;
}

FIMatch FIWalkTables(FIReader* reader, const FISigContext& context, const FIIdOptions& options) {
  // Records users load come first: they add what their users know better.
  for (const FISigTableView* loaded : FILoadedTables()) {
    FIMatch match = FIWalkTable(*loaded, reader, context, options);
    if (match.record != 0) return match;
  }
  FIMatch builtin = FIWalkTable(FIBuiltinTable, reader, context, options);
  if (builtin.record != 0 && !Yields(builtin)) return builtin;
  FIMatch strong = FIWalkTable(FIExtendedStrongTable(), reader, context, options);
  if (strong.record != 0) return strong;
  if (builtin.record != 0) return builtin;
  return FIWalkTable(FIExtendedWeakTable(), reader, context, options);
}

// An empty file: its end is at offset 0. A handle that cannot tell is not
// taken for empty.
bool IsEmpty(FIReader* reader) {
  const bool empty = FIReaderSeek(reader, 0, FI_SEEK_END) == 0 && FIReaderTell(reader) == 0;
  FIReaderSeek(reader, 0, FI_SEEK_SET);
  return empty;
}

constexpr const char* kEmptyBasis = "empty";

// Whether the first length bytes, or all of a shorter file, are known to be
// plain text from the handle's views, without learning more.
bool PlainUpTo(const FIReader* reader, uint32_t length) {
  if (reader->views_refused) return false;
  uint32_t size = 0;
  if (FIReaderShownSize(reader, &size) && size < length) length = size;
  return FIStartKnownPlainText(reader, length) || reader->plain_whole;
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

  // The reader lives on this stack unless the caller gives an allocator.
  FIReaderStorage storage;
  FIReader* reader =
      options.alloc != nullptr ? FIReaderCreateWith(handle, options.alloc) : FIReaderCreateIn(storage, handle);
  if (reader == nullptr) {
    *id = FIID_UNKNOWN;
    handle->seek(handle, IOSEEK_SET, 0);
    return 0;
  }

  PrefetchShownBytes(reader);

  uint8_t extension[3];
  FIExtensionOf(name, kind == IONAME_WIDE, extension);
  const FISigContext context{extension, has_class_id, class_id};

  const bool extended = (flags & FIFLAG_EXTENDED) != 0;
  FIMatch first;
  if (extended && IsEmpty(reader)) {
    first.id = FIID_EMPTY;
    first.key = kEmptyBasis;
  } else {
    first = extended ? FIWalkTables(reader, context, options) : FIWalkTable(FIBuiltinTable, reader, context, options);
  }
  *id = first.id;

  if (first.record == 0 && first.key == nullptr) {
    if (TextFallbackWanted(flags)) {
      *id = FIExtTextAfterWalk(reader);
      first.text = *id == FIID_TEXT;
    } else {
      *id = FIID_UNKNOWN;
    }
    first.id = *id;
  }
  // The encoding's bytes (the first kFIEncodingBytes, or all of a shorter
  // file) are known to be plain text where the walk learned so from the
  // handle's views: the encoding is then ASCII without reading them again.
  const bool plain_encoding_bytes = extended && PlainUpTo(reader, kFIEncodingBytes);
  FIReaderDestroy(reader);

  if ((flags & FIFLAG_EXTENDED) && options.refine) {
    const FormatId walked = *id;
    const FIRefineInput input{handle, walked, flags, has_class_id, class_id};
    const FIRefined refined = FIRefine(input);
    if (refined.id != 0) {
      *id = first.id = refined.id;
      first.refined = refined.basis;
      first.inner = refined.inner;
    }
    // Text, and the kinds of text the refiners name in it, have an encoding.
    if (*id == FIID_TEXT || (walked == FIID_TEXT && *id != FIID_UNKNOWN))
      first.encoding = plain_encoding_bytes ? FIPlainTextEncoding() : FITextEncoding(handle);
  }
  if (options.match != nullptr) *options.match = first;
  handle->seek(handle, IOSEEK_SET, 0);
  return 0;
}

// Only the text-test bit has a meaning here: the extended answers are asked
// for through the one-call functions, so that no flags a host passes today
// change what it gets.
extern "C" int16_t FIIdHandle(IOHandle* handle, uint32_t flags, FormatId* id) {
  return FIIdentify(handle, flags & FIFLAG_EXTTEXT, id, FIIdOptions{});
}
