#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/catalogue.h"
#include "formats/extended_ids.h"
#include "formats/ids.h"
#include "formats/mime_aliases.h"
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

// ---- Against shared-mime-info's database ---------------------------------------------

constexpr const char* kMimeSource = "/usr/share/mime/packages/freedesktop.org.xml";

// The canonical types of the database and, for each alias, the type it
// stands for, read from the package's source: every <mime-type type="...">
// element and the <alias type="..."/> elements inside it.
struct MimeDatabase {
  std::set<std::string> canonical;
  std::map<std::string, std::string> aliases;
};

std::string Lowered(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const MimeDatabase& Database() {
  static const MimeDatabase db = [] {
    MimeDatabase d;
    std::ifstream in(kMimeSource);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string type_open = "<mime-type type=\"", alias_open = "<alias type=\"";
    std::string current;
    size_t at = 0;
    while (true) {
      const size_t type_at = xml.find(type_open, at), alias_at = xml.find(alias_open, at);
      if (type_at == std::string::npos && alias_at == std::string::npos) break;
      const bool is_type = alias_at == std::string::npos || (type_at != std::string::npos && type_at < alias_at);
      const size_t start = (is_type ? type_at + type_open.size() : alias_at + alias_open.size());
      const size_t end = xml.find('"', start);
      const std::string value = Lowered(xml.substr(start, end - start));
      if (is_type) {
        current = value;
        d.canonical.insert(value);
      } else {
        d.aliases[value] = current;
      }
      at = end;
    }
    return d;
  }();
  return db;
}

// The catalogue's types that are not canonical in shared-mime-info, and why.
struct MimeException {
  const char* mime;
  const char* reason;
};
const MimeException kNotInSharedMimeInfo[] = {
    {"application/macwriteii", "IANA-registered; shared-mime-info has no MacWrite II type"},
    {"application/vnd.ms-outlook", "IANA-registered; shared-mime-info has no Outlook message type"},
    {"application/vnd.ms-project", "IANA-registered; shared-mime-info has no Project type"},
    {"application/vnd.lotus-freelance", "IANA-registered; shared-mime-info has no Freelance type"},
    {"application/x-director", "the established type of Director movies (Apache httpd's mime.types)"},
    {"image/x-cmx", "the established type of Corel CMX (Apache httpd's mime.types)"},
    {"image/x-dcx", "the established type of DCX images (PRONOM x-fmt/348, libmagic)"},
    {"image/x-gem", "the established type of GEM images (libmagic's magic files)"},
    {"application/mp4", "IANA-registered (RFC 4337); shared-mime-info types only MP4 audio and video"},
    {"application/tzif", "IANA-registered (RFC 8536); shared-mime-info has no time-zone data type"},
    {"application/vnd.hp-pclxl", "IANA-registered; shared-mime-info has no PCL XL type"},
    {"application/vnd.ms-fontobject", "IANA-registered; shared-mime-info has no Embedded OpenType type"},
    {"application/wasm", "IANA-registered; shared-mime-info has no WebAssembly type"},
    {"audio/eac3", "IANA-registered (RFC 4598); shared-mime-info has no E-AC-3 type"},
    {"image/vnd.radiance", "IANA-registered; shared-mime-info has no Radiance HDR type"},
    {"video/h264", "IANA-registered (RFC 6184); shared-mime-info has no H.264 stream type"},
    {"video/h265", "IANA-registered (RFC 7798); shared-mime-info has no H.265 stream type"},
    {"application/x-dmp", "libmagic's type of Windows minidumps"},
    {"application/x-git", "libmagic's type of Git pack files"},
    {"application/x-mach-binary", "libmagic's type of Mach-O files"},
    {"application/x-ms-shortcut", "libmagic's type of Windows shortcuts"},
    {"application/x-terminfo", "libmagic's type of compiled terminfo entries"},
    {"application/x-terminfo2", "libmagic's type of terminfo entries with 32-bit numbers"},
    {"audio/x-adx", "libmagic's type of CRI ADX audio"},
    {"audio/x-w64", "libmagic's type of Wave64 audio"},
    {"image/bpg", "libmagic's type of BPG images"},
    {"image/x-portable-arbitrarymap", "libmagic's type of Netpbm PAM images"},
    {"image/x-qoi", "libmagic's type of QOI images"},
    {"application/tei+xml", "IANA-registered (RFC 6129); shared-mime-info has no TEI type"},
    {"application/dita+xml", "IANA-registered; shared-mime-info has no DITA type"},
    {"application/x-plist", "the established type of Apple XML property lists"},
    {"model/vnd.collada+xml", "IANA-registered; shared-mime-info has no COLLADA type"},
    {"model/x3d+xml", "IANA-registered; shared-mime-info has no X3D type"},
    {"application/vnd.recordare.musicxml+xml", "IANA-registered; shared-mime-info has no MusicXML type"},
    {"application/x-ndjson", "the established type of newline-delimited JSON"},
    {"text/x-vnote", "customary type of vNote files; shared-mime-info has none"},
    {"text/x-xxencode", "customary type of xxencoded text; shared-mime-info has none"},
    {"text/x-yenc", "customary type of yEnc text; shared-mime-info has none"},
};

TEST(FormatMime, EveryTypeIsCanonicalInSharedMimeInfoOrListedWithItsReason) {
  const MimeDatabase& db = Database();
  ASSERT_GT(db.canonical.size(), 500u) << "cannot read " << kMimeSource;
  std::map<std::string, int> uses;
  for (const MimeException& e : kNotInSharedMimeInfo) {
    EXPECT_EQ(db.canonical.count(e.mime), 0u) << e.mime << " is canonical now: drop it from the list";
    EXPECT_EQ(db.aliases.count(e.mime), 0u) << e.mime << " is an alias: use its canonical type";
    uses[e.mime] = 0;
  }
  for (const UTFormatInfo* f = UTNextFormat(nullptr); f != nullptr; f = UTNextFormat(f)) {
    if (f->mime == nullptr) continue;
    const auto listed = uses.find(f->mime);
    if (listed != uses.end()) {
      ++listed->second;
      continue;
    }
    EXPECT_EQ(db.canonical.count(f->mime), 1u) << f->id << ": " << f->mime << " is not canonical"
                                              << (db.aliases.count(f->mime) ? " (an alias)" : "");
  }
  for (const auto& [mime, count] : uses) EXPECT_GT(count, 0) << mime << " is listed but unused";
}

TEST(FormatMime, TheAliasTableIsTheDatabases) {
  const MimeDatabase& db = Database();
  ASSERT_GT(db.aliases.size(), 100u) << "cannot read " << kMimeSource;
  const std::span<const FIMimeAlias> table = FIMimeAliases();
  for (size_t i = 0; i < table.size(); ++i) {
    if (i > 0) { EXPECT_LT(std::string(table[i - 1].alias), table[i].alias) << "not sorted at " << i; }
    const auto it = db.aliases.find(table[i].alias);
    ASSERT_NE(it, db.aliases.end()) << table[i].alias << " is no alias in the database";
    EXPECT_EQ(it->second, table[i].canonical) << table[i].alias;
  }
  // Every alias of a type the catalogue gives is in the table.
  std::set<std::string> used;
  for (const UTFormatInfo* f = UTNextFormat(nullptr); f != nullptr; f = UTNextFormat(f))
    if (f->mime != nullptr) used.insert(f->mime);
  std::set<std::string> in_table;
  for (const FIMimeAlias& a : table) in_table.insert(a.alias);
  for (const auto& [alias, canonical] : db.aliases)
    if (used.count(canonical)) { EXPECT_EQ(in_table.count(alias), 1u) << alias << " -> " << canonical; }
}

// ---- Labels, PRONOM identifiers and names --------------------------------------------------

bool IsLabel(const char* s) {
  const size_t n = std::strlen(s);
  if (n == 0 || n > 40) return false;
  for (size_t i = 0; i < n; ++i) {
    const char c = s[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (letter) continue;
    if ((c != '-' && c != '.') || i == 0 || i + 1 == n || s[i + 1] == '-' || s[i + 1] == '.') return false;
  }
  return true;
}

bool IsPuid(const char* s) {
  const char* digits = std::strncmp(s, "fmt/", 4) == 0     ? s + 4
                       : std::strncmp(s, "x-fmt/", 6) == 0 ? s + 6
                                                            : nullptr;
  if (digits == nullptr || *digits == 0 || *digits == '0') return false;
  for (; *digits != 0; ++digits)
    if (*digits < '0' || *digits > '9') return false;
  return true;
}

TEST(FormatLabels, TheFormOfLabelsAndPronomIdentifiers) {
  const struct {
    const char* text;
    bool label;
  } labels[] = {{"png", true},       {"wordperfect-5.1", true}, {"doc-word97", true},
                {"", false},         {"PNG", false},            {"-png", false},
                {"png-", false},     {"a--b", false},           {"a.-b", false},
                {"word perfect", false}, {"doc_word", false}};
  for (const auto& c : labels) EXPECT_EQ(IsLabel(c.text), c.label) << c.text;
  for (const char* good : {"fmt/40", "x-fmt/394"}) EXPECT_TRUE(IsPuid(good)) << good;
  for (const char* bad : {"fmt/", "fmt/04", "x-fmt/39a", "fmt40", "FMT/40"}) EXPECT_FALSE(IsPuid(bad)) << bad;
}

TEST(FormatLabels, EveryAnswerableIdHasAUniqueWellFormedLabel) {
  std::map<std::string, uint16_t> labels;
  for (uint16_t id : AnswerableIds()) {
    const UTFormatInfo* f = UTFindFormat(id);
    ASSERT_NE(f, nullptr) << id;
    ASSERT_NE(f->label, nullptr) << id << " has no label";
    EXPECT_TRUE(IsLabel(f->label)) << id << ": \"" << f->label << "\"";
    const auto [it, fresh] = labels.emplace(f->label, id);
    EXPECT_TRUE(fresh) << id << " and " << it->second << " share the label " << f->label;
    if (f->puid != nullptr) { EXPECT_TRUE(IsPuid(f->puid)) << id << ": " << f->puid; }
  }
}

// Released labels never change; these are the ones scripts are known to use.
TEST(FormatLabels, ReleasedLabelsStayAsTheyAre) {
  const struct {
    uint16_t id;
    const char* label;
  } released[] = {{kFmtPng, "png"},         {kFmtWord97, "doc-word97"}, {kFmtWordPerfect51, "wordperfect-5.1"},
                  {kFmtPdf, "pdf"},         {kFmtZip, "zip"},           {kFmtGzip, "gzip"},
                  {kFmtUnknown, "unknown"}, {kFmtText, "text"}};
  for (const auto& r : released) {
    ASSERT_NE(UTFindFormat(r.id), nullptr) << r.id;
    EXPECT_STREQ(UTFindFormat(r.id)->label, r.label) << r.id;
  }
}

TEST(FormatNames, NoNameIsAPlaceholder) {
  for (uint16_t id : AnswerableIds()) {
    const std::string name = Lowered(UTFindFormat(id)->name);
    for (const char* word : {"format ", "variant "}) {
      const size_t at = name.find(word);
      EXPECT_TRUE(at == std::string::npos || !std::isdigit(static_cast<unsigned char>(name[at + std::strlen(word)])))
          << id << ": " << name;
    }
    EXPECT_EQ(name.find(std::to_string(id)), std::string::npos) << id << ": " << name;
  }
}

// ---- Lookup by MIME type and by label ----------------------------------------------------

TEST(FormatLookup, ByMimeTypeWithAliasesCaseAndParameters) {
  const struct {
    const char* mime;
    uint16_t id;  // 0: no entry
  } cases[] = {
      {"image/png", kFmtPng},
      {"IMAGE/PNG", kFmtPng},
      {"image/png; charset=binary", kFmtPng},
      {"  image/png  ", kFmtPng},
      {"application/x-gzip", kFmtGzip},           // alias of application/gzip
      {"text/rtf", kFmtRtf},                      // alias of application/rtf
      {"audio/vnd.wave", kFmtWav},                // alias of audio/x-wav
      {"application/x-shockwave-flash", kFmtSwf1},  // alias of application/vnd.adobe.flash.movie
      {"image/x-MS-bmp", kFmtBmp},                // alias, in the database's own case
      {"application/msword", kFmtWordDos1To4},    // the lowest of the IDs that share it
      {"application/octet-stream", kFmtUnknown},  // what every entry without a type says
      {"application/x-zip", kFmtZip},
      {"application/vnd.adobe.flash-movie", 0},   // not a type at all
      {"image/nothing", 0},
      {"image", 0},
      {"", 0},
      {";", 0},
  };
  for (const auto& c : cases) {
    const UTFormatInfo* f = UTFindFormatByMime(c.mime);
    if (c.id == 0) {
      EXPECT_EQ(f, nullptr) << c.mime;
    } else {
      ASSERT_NE(f, nullptr) << c.mime;
      EXPECT_EQ(f->id, c.id) << c.mime;
    }
  }
  EXPECT_EQ(UTFindFormatByMime(nullptr), nullptr);
  EXPECT_EQ(UTFindFormatByMime(std::string(200, 'a').c_str()), nullptr);
  EXPECT_EQ(UTFindFormatByMime(("image/png" + std::string(200, ' ')).c_str()), nullptr);
}

TEST(FormatLookup, EveryEntryIsFoundByItsLabelAndItsTypeByItsMime) {
  for (const UTFormatInfo* f = UTNextFormat(nullptr); f != nullptr; f = UTNextFormat(f)) {
    if (f->label != nullptr) { EXPECT_EQ(UTFindFormatByLabel(f->label), f) << f->label; }
    if (f->mime == nullptr) continue;
    const UTFormatInfo* by_mime = UTFindFormatByMime(f->mime);
    ASSERT_NE(by_mime, nullptr) << f->mime;
    EXPECT_STREQ(by_mime->mime, f->mime);
    // Where IDs share a type, the built-in one comes first, then the lowest.
    const bool same_block = (by_mime->id >= 2000 && by_mime->id < 4000) == (f->id >= 2000 && f->id < 4000);
    if (std::strcmp(f->mime, "application/octet-stream") != 0 && same_block) { EXPECT_LE(by_mime->id, f->id) << f->mime; }
  }
  for (const char* miss : {"PNG", "png ", "", "doc", "word97"}) EXPECT_EQ(UTFindFormatByLabel(miss), nullptr) << miss;
  EXPECT_EQ(UTFindFormatByLabel(nullptr), nullptr);
}

// ---- Files written by real writers -------------------------------------------------------

// Made by scripts/make_name_fixtures.sh with LibreOffice and Gnumeric.
TEST(FormatFixtures, FilesFromRealWritersGetTheirNameLabelAndType) {
  const struct {
    const char* file;
    uint16_t id;
    const char* name;
    const char* label;
    const char* mime;
  } cases[] = {
      {"word97.doc", kFmtWord97To2003, "Microsoft Word 97-2003 document", "doc-word97-2003", "application/msword"},
      {"excel95.xls", kFmtExcel5, "Microsoft Excel 5.0/95 workbook", "xls-excel5", "application/vnd.ms-excel"},
      {"excel97.xls", kFmtExcel2000, "Microsoft Excel 2000-2003 workbook", "xls-excel2000", "application/vnd.ms-excel"},
      {"table.db", kFmtParadox4, "Paradox table (later header layout)", "paradox-later", "application/octet-stream"},
      {"text.rtf", kFmtRtf, "RTF document", "rtf", "application/rtf"},
      {"text.pdf", kFmtPdf, "PDF document", "pdf", "application/pdf"},
      {"text.html", kFmtHtml, "HTML document", "html", "text/html"},
      {"word2003.xml", kFmtXml, "XML document", "xml", "application/xml"},
      {"slide.wmf", kFmtWmfPlaceable, "Windows metafile (placeable)", "wmf-placeable", "image/wmf"},
      {"slide.emf", kFmtEmf, "Windows enhanced metafile (EMF)", "emf", "image/emf"},
      {"slide.eps", kFmtPostScript, "PostScript document", "postscript", "application/postscript"},
      {"slide.png", kFmtPng, "PNG image", "png", "image/png"},
      {"slide.gif", kFmtGif, "GIF image", "gif", "image/gif"},
      {"slide.jpg", kFmtJpegProgressive, "JPEG image (progressive)", "jpeg-progressive", "image/jpeg"},
  };
  for (const auto& c : cases) {
    const std::string path = std::string(ZOVFI_SOURCE_DIR) + "/tests/fixtures/names/" + c.file;
    FormatId id = 0;
    char name[128] = "";
    ASSERT_EQ(FIIdFileEx(IOSPEC_PATH, path.c_str(), 0, &id, name, sizeof name), 0) << c.file;
    EXPECT_EQ(id, c.id) << c.file;
    EXPECT_STREQ(name, c.name) << c.file;
    const UTFormatInfo* f = UTFindFormat(id);
    ASSERT_NE(f, nullptr) << c.file;
    EXPECT_STREQ(f->label, c.label) << c.file;
    EXPECT_STREQ(f->mime, c.mime) << c.file;
  }
}

}  // namespace
