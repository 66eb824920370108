// The index of a signature table, built by one set of functions over any
// table's bytecode: at compile time for the tables written in this source
// (FISigCompiledTable), at run time for loaded ones (sig/owned_table.h).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

#include "sig/gate.h"
#include "sig/opcodes.h"
#include "sig/registry.h"
#include "sig/table_view.h"

// A run shares one fetch among at most this many records: one bit each.
inline constexpr size_t kSigRunMaxRecords = 64;
// Runs are numbered in a gate's byte and first records in 16 bits; past these
// the records keep their own gates.
inline constexpr size_t kSigMaxRuns = 255;
inline constexpr size_t kSigMaxRunStart = 0xFFFF;
inline constexpr size_t kSigMaxClassIdRow = 255;

// The end of a record is the first pair FF E0 from its first byte on, found
// byte by byte (an FF that is not followed by E0 or E1 only moves the scan on
// by one). FF E1, or a next record that would begin with it, ends the walk:
// the answer is then the table's size.
constexpr size_t FISigNextRecord(std::span<const uint8_t> code, size_t start) {
  const size_t size = code.size();
  for (size_t at = start; at + 1 < size; ++at) {
    if (code[at] != SIG_OP) continue;
    if (code[at + 1] == SIG_TABLEEND) break;
    if (code[at + 1] == SIG_END) {
      size_t next = at + 2;
      if (next + 1 < size && code[next] == SIG_OP && code[next + 1] == SIG_TABLEEND) break;
      return next;
    }
  }
  return size;
}

// Whether the record at start moves to where it reads before anything else.
constexpr bool FISigSeeksFirst(std::span<const uint8_t> code, size_t start) {
  if (start + 1 >= code.size() || code[start] != SIG_OP) return false;
  const uint8_t op = code[start + 1];
  return op == SIG_REWIND || op == SIG_SEEK || op == SIG_SEEKEND;
}

// How many records the walk finds.
constexpr size_t FISigCountRecords(std::span<const uint8_t> code) {
  size_t n = 0;
  for (size_t at = 0; at < code.size(); at = FISigNextRecord(code, at)) ++n;
  return n;
}

// starts holds one entry per record and one for the walk's end.
constexpr void FISigFindStarts(std::span<const uint8_t> code, std::span<uint32_t> starts) {
  size_t at = 0, n = 0;
  for (; at < code.size() && n + 1 < starts.size(); at = FISigNextRecord(code, at))
    starts[n++] = static_cast<uint32_t>(at);
  starts[n] = static_cast<uint32_t>(at);
}

struct FISigFullGate {
  FISigGate gate;
  FISigGateDetail detail;
  // A byte gate's second test: the byte after the gate's, where the record
  // tests that one next (FIGATE_NONE elsewhere); see sig/gate.h.
  FISigGate next;
};

// The one-byte test of the operation at p, written into g's a, b, lo, hi and
// invert; answers the operation's size, or 0 where it is no such test. A
// range over n bytes counts as its first byte's test, and *more is then set
// when further bytes in the same range follow it.
constexpr size_t FISigByteTestOf(std::span<const uint8_t> t, size_t p, size_t end, FISigGate& g,
                                 bool* more = nullptr) {
  auto op = [&](uint8_t code, size_t size) { return p + size <= end && t[p] == SIG_OP && t[p + 1] == code; };
  if (p >= end) return 0;
  if (t[p] != SIG_OP) {
    g.a = g.b = t[p];
    return 1;
  }
  if (op(SIG_LITFF, kSigOpSize<SIG_LITFF>)) {
    g.a = g.b = 0xFF;
    return kSigOpSize<SIG_LITFF>;
  }
  if (op(SIG_EITHER, kSigOpSize<SIG_EITHER>)) {
    g.a = t[p + 2];
    g.b = t[p + 3];
    return kSigOpSize<SIG_EITHER>;
  }
  if (op(SIG_NOTBYTE, kSigOpSize<SIG_NOTBYTE>)) {
    g.a = g.b = t[p + 2];
    g.invert = true;
    return kSigOpSize<SIG_NOTBYTE>;
  }
  if (op(SIG_BYTERANGE, kSigOpSize<SIG_BYTERANGE>) && t[p + 2] > 0) {
    g.a = g.b = g.lo = t[p + 3];
    g.hi = t[p + 4];
    if (more != nullptr) *more = t[p + 2] > 1;
    return kSigOpSize<SIG_BYTERANGE>;
  }
  return 0;
}

