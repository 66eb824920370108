// Tables as values: a second table built by the same index builder, at
// compile time and at run time, walked like the built-in one; and the gated
// walk over the built-in table doing exactly the reads that running every
// record in turn does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "api/identify.h"
#include "api/walk.h"
#include "fake_handle.h"
#include "record_sample.h"
#include "sig/owned_table.h"
#include "sig/table.h"
#include "sig/table_index.h"

namespace {

// clang-format off
constexpr FISigSource kTiny[] = {
    {1, R"(rewind · "AB" ⇒ 6001)"},
    {2, R"(rewind · "AC" ⇒ 6002)"},
    {3, R"(seek 4 · "Z" ⇒ 6003)"},
    {4, R"(ext "TXT" ⇒ 6004)"},
    {5, R"(clsid {00000000-0000-0000-0000-000000000001} ⇒ 6005)"},
    {6, R"(rewind · "A" · either 0x42 0x43 ⇒ 6006)"},
};
// clang-format on
constexpr std::string_view kTinyName = "tiny";
using Tiny = FISigCompiledTable<kTiny, kTinyName>;

struct Walked {
  FIMatch first;
  std::vector<std::string> keys;  // every record that answered, in order
};

Walked WalkOver(const FISigTableView& table, const std::string& bytes, const char* name) {
  FakeHandle file(bytes, name);
  FIReader* reader = FIReaderCreate(file.handle());
  uint8_t name_bytes[256] = {};
  std::strncpy(reinterpret_cast<char*>(name_bytes), name, 255);
  uint8_t extension[3];
  FIExtensionOf(name_bytes, false, extension);
  Walked w;
  FIIdOptions options;
  options.user = &w.keys;
  options.candidate = [](void* user, const FIMatch& m) {
    static_cast<std::vector<std::string>*>(user)->push_back(m.key);
  };
  w.first = FIWalkTable(table, reader, FISigContext{extension, false, nullptr}, options);
  FIReaderDestroy(reader);
  return w;
}

// The same records assembled at run time.
std::vector<uint8_t> AssembleAtRunTime(std::span<const FISigSource> records) {
  std::vector<uint8_t> code;
  for (const FISigSource& r : records) {
    const size_t at = code.size();
    code.resize(at + FISigAssembleRecord(r.text));
    FISigAssembleRecord(r.text, code.data() + at, code.size() - at);
  }
  code.push_back(SIG_OP);
  code.push_back(SIG_TABLEEND);
  return code;
}

TEST(TableView, ASecondTableIsIndexedAndWalkedLikeTheBuiltInOne) {
  const FISigTableView& tiny = Tiny::kView;
  ASSERT_EQ(tiny.count, std::size(kTiny));
  EXPECT_EQ(tiny.name, "tiny");
  EXPECT_STREQ(tiny.keys[2].text, "tiny:3");
  // Records 1 and 2 test the byte at 0 one after another: one run.
  ASSERT_EQ(tiny.run_count, 1u);
  EXPECT_EQ(tiny.runs[0].first, 0u);
  EXPECT_EQ(tiny.runs[0].length, 2u);
  EXPECT_EQ(tiny.gates[3].kind, FIGATE_EXT);
  EXPECT_EQ(tiny.gates[4].kind, FIGATE_CLASSID);

  const Walked ac = WalkOver(tiny, "ACxxZ", "a.bin");
  EXPECT_EQ(ac.first.id, 6002);
  EXPECT_EQ(ac.first.record, 2);
  EXPECT_STREQ(ac.first.key, "tiny:2");
  EXPECT_EQ(ac.keys, (std::vector<std::string>{"tiny:2", "tiny:3", "tiny:6"}));
  EXPECT_EQ(WalkOver(tiny, "Q", "notes.txt").first.id, 6004);
  EXPECT_EQ(WalkOver(tiny, "Q", "notes.doc").first.record, 0);
}

TEST(TableView, TheRunTimeBuilderGivesTheCompiledIndex) {
  std::vector<std::string> texts;
  for (const FISigSource& r : kTiny) texts.emplace_back(r.text);
  const FISigOwnedTable owned("tiny", AssembleAtRunTime(kTiny), {}, texts);
  const FISigTableView& a = owned.view();
  const FISigTableView& b = Tiny::kView;
  ASSERT_EQ(a.size, b.size);
  EXPECT_EQ(std::memcmp(a.code, b.code, a.size), 0);
  ASSERT_EQ(a.count, b.count);
  ASSERT_EQ(a.run_count, b.run_count);
  for (size_t i = 0; i <= a.count; ++i) EXPECT_EQ(a.starts[i], b.starts[i]);
  for (size_t i = 0; i < a.count; ++i) {
    EXPECT_EQ(std::memcmp(&a.gates[i], &b.gates[i], sizeof a.gates[i]), 0) << i;
    EXPECT_STREQ(a.keys[i].text, b.keys[i].text);
    EXPECT_EQ(a.sources[i].text, b.sources[i].text);
  }
  EXPECT_EQ(std::memcmp(a.runs[0].admits, b.runs[0].admits, sizeof a.runs[0].admits), 0);
  EXPECT_EQ(WalkOver(a, "ABxxZ", "a").keys, (std::vector<std::string>{"tiny:1", "tiny:3", "tiny:6"}));

  // The built-in table's own bytes give its index too.
  const FISigOwnedTable rebuilt("builtin", std::vector<uint8_t>(FIBuiltinTable.code,
                                                                FIBuiltinTable.code + FIBuiltinTable.size));
  ASSERT_EQ(rebuilt.view().count, FIBuiltinTable.count);
  ASSERT_EQ(rebuilt.view().run_count, FIBuiltinTable.run_count);
  for (size_t i = 0; i < FIBuiltinTable.count; ++i)
    EXPECT_EQ(std::memcmp(&rebuilt.view().gates[i], &FIBuiltinTable.gates[i], sizeof(FISigGate)), 0) << i;
}

// What a walk did to the handle and what it answered.
struct Trace {
  std::vector<int> answering;
  int reads = 0, seeks = 0;
  uint32_t position = 0;
  bool operator==(const Trace&) const = default;
};

struct Handling {
  uint32_t max_read = 4096;
};

// Every record run through the interpreter, one after another, on one reader.
Trace Plain(const FISigTableView& table, const RecordSample& s, Handling h, bool all) {
  FakeHandle file(s.data, s.name);
  file.max_read = h.max_read;
  FIReader* reader = FIReaderCreate(file.handle());
  uint8_t extension[3] = {};
  const FISigContext context{extension, false, nullptr};
  Trace t;
  for (size_t i = 0; i < table.count; ++i) {
    const size_t at = table.starts[i];
    if (FISigRun(table.code + at, table.starts[i + 1] - at, reader, context) == 0) continue;
    t.answering.push_back(static_cast<int>(i + 1));
    if (!all) break;
  }
  t.position = FIReaderTell(reader);
  FIReaderDestroy(reader);
  t.reads = file.reads;
  t.seeks = file.seeks;
  return t;
}

Trace Gated(const FISigTableView& table, const RecordSample& s, Handling h, bool all) {
  FakeHandle file(s.data, s.name);
  file.max_read = h.max_read;
  FIReader* reader = FIReaderCreate(file.handle());
  uint8_t extension[3] = {};
  Trace t;
  FIIdOptions options;
  if (all) {
    options.user = &t.answering;
    options.candidate = [](void* user, const FIMatch& m) {
      static_cast<std::vector<int>*>(user)->push_back(m.record);
    };
  }
  const FIMatch first = FIWalkTable(table, reader, FISigContext{extension, false, nullptr}, options);
  if (!all && first.record != 0) t.answering.push_back(first.record);
  t.position = FIReaderTell(reader);
  FIReaderDestroy(reader);
  t.reads = file.reads;
  t.seeks = file.seeks;
  return t;
}

// Gates settle records without running them, and a run of them shares one
// fetch; where that leaves the reader and what it asks of the handle must be
// what running each record would have done, whatever the reads deliver. The
// samples of the records, each also with the byte that its gate tests changed
// to what the next record of its run admits, so that runs admit and refuse
// in turn, and each padded past the reader's window.
TEST(TableView, GatedWalkReadsAsRunningEveryRecordDoes) {
  std::vector<RecordSample> samples;
  for (size_t i = 0; i < FIBuiltinTable.count; ++i) {
    const size_t at = FIBuiltinTable.starts[i];
    RecordSample s = SynthesizeRecord(FIBuiltinTable.code + at, FIBuiltinTable.starts[i + 1] - at);
    if (s.compound || s.data.empty()) continue;
    s.name = "sample";  // no extension: only bytes decide
    samples.push_back(s);
    // Longer than the reader's window, so that records that seek far or from
    // the end move it away from the run's byte.
    RecordSample longer = s;
    longer.data.resize(3 * 4096, 0x20);
    samples.push_back(longer);
    const FISigGate& gate = FIBuiltinTable.gates[i];
    if (gate.kind == FIGATE_BYTE && gate.offset < s.data.size() && i + 1 < FIBuiltinTable.count) {
      s.data[gate.offset] = FIBuiltinTable.gates[i + 1].a;
      samples.push_back(s);
    }
  }
  ASSERT_GT(samples.size(), FIBuiltinTable.count);
  for (const RecordSample& s : samples) {
    for (uint32_t max_read : {4096u, 700u, 64u}) {
      for (bool all : {false, true}) {
        const Handling h{max_read};
        const Trace plain = Plain(FIBuiltinTable, s, h, all), gated = Gated(FIBuiltinTable, s, h, all);
        ASSERT_EQ(gated.answering, plain.answering) << "max_read " << max_read << " all " << all;
        ASSERT_EQ(gated.position, plain.position) << "max_read " << max_read << " all " << all;
        ASSERT_EQ(gated.reads, plain.reads) << "max_read " << max_read << " all " << all;
      }
    }
  }
}

}  // namespace
