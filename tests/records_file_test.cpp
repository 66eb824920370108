// Records files: what the parser accepts walks as a table of its own and
// names its IDs; what it refuses says where and why, and loads nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "api/identify.h"
#include "api/walk.h"
#include "fake_handle.h"
#include "records/loaded_tables.h"
#include "records/records_file.h"
#include "sig/extended_table.h"
#include "sig/interpreter.h"
#include "sig/table.h"
#include "zovfi.h"
#include "zovut_formats.h"

namespace {

const auto kNothingTaken = [](uint16_t) { return false; };

std::unique_ptr<FIRecordsFile> Parse(const std::string& text, std::string* error) {
  return FIParseRecordsFile(text, "my.records", "my", kNothingTaken, error);
}

FormatId Walk(const FISigTableView& view, const std::string& bytes, const char* extension = "\0\0\0") {
  FakeHandle file(bytes);
  FIReader* reader = FIReaderCreate(file.handle());
  const FISigContext context{reinterpret_cast<const uint8_t*>(extension), false, nullptr};
  const FIMatch m = FIWalkTable(view, reader, context, FIIdOptions{});
  FIReaderDestroy(reader);
  return m.record == 0 ? 0 : m.id;
}

std::string TempFile(const std::string& text) {
  char path[] = "/tmp/zovfi-records-XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  return path;
}

const char kAcme[] =
    "# Acme files\n"
    "format 6101 name=\"Acme drawing\" mime=\"application/x-acme\" label=\"acme\" extensions=\"acd/acme\"\n"
    "format 6102 name=\"Acme \\\"old\\\" drawing\" mime=\"application/x-acme-old\"\n"
    "record rewind · \"ACME\" · range 1 0x32..0x39 ⇒ 6101\r\n"
    "record rewind · \"ACME\" ⇒ 6102\n"
    "record ext \"ACD\" ⇒ 6101\n";

}  // namespace

TEST(RecordsFile, AcceptedRecordsWalkAndNameTheirIds) {
  std::string error;
  const auto file = Parse(kAcme, &error);
  ASSERT_NE(file, nullptr) << error;
  const FISigTableView& view = file->table->view();
  EXPECT_EQ(view.count, 3u);
  EXPECT_STREQ(view.keys[1].text, "my:2");
  EXPECT_EQ(view.sources[0].text, "rewind · \"ACME\" · range 1 0x32..0x39 ⇒ 6101");
  EXPECT_EQ(Walk(view, "ACME5 and more"), 6101);
  EXPECT_EQ(Walk(view, "ACME1"), 6102);
  EXPECT_EQ(Walk(view, "xACME5"), 0);
  EXPECT_EQ(Walk(view, "plain", "ACD"), 6101);
  ASSERT_EQ(file->rows.size(), 2u);
  EXPECT_EQ(file->rows[0].id, 6101);
  EXPECT_STREQ(file->rows[0].label, "acme");
  EXPECT_STREQ(file->rows[0].extensions, "acd/acme");
  EXPECT_STREQ(file->rows[1].name, "Acme \"old\" drawing");
  EXPECT_EQ(file->rows[1].label, nullptr);
  EXPECT_STREQ(file->rows[1].extensions, "");
}