// Past this offset a byte gate has no second test: the byte after it would
// lie beyond what a seek from the start reaches.
inline constexpr uint32_t kSigLastSecondTestOffset = 0x7FFFFFFEu;

// A record's gate, read from its first operation; see sig/gate.h.
constexpr FISigFullGate FISigGateOf(std::span<const uint8_t> t, size_t at, size_t end) {
  FISigFullGate full{};
  FISigGate& g = full.gate;
  FISigGateDetail& d = full.detail;
  g.lo = 1;  // no range
  full.next.lo = 1;
  auto op = [&](size_t p, uint8_t code, size_t size) {
    return p + size <= end && t[p] == SIG_OP && t[p + 1] == code;
  };
  size_t p = at;
  if (op(p, SIG_CLSID, kSigOpSize<SIG_CLSID>)) {
    g.kind = FIGATE_CLASSID;
    for (size_t i = 0; i < 16; ++i) d.text[i] = t[p + 2 + i];
    return full;
  }
  constexpr size_t kExtHead = kSigOpSize<SIG_EXT>;
  if (op(p, SIG_EXT, kExtHead) && t[p + 2] <= 3 && op(p, SIG_EXT, kExtHead + t[p + 2])) {
    g.kind = FIGATE_EXT;
    g.count = t[p + 2];
    for (size_t i = 0; i < g.count; ++i) d.text[i] = t[p + kExtHead + i];
    return full;
  }
  if (op(p, SIG_CHECK, kSigOpSize<SIG_CHECK>)) {
    d.check_id = static_cast<uint16_t>(t[p + 2] | t[p + 3] << 8);
    if (FIHasCheck(d.check_id)) {
      d.check = FIFindCheck(d.check_id);
      g.kind = FIGATE_CHECK;
    }
    return full;
  }
  auto seek_offset = [&](size_t from) {
    return static_cast<uint32_t>(t[from + 2] | t[from + 3] << 8 | t[from + 4] << 16) |
           static_cast<uint32_t>(t[from + 5]) << 24;
  };
  FISigGateKind kind = FIGATE_BYTE;
  if (op(p, SIG_REWIND, kSigOpSize<SIG_REWIND>)) {
    p += kSigOpSize<SIG_REWIND>;
    // A seek from the start or a skip right after the rewind: the byte tested
    // lies further on, and the window must hold the start too.
    if (op(p, SIG_SEEK, kSigOpSize<SIG_SEEK>)) {
      g.offset = seek_offset(p);
      p += kSigOpSize<SIG_SEEK>;
      kind = FIGATE_BYTE_AFTER_START;
    } else if (op(p, SIG_SKIP, kSigOpSize<SIG_SKIP>)) {
      g.offset = t[p + 2];
      p += kSigOpSize<SIG_SKIP>;
      kind = FIGATE_BYTE_AFTER_START;
    }
  } else if (op(p, SIG_SEEK, kSigOpSize<SIG_SEEK>)) {
    g.offset = seek_offset(p);
    p += kSigOpSize<SIG_SEEK>;
  } else if (op(p, SIG_SEEKEND, kSigOpSize<SIG_SEEKEND>)) {
    g.offset = seek_offset(p);
    p += kSigOpSize<SIG_SEEKEND>;
    kind = FIGATE_BYTE_FROM_END;
  } else {
    return full;
  }
  bool range_goes_on = false;
  const size_t size = FISigByteTestOf(t, p, end, g, &range_goes_on);
  if (size == 0) return full;
  g.kind = kind;
  // The second test: the next byte of a range over several, or the test the
  // next operation makes, for gates counted from the start.
  if (kind == FIGATE_BYTE_FROM_END || g.offset > kSigLastSecondTestOffset) return full;
  FISigGate& next = full.next;
  if (range_goes_on) {
    next.a = next.b = next.lo = g.lo;
    next.hi = g.hi;
  } else if (FISigByteTestOf(t, p + size, end, next) == 0) {
    return full;
  }
  next.kind = FIGATE_BYTE;
  next.offset = g.offset + 1;
  return full;
}

