// The walk of tables whose records all seek first (the extended ones): it
// takes only the records that the byte at offset 0 leaves possible and looks
// at their gates' bytes in place. It answers what the record-by-record walk
// of the same table answers, candidates in table order, over handles that
// show their bytes and handles that do not, and passing over records moves
// nothing.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/identify.h"
#include "api/walk.h"
#include "fake_handle.h"
#include "formats/extended_ids.h"
#include "sig/extended_table.h"
#include "sig/table.h"
#include "zovfi.h"

namespace {

// A FakeHandle that also shows its bytes in place, as the contract of views
// asks, and counts how often it was asked.
struct ShowingHandle : FakeHandle {
  int views = 0;
  explicit ShowingHandle(std::vector<uint8_t> bytes) : FakeHandle(std::move(bytes)) { ops.getinfo = Info; }
  static int32_t Info(IOHandle* h, uint32_t code, void* buffer) {
    auto* s = static_cast<ShowingHandle*>(Of(h));
    if (code != IOINFO_VIEW) return GetInfo(h, code, buffer);
    ++s->views;
    auto* view = static_cast<IOView*>(buffer);
    const uint32_t size = static_cast<uint32_t>(s->data.size());
    if (view->offset > size) return -1;
    view->data = s->data.data() + view->offset;
    view->length = size - view->offset;
    return 0;
  }
};

// Every answer of a walk in the order reported, "record:id" each.
std::string Answers(const FISigTableView& table, FakeHandle& file) {
  std::string seen;
  FIIdOptions options;
  options.user = &seen;
  options.candidate = [](void* user, const FIMatch& m) {
    *static_cast<std::string*>(user) += std::to_string(m.record) + ":" + std::to_string(m.id) + " ";
  };
  const uint8_t no_extension[3] = {0, 0, 0};
  const FISigContext context{no_extension, false, nullptr};
  FIReader* reader = FIReaderCreate(file.handle());
  const FIMatch first = FIWalkTable(table, reader, context, options);
  FIReaderDestroy(reader);
  return seen + "first " + std::to_string(first.record);
}

// The same table walked record by record, without the sets by first byte.
FISigTableView RecordByRecord(const FISigTableView& table) {
  FISigTableView plain = table;
  plain.first_byte_sets = nullptr;
  plain.set_words = 0;
  return plain;
}

std::vector<uint8_t> Filler(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>("plain words\n"[i % 12]);
  return bytes;
}

// A UDIF trailer: "koly", version 4, header size 512.
const std::vector<uint8_t> kTrailer = {'k', 'o', 'l', 'y', 0, 0, 0, 4, 0, 0, 2, 0};
constexpr size_t kTrailerBack = 512;

void Put(std::vector<uint8_t>& bytes, size_t at, const std::vector<uint8_t>& what) {
  std::copy(what.begin(), what.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

FormatId StrongAnswer(std::vector<uint8_t> bytes, bool showing) {
  const uint8_t no_extension[3] = {0, 0, 0};
  const FISigContext context{no_extension, false, nullptr};
  ShowingHandle shown(bytes);
  FakeHandle hidden(std::move(bytes));
  FIReader* reader = FIReaderCreate(showing ? shown.handle() : hidden.handle());
  const FIMatch m = FIWalkTable(FIExtendedStrongTable(), reader, context, FIIdOptions{});
  FIReaderDestroy(reader);
  return m.record == 0 ? 0 : m.id;
}

}  // namespace

// The record that seeks 512 bytes back from the end matches its trailer
// there, at any size and over either handle, and not a byte before or after;
// a file shorter than 512 bytes holding it at its start does not match.
TEST(SeekFirstWalk, TrailerBackFromTheEndMatchesOnlyThere) {
  for (bool showing : {true, false}) {
    for (size_t size : {size_t{512}, size_t{513}, size_t{2048 + 700}, size_t{70000}}) {
      for (int shift : {0, -1, 1}) {
        const size_t at = size - kTrailerBack + static_cast<size_t>(shift);
        if (shift < 0 && size == kTrailerBack) continue;
        std::vector<uint8_t> bytes = Filler(size);
        Put(bytes, at, kTrailer);
        const FormatId id = StrongAnswer(bytes, showing);
        const std::string what = std::to_string(size) + " bytes, trailer at " + std::to_string(at) +
                                 (showing ? ", shown" : ", read");
        if (shift == 0)
          EXPECT_EQ(id, FIID_DMG) << what;
        else
          EXPECT_NE(id, FIID_DMG) << what;
      }
    }
    std::vector<uint8_t> short_file = Filler(kTrailerBack - 1);
    Put(short_file, 0, kTrailer);
    EXPECT_NE(StrongAnswer(short_file, showing), FIID_DMG) << "shorter than the trailer's distance";
  }
}

// A record passed over leaves the next ones answering: a minidump header at
// the start answers after the trailer record is passed over, and with a
// trailer at the end both answer, the trailer's record first.
TEST(SeekFirstWalk, RecordsAfterOnesPassedOverStillAnswer) {
  const std::vector<uint8_t> minidump = {'M', 'D', 'M', 'P', 0x93, 0xA7};
  for (bool trailer : {false, true}) {
    std::vector<uint8_t> bytes = Filler(4096);
    Put(bytes, 0, minidump);
    if (trailer) Put(bytes, bytes.size() - kTrailerBack, kTrailer);
    ShowingHandle shown(bytes);
    FakeHandle hidden(bytes);
    const std::string dmg = "48:" + std::to_string(FIID_DMG) + " ";
    const std::string minidump = "175:" + std::to_string(FIID_MINIDUMP) + " ";
    const std::string want = trailer ? dmg + minidump + "first 48" : minidump + "first 175";
    EXPECT_EQ(Answers(FIExtendedStrongTable(), shown), want);
    EXPECT_EQ(Answers(FIExtendedStrongTable(), hidden), want);
  }
}

// Over every extended fixture, whole, cut short within its first block and
// past its far descriptors, and moved one byte on: the walk by first byte
// reports the same answers in the same order as the record-by-record walk,
// through either handle.
TEST(SeekFirstWalk, AnswersAsTheRecordByRecordWalk) {
  const std::string dir = std::string(ZOVFI_SOURCE_DIR) + "/tests/fixtures/extended/";
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.' && std::string(e->d_name) != "cases.inc") names.push_back(e->d_name);
    closedir(d);
  }
  ASSERT_GT(names.size(), 50u);
  size_t answered = 0;
  for (const std::string& name : names) {
    std::ifstream in(dir + name, std::ios::binary);
    const std::vector<uint8_t> whole((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::vector<uint8_t>> inputs = {whole};
    for (size_t keep : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{40}, size_t{600}, size_t{32771},
                        size_t{36868}})
      if (keep < whole.size())
        inputs.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
    inputs.push_back(whole);
    inputs.back().insert(inputs.back().begin(), 0x20);
    for (const std::vector<uint8_t>& bytes : inputs) {
      for (const FISigTableView* table : {&FIExtendedStrongTable(), &FIExtendedWeakTable()}) {
        ASSERT_NE(table->first_byte_sets, nullptr);
        const FISigTableView plain = RecordByRecord(*table);
        ShowingHandle shown_indexed(bytes), shown_plain(bytes);
        FakeHandle hidden_indexed(bytes), hidden_plain(bytes);
        const std::string indexed = Answers(*table, shown_indexed);
        EXPECT_EQ(indexed, Answers(plain, shown_plain)) << name << " " << bytes.size() << " shown";
        EXPECT_EQ(Answers(*table, hidden_indexed), Answers(plain, hidden_plain))
            << name << " " << bytes.size();
        if (indexed.rfind("first 0", 0) != 0) ++answered;
      }
    }
  }
  EXPECT_GT(answered, names.size());  // the comparison covers answers, not only refusals
}

// Text far longer than the farthest gate, which no record matches: the walks
// look at their gates' bytes in place and neither seek nor read the handle
// beyond asking its size once with the first view.
TEST(SeekFirstWalk, PassingOverMovesNothing) {
  ShowingHandle file(Filler(70000));
  EXPECT_EQ(Answers(FIExtendedStrongTable(), file), "first 0");
  EXPECT_EQ(Answers(FIExtendedWeakTable(), file), "first 0");
  EXPECT_EQ(file.reads, 0);
  EXPECT_LE(file.seeks, 4);  // to the end and back, once per walk's reader
  EXPECT_GT(file.views, 0);
}

// The sets, marked value by value where the gates admit few, hold for every
// value exactly the records whose gate at offset 0 admits it and every record
// gated otherwise; the built-in table, whose records do not all seek first,
// has none and is walked record by record.
TEST(SeekFirstWalk, SetsByFirstByteHoldTheRecordsThatMayMatch) {
  EXPECT_EQ(FIBuiltinTable.first_byte_sets, nullptr);
  for (const FISigTableView* table : {&FIExtendedStrongTable(), &FIExtendedWeakTable()}) {
    ASSERT_EQ(table->set_words, (table->count + 63) / 64);
    for (unsigned v = 0; v < 256; ++v) {
      const uint64_t* set = table->first_byte_sets + v * table->set_words;
      for (size_t i = 0; i < table->set_words * 64; ++i) {
        const bool marked = (set[i / 64] >> (i % 64) & 1) != 0;
        bool want = false;
        if (i < table->count) {
          const FISigGate& g = table->gates[i];
          want = g.kind != FIGATE_BYTE || g.offset != 0 || FIGateAdmits(g, static_cast<uint8_t>(v));
        }
        EXPECT_EQ(marked, want) << table->name << " record " << i + 1 << " value " << v;
      }
    }
  }
}

// Records settled without running them, by their second byte or by the one
// look at a gate's offset that serves all records gated there, answer as
// running them does: the signature in place answers, a wrong second byte, a
// wrong byte further on, or the signature one byte off does not, and a file
// that ends on the second byte is refused. Indexed and record-by-record
// walks agree on each, through either handle.
TEST(SeekFirstWalk, SecondBytesAndSharedOffsetsSettleAsRunning) {
  struct Case {
    size_t at;
    std::string bytes;
    size_t size;  // of the file, filler around the bytes
    FormatId want;  // 0: the record's format is not answered
  };
  const Case cases[] = {
      {0, std::string("TZif\x32", 5), 4096, FIID_TZIF},
      {0, std::string("TXif\x32", 5), 4096, 0},   // second byte refused
      {0, std::string("TZif\x33", 5), 4096, FIID_TZIF},  // the record for version 3
      {0, "T", 1, 0},                             // ends before the second byte
      {1080, "M.K.", 4096, FIID_MOD},
      {1080, "M!K.", 4096, 0},                    // second byte refused
      {1080, "M.K!", 4096, 0},                    // a later byte refused
      {1081, "M.K.", 4096, 0},                    // one byte off
      {1080, "M", 1081, 0},                       // ends on the shared offset's byte
      {56, "ARM\x64", 70000, FIID_LINUX_KERNEL_ARM64},
      {56, "ARN\x64", 70000, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = Filler(c.size);
    Put(bytes, c.at, std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
    const std::string what = c.bytes + " at " + std::to_string(c.at);
    for (bool showing : {true, false}) {
      EXPECT_EQ(StrongAnswer(bytes, showing), c.want) << what << (showing ? ", shown" : ", read");
      ShowingHandle shown_indexed(bytes), shown_plain(bytes);
      FakeHandle hidden_indexed(bytes), hidden_plain(bytes);
      const FISigTableView plain = RecordByRecord(FIExtendedStrongTable());
      if (showing)
        EXPECT_EQ(Answers(FIExtendedStrongTable(), shown_indexed), Answers(plain, shown_plain)) << what;
      else
        EXPECT_EQ(Answers(FIExtendedStrongTable(), hidden_indexed), Answers(plain, hidden_plain)) << what;
    }
  }
}
