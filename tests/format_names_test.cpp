#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/catalogue.h"
#include "sig/interpreter.h"
#include "sig/registry.h"
#include "sig/table.h"
#include "zovfi.h"
#include "zovut.h"
#include "zovut_formats.h"

namespace {

constexpr uint32_t kNameBase = 0x10000;

// What each check can answer besides 0, read from its result table and its
// steps: the IDs it returns itself and those of the checks it hands over to.
struct CheckAnswers {
  uint16_t check;
  std::initializer_list<uint16_t> answers;
};

const CheckAnswers kCheckAnswers[] = {
    {1003, {1003}},
    {1007, {1007, 1006, 1039}},  // level-0 header with or without a letter; level 4
    {1010, {1010}},
    {1018, {1018}},
    {1019, {1019}},
    {1020, {1020, 1024}},  // by the third byte after the layout record
    {1021, {1021}},
    {1023, {1023, 1035}},  // the two dialects
    {1025, {1025}},
    {1034, {1034, 1022, 1033}},  // the three code families
    {1041, {1041}},
    {1057, {1057, 1056}},  // by the last digit of the version line
    {1077, {1077}},
    {1101, {1101, 1147, 1148, 1149}},  // plain, and the three namespaces
    {1108, {1108, 1145, 1999}},        // by version; 1999 when the decoding view fails
    {1132, {1132}},
    {1141, {1141}},
    {1146, {1146, 1126}},
    {1150, {1150, 1151}},
    {1168, {1129, 1130, 1131, 1135, 1136, 1137, 1166, 1167, 1168}},  // digit 3..6, Jp mark
    {1201, {1201, 1202}},
    {1206, {1206, 1207, 1217}},
    {1210, {1210}},
    {1212, {1212}},
    {1213, {1213}},
    {1416, {1416}},
    {1445, {1445}},
    {1446, {1446, 1438}},
    {1504, {1504}},
    {1505, {1505}},
    {1515, {1515, 1516}},  // icon, cursor
    {1518, {1518}},
    {1528, {1528}},
    {1535, {1535, 1599}},  // progressive frame before the first scan
    {1544, {1544}},
    {1557, {1557}},
    {1569, {1569}},
    {1570, {1570}},
    {1571, {1571}},
    {1572, {1572}},
    {1575, {1575}},
    {1580, {1580}},
    {1588, {1588, 1589, 1590}},  // P1/P4, P2/P5, P3/P6
    {1601, {1601}},
    {1705, {1705}},
    {1803, {1803}},
    {1807, {1807}},
    {1814, {1814}},
    // The stream probe: the IDs of its ten names and their follow-ups, and
    // what checks 1146 and 1446 answer when it hands over to them.
    {1999, {1538, 1592, 1543, 1600, 1082, 1146, 1126, 1433, 1555, 1444, 1424, 1446, 1438, 1445}},
};

struct RecordEnd {
  bool check;
  uint16_t id;
};

// The operation that ends each record of the built table: the four bytes in
// front of its FF E0 end marker, FF 08 id (an answer) or FF 0C id (a check).
std::vector<RecordEnd> RecordEnds() {
  std::vector<RecordEnd> ends;
  for (size_t at = 0, next; at < SigTableSize; at = next) {
    next = FINextRecord(at);
    // The last record is followed by FF E1, which FINextRecord does not step over.
    const size_t end = next == SigTableSize ? SigTableSize - 2 : next;
    EXPECT_GE(end - at, 6u) << "record at " << at;
    if (end - at < 6) break;
    const uint8_t* op = SigTable + end - 6;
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
  for (const CheckAnswers& c : kCheckAnswers) ids.insert(c.answers);
  // The refiners' answers (their tests show them answered).
  for (size_t i = 0; i < FIContainerFormats.count; ++i) ids.insert(FIContainerFormats.rows[i].id);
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
  static const std::set<std::string> kTopLevel = {"application", "audio", "image", "message",
                                                  "model",       "text",  "video"};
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
  EXPECT_EQ(ends.size(), 333u);
  // Every check a record hands over to has its answers listed, and the list
  // names exactly the registered checks.
  std::set<uint16_t> listed;
  for (const CheckAnswers& c : kCheckAnswers) {
    EXPECT_TRUE(listed.insert(c.check).second) << "check " << c.check << " listed twice";
    EXPECT_NE(FIFindCheck(c.check), nullptr) << "check " << c.check << " is not registered";
    EXPECT_NE(c.answers.size(), 0u);
  }
  for (size_t i = 0; i < FICheckRegistrySize; ++i) {
    EXPECT_EQ(listed.count(FICheckRegistry[i].id), 1u)
        << "answers of check " << FICheckRegistry[i].id << " not listed";
  }
  for (const RecordEnd& e : ends) {
    if (e.check) {
      EXPECT_EQ(listed.count(e.id), 1u) << "check " << e.id;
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
