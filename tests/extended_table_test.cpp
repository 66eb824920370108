// The extended table over its fixtures (tests/fixtures/extended/, made by
// scripts/make_extended_fixtures.sh): every fixture answers its format from
// the strong list, then the weak one; near-misses answer nothing there; and
// the built-in answers without the flag stay what they were.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/identify.h"
#include "api/walk.h"
#include "extended_walk.h"
#include "fake_handle.h"
#include "formats/extended_ids.h"
#include "sig/extended_table.h"
#include "zovfi.h"

namespace {

std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(ZOVFI_SOURCE_DIR) + "/tests/fixtures/extended/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The extended answer: the strong list, then the weak one; 0 when neither
// answers.
FormatId ExtendedAnswer(std::vector<uint8_t> bytes) {
  FakeHandle file(std::move(bytes));
  return ExtendedTablesAnswer(file);
}

FormatId BuiltinAnswer(std::vector<uint8_t> bytes) {
  FakeHandle file(std::move(bytes));
  FormatId id = 0;
  EXPECT_EQ(FIIdHandle(file.handle(), FIFLAG_EXTTEXT, &id), 0);
  return id;
}

struct Case {
  const char* file;
  FormatId extended;
  FormatId builtin;
};

// clang-format off
constexpr Case kFixtures[] = {
#include "fixtures/extended/cases.inc"
};
// clang-format on

}  // namespace

TEST(ExtendedTable, EveryFixtureAnswersItsFormat) {
  for (const Case& c : kFixtures) EXPECT_EQ(ExtendedAnswer(Fixture(c.file)), c.extended) << c.file;
}

TEST(ExtendedTable, WithoutTheFlagEveryFixtureAnswersAsBefore) {
  for (const Case& c : kFixtures) EXPECT_EQ(BuiltinAnswer(Fixture(c.file)), c.builtin) << c.file;
}

// A fixture cut short within its signature, or moved one byte on, answers
// nothing from the extended table and what it answered without it.
TEST(ExtendedTable, NearMissesAnswerAsBefore) {
  struct Miss {
    const char* file;
    size_t keep;    // bytes kept from the start; 0: all
    bool shifted;   // a byte put before the file
  };
  const Miss kMisses[] = {
      {"elf64-object.o", 3, false},   {"sqlite3.sqlite", 15, false}, {"7z.7z", 5, false},
      {"xz.xz", 5, false},            {"flac.flac", 3, false},       {"webp.webp", 14, false},
      {"mp4.mp4", 10, false},         {"matroska.mkv", 3, false},    {"ogg-vorbis.ogg", 4, false},
      {"mp3.mp3", 3, false},        {"mpeg-ts.ts", 376, false},    {"pyc3.11.pyc", 15, false},
      {"iso9660.iso", 32772, false},  {"mod.mod", 1082, false},      {"dicom.dcm", 131, false},
      {"sqlite3.sqlite", 0, true},    {"rar5.rar", 0, true},         {"mp4.mp4", 0, true},
      {"mpeg-ts.ts", 0, true},        {"ttf.ttf", 0, true},          {"gettext-mo.mo", 0, true},
      {"tzif", 0, true},              {"java-class.class", 0, true}, {"zstd.zst", 0, true},
      {"flac.flac", 0, true},         {"ogg-opus.opus", 0, true},    {"elf64-pie", 0, true},
      {"linux-riscv-image", 59, false}, {"linux-riscv-image", 0, true},
  };
  for (const Miss& m : kMisses) {
    std::vector<uint8_t> bytes = Fixture(m.file);
    if (m.keep != 0) bytes.resize(std::min(bytes.size(), m.keep));
    if (m.shifted) bytes.insert(bytes.begin(), 0x20);
    const std::string what = std::string(m.file) + (m.shifted ? " shifted" : " cut");
    EXPECT_EQ(ExtendedAnswer(bytes), 0) << what;
    const FormatId before = BuiltinAnswer(bytes);
    EXPECT_TRUE(before == FIID_UNKNOWN || before == FIID_TEXT) << what << ": " << before;
  }
}

// Through the library with the flag, as hosts ask: every fixture answers its
// format, but where a fixed signature of the built-in table answers first
// (that answer stands) or a refiner names the container's content. Where the
// built-in signature stands for a whole family (MZ, PNG, 8BPS), the refine
// stage names the member.
TEST(ExtendedTable, WithTheFlagEveryFixtureAnswersItsFormat) {
  struct Standing {
    const char* file;
    FormatId id;
  };
  const Standing kStanding[] = {
      {"h264.h264", 1417},     // 00 00 00, a byte to 08, 00 03 at 16
      {"pfa.t1", 3361},        // PostScript, then the refiner's answer for it
  };
  for (const Case& c : kFixtures) {
    FormatId want = c.extended;
    for (const Standing& s : kStanding)
      if (std::string(s.file) == c.file) want = s.id;
    FakeHandle file(Fixture(c.file), c.file);
    zovfi_result r{};
    ASSERT_EQ(zovfi_identify_handle(file.handle(), FIFLAG_EXTENDED | FIFLAG_EXTTEXT, &r), 0) << c.file;
    EXPECT_EQ(r.id, want) << c.file << " (" << (r.basis != nullptr ? r.basis : "") << ")";
  }
}

// Over a memory handle, which shows its bytes and its size, the walk passes
// over records whose first byte lies past the end of the data: a file that
// ends just after a descriptor's magic, far past the reader's window, still
// answers; one a byte shorter does not.
TEST(ExtendedTable, DescriptorsAtTheEndOfTheDataStillAnswer) {
  struct Cut {
    const char* file;
    size_t magic_end;  // the offset just after the magic that decides
    FormatId id;
  };
  const Cut kCuts[] = {
      {"iso9660.iso", 32769 + 5, FIID_ISO9660},  // CD001 in the first descriptor
      {"udf.iso", 36865 + 5, FIID_UDF},          // BEA01 after two ISO 9660 descriptors
  };
  const uint8_t no_extension[3] = {0, 0, 0};
  const FISigContext context{no_extension, false, nullptr};
  for (const Cut& c : kCuts) {
    std::vector<uint8_t> bytes = Fixture(c.file);
    ASSERT_GE(bytes.size(), c.magic_end) << c.file;
    for (size_t keep : {bytes.size(), c.magic_end, c.magic_end - 1}) {
      IOMemorySpec spec{bytes.data(), static_cast<uint32_t>(keep), nullptr};
      IOHandle* handle = nullptr;
      ASSERT_EQ(IOOpen(&handle, IOSPEC_MEMORY, &spec, 1), 0);
      FIReader* reader = FIReaderCreate(handle);
      FIMatch m = FIWalkTable(FIExtendedStrongTable(), reader, context, FIIdOptions{});
      if (m.record == 0) m = FIWalkTable(FIExtendedWeakTable(), reader, context, FIIdOptions{});
      FIReaderDestroy(reader);
      handle->close(handle);
      if (keep >= c.magic_end)
        EXPECT_EQ(m.id, c.id) << c.file << " cut to " << keep;
      else
        EXPECT_NE(m.id, c.id) << c.file << " cut to " << keep;
    }
  }
}