// Calls found(first, length) for each run of byte gates at one offset, in
// table order.
template <class Found>
constexpr void FISigForEachRun(std::span<const FISigGate> gates, Found found) {
  size_t runs = 0;
  for (size_t i = 0; i < gates.size() && i <= kSigMaxRunStart && runs < kSigMaxRuns;) {
    size_t n = 1;
    if (gates[i].kind == FIGATE_BYTE) {
      while (i + n < gates.size() && n < kSigRunMaxRecords && gates[i + n].kind == FIGATE_BYTE &&
             gates[i + n].offset == gates[i].offset)
        ++n;
      if (n >= 2) {
        found(i, n);
        ++runs;
      }
    }
    i += n;
  }
}

constexpr size_t FISigCountRuns(std::span<const FISigGate> gates) {
  size_t count = 0;
  FISigForEachRun(gates, [&](size_t, size_t) { ++count; });
  return count;
}

constexpr void FISigBuildRuns(std::span<const FISigGate> gates, std::span<FISigGateRun> runs) {
  size_t r = 0;
  FISigForEachRun(gates, [&](size_t first, size_t length) {
    FISigGateRun& run = runs[r++];
    run.offset = gates[first].offset;
    run.first = static_cast<uint16_t>(first);
    run.length = static_cast<uint8_t>(length);
    for (unsigned v = 0; v < 256; ++v) {
      run.admits[v] = 0;
      for (size_t k = 0; k < length; ++k)
        if (FIGateAdmits(gates[first + k], static_cast<uint8_t>(v))) run.admits[v] |= uint64_t{1} << k;
    }
  });
}

// The words of one value's set in FISigTableView::first_byte_sets.
constexpr size_t FISigSetWords(size_t records) { return (records + 63) / 64; }

// Fills sets (256 * FISigSetWords(gates.size()) words): for each value of the
// byte at offset 0, the records whose gate there admits it and every record
// gated otherwise or not at all.
constexpr void FISigBuildFirstByteSets(std::span<const FISigGate> gates, std::span<uint64_t> sets) {
  const size_t words = FISigSetWords(gates.size());
  for (uint64_t& word : sets) word = 0;
  for (size_t i = 0; i < gates.size(); ++i) {
    const FISigGate& g = gates[i];
    auto mark = [&](unsigned v) { sets[v * words + i / 64] |= uint64_t{1} << (i % 64); };
    const bool at_start = g.kind == FIGATE_BYTE && g.offset == 0;
    if (!at_start || g.invert) {
      for (unsigned v = 0; v < 256; ++v)
        if (!at_start || FIGateAdmits(g, static_cast<uint8_t>(v))) mark(v);
      continue;
    }
    // The values a plain gate admits, marked one by one, which keeps the
    // work at compile time small.
    mark(g.a);
    mark(g.b);
    for (unsigned v = g.lo; v <= g.hi; ++v) mark(v);
  }
}

// Whether a seek-first table's walk settles record's gate in an offset
// group: a byte gate counted from the start at an offset other than 0.
constexpr bool FISigGroupedGate(const FISigGate& g) {
  return (g.kind == FIGATE_BYTE && g.offset != 0) || g.kind == FIGATE_BYTE_AFTER_START;
}

