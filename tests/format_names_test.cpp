#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/extended_ids.h"
#include "sig/interpreter.h"
#include "sig/extended_table.h"
#include "sig/registry.h"
#include "sig/table.h"
#include "zovfi.h"
#include "zovut.h"
#include "zovut_formats.h"

namespace {

constexpr uint32_t kNameBase = 0x10000;

struct RecordEnd {
  bool check;
  uint16_t id;
};

// The operation that ends each record of the built table: the four bytes in
// front of its FF E0 end marker, FF 08 id (an answer) or FF 0C id (a check).
std::vector<RecordEnd> RecordEnds(const FISigTableView& table = FIBuiltinTable) {
  std::vector<RecordEnd> ends;
  for (size_t at = 0, next; at < table.size; at = next) {
    next = FISigNextRecordIn(table, at);
    // The last record is followed by FF E1, which FINextRecord does not step over.
    const size_t end = next == table.size ? table.size - 2 : next;
    EXPECT_GE(end - at, 6u) << "record at " << at;
    if (end - at < 6) break;
    const uint8_t* op = table.code + end - 6;
    EXPECT_EQ(op[4], SIG_OP);
    EXPECT_EQ(op[5], SIG_END);
    EXPECT_EQ(op[0], SIG_OP) << "record at " << at;
    EXPECT_TRUE(op[1] == SIG_RESULT || op[1] == SIG_CHECK) << "record at " << at;
    ends.push_back({op[1] == SIG_CHECK, static_cast<uint16_t>(op[2] | (op[3] << 8))});
  }
  return ends;
}

// Every ID an identification can end with: the answers of the records, the
// answers of the checks, and the two fallbacks.
std::set<uint16_t> AnswerableIds() {
  std::set<uint16_t> ids{FIID_UNKNOWN, FIID_TEXT};
  for (const RecordEnd& e : RecordEnds()) {
    if (!e.check) ids.insert(e.id);
  }
  for (const FICheckEntry& c : FICheckRegistry)
    for (uint16_t id : c.answers)
      if (id != 0) ids.insert(id);
  // The extended table's records and checks, and the driver's answer for an
  // empty file.
  ids.insert(FIID_EMPTY);
  for (const FISigTableView* table : {&FIExtendedStrongTable(), &FIExtendedWeakTable()})
    for (const RecordEnd& e : RecordEnds(*table))
      if (!e.check) ids.insert(e.id);
  for (const FICheckEntry& c : FIExtendedCheckRegistry)
    for (uint16_t id : c.answers)
      if (id != 0) ids.insert(id);
  return ids;
}

bool IsToken(const char* s, size_t n) {
  if (n == 0) return false;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (!(std::islower(c) || std::isdigit(c) || c == '.' || c == '-' || c == '+')) return false;
  }
  return true;
}

// type/subtype, lower case, with one of the registered top-level types.
bool IsMimeType(const char* mime) {
  static const std::set<std::string> kTopLevel = {"application", "audio", "font", "image",
                                                  "message",     "model", "text", "video"};
  const char* slash = std::strchr(mime, '/');
  if (slash == nullptr) return false;
  const std::string top(mime, slash);
  return kTopLevel.count(top) == 1 && IsToken(slash + 1, std::strlen(slash + 1));
}

// "" or lower-case extensions without dots, separated by single '/'.
bool IsExtensionList(const char* list) {
  if (*list == 0) return true;
  for (const char* p = list;;) {
    const char* slash = std::strchr(p, '/');
    const size_t n = slash != nullptr ? static_cast<size_t>(slash - p) : std::strlen(p);
    if (n == 0) return false;
    for (size_t i = 0; i < n; ++i) {
      const unsigned char c = static_cast<unsigned char>(p[i]);
      if (!(std::islower(c) || std::isdigit(c))) return false;
    }
    if (slash == nullptr) return true;
    p = slash + 1;
  }
}

TEST(FormatNames, TheWalkReadsAnAnswerOrACheckAtTheEndOfEveryRecord) {
  const std::vector<RecordEnd> ends = RecordEnds();
  EXPECT_EQ(ends.size(), FIBuiltinTable.count);
  // Every check a record hands over to is registered with its answers.
  for (const FICheckEntry& c : FICheckRegistry) EXPECT_NE(c.answers[0], 0u) << "check " << c.id;
  for (const RecordEnd& e : ends) {
    if (e.check) {
      EXPECT_NE(FIFindCheckEntry(e.id), nullptr) << "check " << e.id;
    }
  }
}

TEST(FormatNames, EveryAnswerableIdHasANameAMimeTypeAndExtensions) {
  for (uint16_t id : AnswerableIds()) {
    const UTFormatInfo* f = UTFindFormat(id);
    ASSERT_NE(f, nullptr) << "no entry for " << id;
    EXPECT_EQ(f->id, id);
    ASSERT_NE(f->name, nullptr);
    ASSERT_NE(f->mime, nullptr);
    ASSERT_NE(f->extensions, nullptr);
    EXPECT_GT(std::strlen(f->name), 0u) << id;
    EXPECT_LT(std::strlen(f->name), 64u) << id << ": " << f->name;
    EXPECT_TRUE(IsMimeType(f->mime)) << id << ": " << f->mime;
    EXPECT_TRUE(IsExtensionList(f->extensions)) << id << ": " << f->extensions;
  }
}