TEST(RecordsFile, AFaultRefusesTheFileAndSaysWhere) {
  const std::string kFormat = "format 6001 name=\"A\" mime=\"a/b\"\n";
  struct Case {
    std::string text;
    const char* error;
  };
  const Case kCases[] = {
      {"", "my.records:1:1: no records"},
      {"# only a comment\n" + kFormat, "my.records:1:1: no records"},
      {"recrod rewind ⇒ 6001\n", "my.records:1:1: 'format', 'record' or '#' expected"},
      {"format 5999 name=\"A\" mime=\"a/b\"\n", "my.records:1:8: ID 5999 is outside the user block 6000..9999"},
      {"format 10000 name=\"A\" mime=\"a/b\"\n", "my.records:1:8: ID 10000 is outside the user block 6000..9999"},
      {kFormat + "record rewind · \"PNG\" ⇒ 1574\n", "my.records:2:25: answer 1574 is outside the user block 6000..9999"},
      {kFormat + "record rewind ⇒ check 1150\n", "my.records:2:17: a loaded record cannot hand over to a check"},
      {kFormat + "record rewind · \"A\" ⇒ 6002\n", "my.records:2:23: answer 6002 has no format line in this file"},
      {kFormat + kFormat + "record rewind ⇒ 6001\n", "my.records:2:8: ID 6001 has a format line already"},
      {kFormat + "record rewind · \"AB\n", "my.records:2:20: unterminated quote"},
      {kFormat + "record rewind · \"AB ⇒ 6001\n", "my.records:2:21: character to be written as \\xNN"},
      {kFormat + "record rewind · seek x ⇒ 6001\n", "my.records:2:22: number expected"},
      {kFormat + "record rewind · range 1 0x0g..0x10 ⇒ 6001\n", "my.records:2:28: upper-case hexadecimal digit expected"},
      {kFormat + "record rewind · \"\\xFF\\xE0\" ⇒ 6001\n", "my.records:2:26: FF E0 or FF E1 inside a record"},
      {kFormat + "record rewind ⇒ 0\n", "my.records:2:18: answer 0 is no match"},
      {"format 6001 mime=\"a/b\"\nrecord rewind ⇒ 6001\n", "my.records:1:23: a format needs name="},
      {"format 6001 name=\"A\" mime=\"nonsense\"\n", "my.records:1:27: not a MIME type (type/subtype)"},
      {"format 6001 name=\"A\" mime=\"a/b\" label=\"Big\"\n", "my.records:1:39: a label is lower-case letters, digits and - . +"},
      {"format 6001 name=\"A\x01\" mime=\"a/b\"\n", "my.records:1:20: control character in a value"},
      {"format 6001 name=\"A\" name=\"B\" mime=\"a/b\"\n", "my.records:1:22: field given twice"},
      {std::string("format 6001 name=\"A\" mime=\"a/b\"\nrecord rewind \0 ⇒ 6001\n", 55), "my.records:2:15: NUL byte"},
  };
  for (const Case& c : kCases) {
    std::string error;
    EXPECT_EQ(Parse(c.text, &error), nullptr) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(RecordsFile, LoadedFilesNameTheirIdsAndAFaultyOneLoadsNothing) {
  const size_t before = FILoadedTables().size();
  char error[256];
  const std::string good = TempFile(
      "format 6201 name=\"Loaded one\" mime=\"application/x-loaded-one\" label=\"loaded-one\"\n"
      "record rewind · \"LOAD1\" ⇒ 6201\n");
  ASSERT_EQ(zovfi_load_records(good.c_str(), error, sizeof error), 0) << error;
  ASSERT_EQ(FILoadedTables().size(), before + 1);
  EXPECT_EQ(Walk(*FILoadedTables().back(), "LOAD1"), 6201);
  ASSERT_NE(UTFindFormat(6201), nullptr);
  EXPECT_STREQ(UTFindFormat(6201)->name, "Loaded one");
  EXPECT_EQ(UTFindFormatByLabel("loaded-one"), UTFindFormat(6201));

  // The same IDs again, and a file whose second record is faulty.
  EXPECT_EQ(zovfi_load_records(good.c_str(), error, sizeof error), -EINVAL);
  EXPECT_EQ(std::string(error), good + ":1:8: ID 6201 is named by a records file loaded before");
  const std::string bad = TempFile(
      "format 6202 name=\"Loaded two\" mime=\"application/x-loaded-two\"\n"
      "record rewind · \"LOAD2\" ⇒ 6202\n"
      "record rewind · \"LOAD3\" ⇒ 1999\n");
  EXPECT_EQ(zovfi_load_records(bad.c_str(), error, sizeof error), -EINVAL);
  EXPECT_EQ(std::string(error), bad + ":3:27: answer 1999 is outside the user block 6000..9999");
  EXPECT_EQ(FILoadedTables().size(), before + 1);
  EXPECT_EQ(UTFindFormat(6202), nullptr);

  EXPECT_EQ(zovfi_load_records("/nonexistent/records", error, sizeof error), -ENOENT);
  EXPECT_EQ(std::string(error), "/nonexistent/records: No such file or directory");
  std::remove(good.c_str());
  std::remove(bad.c_str());
}

// Loaded bytecode passes the interpreter's operand bounds: every record of the
// built-in and extended tables, cut at every length and copied to a block of
// exactly that size (so that the sanitizer build sees a read past it), runs
// without reading beyond it and answers nothing for a cut end marker.
TEST(RecordsFile, TheInterpreterStaysWithinCutRecords) {
  const std::string data = "ACME5\x7F" "ELF\x02\x01\x01" + std::string(64, '\0') + "MZ" + std::string(64, 'x');
  FakeHandle file(data, "x.acd");
  const uint8_t extension[3] = {'A', 'C', 'D'};
  const uint8_t class_id[16] = {};
  const FISigContext context{extension, true, class_id};
  size_t runs = 0;
  for (const FISigTableView* view : {&FIBuiltinTable, &FIExtendedStrongTable(), &FIExtendedWeakTable()}) {
    for (size_t i = 0; i < view->count; ++i) {
      const size_t start = view->starts[i], size = view->starts[i + 1] - start;
      for (size_t cut = 0; cut < size; ++cut) {
        std::vector<uint8_t> record(view->code + start, view->code + start + cut);
        FIReader* reader = FIReaderCreate(file.handle());
        const FormatId id = FISigRun(record.data(), record.size(), reader, context);
        FIReaderDestroy(reader);
        // A cut before the answer's operands answers nothing.
        if (cut + 4 < size) {
          EXPECT_EQ(id, 0) << view->name << ":" << i + 1 << " cut at " << cut;
        }
        ++runs;
      }
    }
  }
  EXPECT_GT(runs, FIBuiltinTable.size);
}