// Calls found(first, length) for each offset group of gates: the grouped
// gates at one offset in table order, from first on, at most
// kSigGroupMaxRecords of them, ordered by their first record.
template <class Found>
constexpr void FISigForEachOffsetGroup(std::span<const FISigGate> gates, Found found) {
  for (size_t i = 0; i < gates.size(); ++i) {
    if (!FISigGroupedGate(gates[i])) continue;
    size_t before = 0;  // grouped gates at this offset before record i
    for (size_t j = 0; j < i; ++j)
      if (FISigGroupedGate(gates[j]) && gates[j].offset == gates[i].offset) ++before;
    if (before % kSigGroupMaxRecords == 0) found(i);
  }
}

constexpr size_t FISigCountOffsetGroups(std::span<const FISigGate> gates) {
  size_t count = 0;
  FISigForEachOffsetGroup(gates, [&](size_t) { ++count; });
  return count;
}

constexpr void FISigBuildOffsetGroups(std::span<const FISigGate> gates, std::span<FISigOffsetGroup> groups) {
  size_t n = 0;
  FISigForEachOffsetGroup(gates, [&](size_t first) {
    FISigOffsetGroup& group = groups[n++];
    group = FISigOffsetGroup{};
    group.offset = gates[first].offset;
    for (size_t j = first; j < gates.size() && group.length < kSigGroupMaxRecords; ++j) {
      const FISigGate& g = gates[j];
      if (!FISigGroupedGate(g) || g.offset != group.offset) continue;
      const uint64_t bit = uint64_t{1} << group.length;
      group.records[group.length++] = static_cast<uint16_t>(j);
      group.members |= bit;
      if (g.invert) group.past_end |= bit;
      for (unsigned v = 0; v < 256; ++v)
        if (FIGateAdmits(g, static_cast<uint8_t>(v))) group.admits[v] |= bit;
    }
  });
}

// The records whose gates offset groups settle, as words of bits like a
// first-byte set.
constexpr void FISigBuildGroupedSet(std::span<const FISigGate> gates, std::span<uint64_t> words) {
  for (uint64_t& word : words) word = 0;
  for (size_t i = 0; i < gates.size(); ++i)
    if (FISigGroupedGate(gates[i])) words[i / 64] |= uint64_t{1} << (i % 64);
}

// What the walk reads from the gates besides their own tests: how many class
// ID gates stand in a row from each, and which run a gate begins.
constexpr void FISigLinkGates(std::span<FISigGate> gates, std::span<const FISigGateRun> runs) {
  for (size_t i = gates.size(); i-- > 0;) {
    if (gates[i].kind != FIGATE_CLASSID) continue;
    const bool next = i + 1 < gates.size() && gates[i + 1].kind == FIGATE_CLASSID;
    const size_t row = next ? gates[i + 1].count + 1u : 1u;
    gates[i].count = static_cast<uint8_t>(std::min(row, kSigMaxClassIdRow));
  }
  for (size_t r = 0; r < runs.size(); ++r) gates[runs[r].first].run = static_cast<uint8_t>(r + 1);
}

// A table written in this source, assembled and indexed when it is compiled.
// Records is a constexpr array of FISigSource numbered 1, 2, 3, ...; Name the
// table's name in its records' keys. ByFirstByte indexes the records by the
// byte at offset 0 (FISigTableView::first_byte_sets), where every record
// seeks first; the built-in table's walk goes record by record.
template <const auto& Records, const std::string_view& Name, bool ByFirstByte = false>
struct FISigCompiledTable {
  static constexpr size_t kSize = FISigAssembledSize(Records);
  static constexpr std::array<uint8_t, kSize> kCode = FISigAssembleTable<kSize>(Records);
  static constexpr size_t kCount = FISigCountRecords(kCode);
  static_assert(kCount == std::size(Records), "the walk finds every record written");

  static constexpr std::array<uint32_t, kCount + 1> kStarts = [] {
    std::array<uint32_t, kCount + 1> starts{};
    FISigFindStarts(kCode, starts);
    return starts;
  }();
  static_assert(kStarts[kCount] == kSize, "the walk ends at the table's end");