TEST(FormatNames, OnlyAnswerableIdsHaveEntriesAndNoTwoShareAName) {
  const std::set<uint16_t> answerable = AnswerableIds();
  std::map<std::string, uint16_t> names;
  for (uint32_t id = 0; id <= 0xFFFF; ++id) {
    const UTFormatInfo* f = UTFindFormat(static_cast<uint16_t>(id));
    if (f == nullptr) continue;
    EXPECT_EQ(f->id, id);
    EXPECT_EQ(answerable.count(static_cast<uint16_t>(id)), 1u) << id << " is never answered";
    const auto [it, fresh] = names.emplace(f->name, static_cast<uint16_t>(id));
    EXPECT_TRUE(fresh) << id << " and " << it->second << " are both \"" << f->name << "\"";
  }
  EXPECT_EQ(names.size(), answerable.size());
}

TEST(FormatNames, FamiliesTheToolReportsByName) {
  struct Case {
    uint16_t id;
    const char* name;
    const char* mime;
    const char* extensions;
  };
  const Case cases[] = {
      {1574, "PNG image", "image/png", "png"},
      {1501, "TIFF image", "image/tiff", "tif/tiff"},
      {1503, "GIF image", "image/gif", "gif"},
      {1802, "ZIP archive", "application/zip", "zip"},
      {5000, "Windows metafile", "image/wmf", "wmf"},
      {1999, "Unknown format", "application/octet-stream", ""},
      {4022, "Plain text", "text/plain", "txt"},
  };
  for (const Case& c : cases) {
    const UTFormatInfo* f = UTFindFormat(c.id);
    ASSERT_NE(f, nullptr) << c.id;
    EXPECT_STREQ(f->name, c.name);
    EXPECT_STREQ(f->mime, c.mime);
    EXPECT_STREQ(f->extensions, c.extensions);
  }
}

TEST(FormatStrings, TheNameOfEveryAnswerableIdIsItsString) {
  for (uint16_t id : AnswerableIds()) {
    char name[256];
    std::memset(name, 'X', sizeof name);
    ASSERT_EQ(UTGetString(kNameBase + id, name, sizeof name, 0), 0) << id;
    EXPECT_STREQ(name, UTFindFormat(id)->name);
  }
}

TEST(FormatStrings, OtherNumbersAnswerNonZeroAndLeaveAnEmptyString) {
  const uint32_t numbers[] = {
      0,        1574,          // the bare ID is not a string number
      kNameBase,               // ID 0
      kNameBase + 999,         kNameBase + 1052,  // IDs without a name
      kNameBase + 9999,        kNameBase + 0xFFFF,
      kNameBase - 1,           2 * kNameBase + 1574,  // outside the name block
      0xFFFFFFFFu,
  };
  for (uint32_t number : numbers) {
    char name[16];
    std::memset(name, 'X', sizeof name);
    EXPECT_NE(UTGetString(number, name, sizeof name, 0), 0) << number;
    EXPECT_EQ(name[0], 0) << number;
    EXPECT_EQ(name[1], 'X') << number;
  }
}

TEST(FormatStrings, TheCopyIsCutToTheBufferAndAlwaysTerminated) {
  const std::string full = UTFindFormat(1501)->name;  // "TIFF image"
  for (uint32_t size : {1u, 2u, 5u, static_cast<uint32_t>(full.size()),
                        static_cast<uint32_t>(full.size() + 1), 64u}) {
    char buffer[80];
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(UTGetString(kNameBase + 1501, buffer, size, 0), 0) << size;
    const size_t kept = std::min<size_t>(size - 1, full.size());
    EXPECT_EQ(std::string(buffer), full.substr(0, kept)) << size;
    for (size_t i = kept + 1; i < sizeof buffer; ++i) {
      ASSERT_EQ(buffer[i], 'X') << "byte " << i << " written with size " << size;
    }
  }
}

TEST(FormatStrings, NoRoomStoresNothingButStillTellsWhetherTheStringExists) {
  char buffer[8];
  std::memset(buffer, 'X', sizeof buffer);
  EXPECT_EQ(UTGetString(kNameBase + 1574, buffer, 0, 0), 0);
  EXPECT_NE(UTGetString(kNameBase + 1052, buffer, 0, 0), 0);
  for (char c : buffer) EXPECT_EQ(c, 'X');
  EXPECT_EQ(UTGetString(kNameBase + 1574, nullptr, 32, 0), 0);
  EXPECT_NE(UTGetString(kNameBase + 1052, nullptr, 32, 0), 0);
}

// The naming entry points of the library see the same names.
TEST(FormatStrings, EnumerationYieldsExactlyTheNamedIds) {
  std::vector<uint16_t> expected;
  for (uint16_t id : AnswerableIds()) {
    if (id >= 1000 && id < 9999) expected.push_back(id);
  }
  std::vector<uint16_t> seen;
  uint16_t cursor = 0;
  FormatId id = 0;
  char name[256];
  for (int32_t more = FIGetFirstId(&cursor, &id, name, sizeof name); more;
       more = FIGetNextId(&cursor, &id, name, sizeof name)) {
    seen.push_back(id);
    ASSERT_NE(UTFindFormat(id), nullptr) << id;
    EXPECT_STREQ(name, UTFindFormat(id)->name);
    ASSERT_LE(seen.size(), expected.size()) << "enumeration runs on past " << id;
  }
  EXPECT_EQ(id, 9999);
  EXPECT_EQ(seen, expected);

  char png[32];
  EXPECT_EQ(FIGetIDString(1574, png, sizeof png), static_cast<int32_t>(std::strlen("PNG image")));
  EXPECT_STREQ(png, "PNG image");
}

}  // namespace