  static constexpr std::array<FISigFullGate, kCount> kFullGates = [] {
    std::array<FISigFullGate, kCount> gates{};
    for (size_t i = 0; i < kCount; ++i) gates[i] = FISigGateOf(kCode, kStarts[i], kStarts[i + 1]);
    return gates;
  }();

  static constexpr std::array<FISigGate, kCount> kGatesAlone = [] {
    std::array<FISigGate, kCount> gates{};
    for (size_t i = 0; i < kCount; ++i) gates[i] = kFullGates[i].gate;
    return gates;
  }();

  static constexpr std::array<FISigGate, kCount> kNextGates = [] {
    std::array<FISigGate, kCount> gates{};
    for (size_t i = 0; i < kCount; ++i) gates[i] = kFullGates[i].next;
    return gates;
  }();

  static constexpr std::array<FISigGateDetail, kCount> kDetails = [] {
    std::array<FISigGateDetail, kCount> details{};
    for (size_t i = 0; i < kCount; ++i) details[i] = kFullGates[i].detail;
    return details;
  }();

  static constexpr size_t kRunCount = FISigCountRuns(kGatesAlone);

  static constexpr std::array<FISigGateRun, kRunCount> kRuns = [] {
    std::array<FISigGateRun, kRunCount> runs{};
    FISigBuildRuns(kGatesAlone, runs);
    return runs;
  }();

  static constexpr std::array<FISigGate, kCount> kGates = [] {
    std::array<FISigGate, kCount> gates = kGatesAlone;
    FISigLinkGates(gates, kRuns);
    return gates;
  }();

  static constexpr std::array<FISigKey, kCount> kKeys = [] {
    std::array<FISigKey, kCount> keys{};
    for (size_t i = 0; i < kCount; ++i) FISigFormatKey(keys[i], Name, Records[i].number);
    return keys;
  }();

  static constexpr bool kRecordsSeekFirst = [] {
    for (size_t i = 0; i < kCount; ++i)
      if (!FISigSeeksFirst(std::span<const uint8_t>(kCode.data(), kSize), kStarts[i])) return false;
    return true;
  }();
  static constexpr size_t kSetWords = kRecordsSeekFirst && ByFirstByte ? FISigSetWords(kCount) : 0;
  static constexpr std::array<uint64_t, 256 * kSetWords> kFirstByteSets = [] {
    std::array<uint64_t, 256 * kSetWords> sets{};
    if constexpr (kSetWords != 0) FISigBuildFirstByteSets(kGatesAlone, sets);
    return sets;
  }();

  static constexpr size_t kGroupCount = kSetWords != 0 ? FISigCountOffsetGroups(kGatesAlone) : 0;
  static constexpr std::array<FISigOffsetGroup, kGroupCount> kOffsetGroups = [] {
    std::array<FISigOffsetGroup, kGroupCount> groups{};
    if constexpr (kGroupCount != 0) FISigBuildOffsetGroups(kGatesAlone, groups);
    return groups;
  }();
  static constexpr std::array<uint64_t, kSetWords> kGroupedSet = [] {
    std::array<uint64_t, kSetWords> words{};
    if constexpr (kSetWords != 0) FISigBuildGroupedSet(kGatesAlone, words);
    return words;
  }();

  static constexpr FISigTableView kView{Name,
                                        kCode.data(),
                                        kSize,
                                        kStarts.data(),
                                        kCount,
                                        kGates.data(),
                                        kDetails.data(),
                                        kRuns.data(),
                                        kRunCount,
                                        kKeys.data(),
                                        Records,
                                        kSetWords != 0 ? kFirstByteSets.data() : nullptr,
                                        kSetWords,
                                        kSetWords != 0 ? kNextGates.data() : nullptr,
                                        kSetWords != 0 ? kOffsetGroups.data() : nullptr,
                                        kGroupCount,
                                        kSetWords != 0 ? kGroupedSet.data() : nullptr};
};

// FISigNextRecord over a view's bytecode.
inline size_t FISigNextRecordIn(const FISigTableView& table, size_t start) {
  return FISigNextRecord(std::span<const uint8_t>(table.code, table.size), start);
}
