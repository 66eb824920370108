// The refiners over files made by real writers (tests/fixtures/containers,
// scripts/make_container_fixtures.sh): each answers its format with the
// extension flag, and the built-in answer without it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "formats/container_ids.h"
#include "formats/extended_ids.h"
#include "formats/ids.h"
#include "zovfi.h"
#include "zovut.h"
#include "zovut_formats.h"

namespace {

constexpr unsigned kExtended = FIFLAG_EXTTEXT | FIFLAG_EXTENDED;
constexpr unsigned kUncompress = kExtended | FIFLAG_UNCOMPRESS;

std::string Fixture(const char* name) {
  return std::string(ZOVFI_SOURCE_DIR) + "/tests/fixtures/containers/" + name;
}

struct Opened {
  IOHandle* handle = nullptr;
  explicit Opened(const std::string& path) { IOOpen(&handle, IOSPEC_PATH, path.c_str(), 1); }
  ~Opened() {
    if (handle != nullptr) handle->close(handle);
  }
};

struct Case {
  const char* file;
  FormatId builtin;  // the answer without the flag
  FormatId refined;  // with it
  const char* basis;
};

// One line per fixture: its writer is in the fixture script.
const Case kCases[] = {
    // ZIP packages.
    {"pandoc.docx", fiid::kZip, fiid::kDocx, "refine:zip"},
    {"doc.docx", fiid::kZip, fiid::kDocx, "refine:zip"},
    {"table.xlsx", fiid::kZip, fiid::kXlsx, "refine:zip"},
    {"pandoc.pptx", fiid::kZip, fiid::kPptx, "refine:zip"},
    {"pandoc.odt", fiid::kZip, fiid::kOdfText, "refine:zip"},
    {"doc.odt", fiid::kZip, fiid::kOdfText, "refine:zip"},
    {"doc.ott", fiid::kZip, fiid::kOdfTextTemplate, "refine:zip"},
    {"web.oth", fiid::kZip, fiid::kOdfWebTemplate, "refine:zip"},
    {"table.ods", fiid::kZip, fiid::kOdfSpreadsheet, "refine:zip"},
    {"pandoc.odp", fiid::kZip, fiid::kOdfPresentation, "refine:zip"},
    {"pandoc.epub", fiid::kZip, fiid::kEpub, "refine:zip"},
    {"app.jar", fiid::kZip, fiid::kJar, "refine:zip"},
    {"app.war", fiid::kZip, fiid::kWar, "refine:zip"},
    {"app.ear", fiid::kZip, fiid::kEar, "refine:zip"},
    {"place.kmz", fiid::kZip, fiid::kKmz, "refine:zip"},
    {"fixture.nupkg", fiid::kZip, fiid::kNupkg, "refine:zip"},
    // The JAR behind an executable stub, its offsets adjusted by zip -A or not.
    {"app-sfx.exe", fiid::kZipSfx, fiid::kJar, "refine:zip"},
    {"app-sfx-unadjusted.exe", fiid::kZipSfx, fiid::kJar, "refine:zip"},
    {"plain.zip", fiid::kZip, fiid::kZip, "builtin:211"},
    // An encrypted mimetype member is not read: a plain ZIP.
    {"encrypted-odt.zip", fiid::kZip, fiid::kZip, "builtin:211"},
    // Compound documents.
    {"fixture.msi", FIID_UNKNOWN, fiid::kMsi, "refine:compound"},
    // Word and Excel files under a foreign class ID answer what their own
    // class ID gives; the originals keep the built-in answer.
    {"word97-foreign-clsid.doc", FIID_UNKNOWN, kFmtWord97To2003, "refine:compound"},
    {"excel97-foreign-clsid.xls", FIID_UNKNOWN, kFmtExcel97, "refine:compound"},
    {"word97.doc", kFmtWord97To2003, kFmtWord97To2003, "builtin:2"},
    {"excel97.xls", kFmtExcel5, kFmtExcel5, "builtin:4"},
    // XML vocabularies.
    {"comment-first.svg", fiid::kHtml, fiid::kSvg, "refine:xml"},
    {"long.svg", fiid::kXml, fiid::kSvg, "refine:xml"},
    {"page.xhtml", fiid::kXml, fiid::kXhtml, "refine:xml"},
    {"feed.atom", fiid::kXml, fiid::kAtom, "refine:xml"},
    {"feed.rss", fiid::kXml, fiid::kRss, "refine:xml"},
    {"track.gpx", fiid::kXml, fiid::kGpx, "refine:xml"},
    {"style.xsl", fiid::kXml, fiid::kXslt, "refine:xml"},
    {"schema.xsd", fiid::kXml, fiid::kXsd, "refine:xml"},
    {"plist.plist", fiid::kXml, fiid::kPlist, "refine:xml"},
    {"pom.xml", fiid::kXml, fiid::kMavenPom, "refine:xml"},
    {"build.xml", fiid::kXml, fiid::kAnt, "refine:xml"},
    {"layout.xml", fiid::kXml, fiid::kAndroidLayout, "refine:xml"},
    {"docbook5.xml", fiid::kXml, fiid::kDocBook, "refine:xml"},
    {"tei.xml", fiid::kXml, fiid::kTei, "refine:xml"},
    {"book.fb2", fiid::kXml, fiid::kFictionBook, "refine:xml"},
    {"doc.fodt", fiid::kXml, fiid::kFlatOdfText, "refine:xml"},
    {"spreadsheetml2003.xml", fiid::kXml, fiid::kSpreadsheetMl2003, "refine:xml"},
    {"plain.xml", fiid::kXml, fiid::kXml, "builtin:76"},
    // XML the built-in table leaves to the text test.
    {"app.csproj", FIID_TEXT, fiid::kMsBuildProject, "refine:text"},
    // Kinds of text.
    {"script.sh", FIID_TEXT, fiid::kShellScript, "refine:text"},
    {"script.bash", FIID_TEXT, fiid::kBashScript, "refine:text"},
    {"script.py", FIID_TEXT, fiid::kPythonScript, "refine:text"},
    {"script.pl", FIID_TEXT, fiid::kPerlScript, "refine:text"},
    {"data.json", FIID_TEXT, fiid::kJson, "refine:text"},
    {"data.jsonl", FIID_TEXT, fiid::kJsonLines, "refine:text"},
    {"broken.json", FIID_TEXT, FIID_TEXT, "text"},
    {"table.csv", FIID_TEXT, fiid::kCsv, "refine:text"},
    {"cert.pem", FIID_TEXT, fiid::kPemCertificate, "refine:text"},
    {"key.pem", FIID_TEXT, fiid::kPemPrivateKey, "refine:text"},
    {"event.ics", FIID_TEXT, fiid::kICalendar, "refine:text"},
    {"message.eml", FIID_TEXT, fiid::kMailMessage, "refine:text"},
    {"mailbox.mbox", FIID_TEXT, fiid::kMbox, "refine:text"},
    {"data.uu", FIID_TEXT, fiid::kUuencode, "refine:text"},
    {"change.diff", FIID_TEXT, fiid::kDiff, "refine:text"},
    {"Makefile", FIID_TEXT, fiid::kMakefile, "refine:text"},
    {"doc.tex", FIID_TEXT, fiid::kLatex, "refine:text"},
    {"refs.bib", FIID_TEXT, fiid::kBibtex, "refine:text"},
    {"page.1", FIID_TEXT, fiid::kManPage, "refine:text"},
    {"doc.1", FIID_TEXT, fiid::kManPage, "refine:text"},
    {"doc.texi", FIID_TEXT, fiid::kTexinfo, "refine:text"},
    {"hello.c", FIID_TEXT, fiid::kCSource, "refine:text"},
    {"hello.cpp", FIID_TEXT, fiid::kCppSource, "refine:text"},
    {"page.ps", fiid::kPostScript, fiid::kPostScript3, "refine:postscript"},
    // Text the walk and the text test leave unknown, and binary data they call text.
    {"accent-utf8.txt", FIID_UNKNOWN, FIID_TEXT, "refine:unicode-text"},
    {"bom-utf8.txt", FIID_UNKNOWN, FIID_TEXT, "refine:unicode-text"},
    {"utf16le.txt", FIID_UNKNOWN, FIID_TEXT, "refine:unicode-text"},
    {"utf16.svg", FIID_UNKNOWN, FIID_TEXT, "refine:unicode-text"},
    {"nul-bytes.txt", FIID_TEXT, FIID_UNKNOWN, "refine:binary"},
    {"latin1.txt", FIID_UNKNOWN, FIID_UNKNOWN, "none"},
};

TEST(RefineFixtures, EachAnswersItsFormatWithTheFlagAndTheBuiltInAnswerWithout) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    Opened f(Fixture(c.file));
    ASSERT_NE(f.handle, nullptr);
    FormatId old = 0;
    ASSERT_EQ(FIIdHandle(f.handle, FIFLAG_EXTTEXT, &old), 0);
    EXPECT_EQ(old, c.builtin);
    // The old entry point ignores the extension bits.
    ASSERT_EQ(FIIdHandle(f.handle, FIFLAG_EXTTEXT | FIFLAG_EXTENDED | FIFLAG_UNCOMPRESS, &old), 0);
    EXPECT_EQ(old, c.builtin);
    zovfi_result plain{};
    zovfi_identify_handle(f.handle, FIFLAG_EXTTEXT, &plain);
    EXPECT_EQ(plain.id, c.builtin);
    zovfi_result r{};
    zovfi_identify_handle(f.handle, kExtended, &r);
    EXPECT_EQ(r.id, c.refined);
    EXPECT_STREQ(r.basis, c.basis);
    ASSERT_NE(r.name, nullptr);
    ASSERT_NE(r.mime, nullptr);
    if (c.refined >= 3000 && c.refined < 4000) {
      EXPECT_NE(r.label, nullptr);
    }
  }
}

TEST(RefineFixtures, TextAnswersCarryTheirEncoding) {
  const struct {
    const char* file;
    const char* encoding;
  } cases[] = {
      {"accent-utf8.txt", "utf-8"},
      {"bom-utf8.txt", "utf-8"},
      {"utf16le.txt", "utf-16le"},
      {"broken.json", "us-ascii"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Opened f(Fixture(c.file));
    ASSERT_NE(f.handle, nullptr);
    zovfi_result r{};
    zovfi_identify_handle(f.handle, kExtended, &r);
    ASSERT_EQ(r.id, FIID_TEXT);
    EXPECT_STREQ(r.encoding, c.encoding);
    // Without the flag no encoding is given.
    zovfi_identify_handle(f.handle, FIFLAG_EXTTEXT, &r);
    EXPECT_EQ(r.encoding, nullptr);
  }
}

TEST(RefineFixtures, CompressedFilesNameWhatTheyHoldWithTheUncompressFlag) {
  const struct {
    const char* file;
    FormatId outer, id, inner;
  } cases[] = {
      {"files.tar.gz", fiid::kGzip, fiid::kGzip, fiid::kTar},
      {"hello.c.gz", fiid::kGzip, fiid::kGzip, fiid::kCSource},
      {"files.tar.Z", fiid::kCompress, fiid::kCompress, fiid::kTar},
      {"files.tar.bz2", FIID_BZIP2, FIID_BZIP2, fiid::kTar},
      {"files.tar.xz", FIID_XZ, FIID_XZ, fiid::kTar},
      {"files.tar.lzma", FIID_LZMA_ALONE, FIID_LZMA_ALONE, fiid::kTar},
      {"files.tar.zst", FIID_ZSTD, FIID_ZSTD, fiid::kTar},
      {"files.tar.lz4", FIID_LZ4_FRAME, FIID_LZ4_FRAME, fiid::kTar},
      {"files-legacy.tar.lz4", FIID_LZ4_LEGACY, FIID_LZ4_LEGACY, fiid::kTar},
      // Compressed SVG is a format of its own.
      {"drawing.svgz", fiid::kGzip, fiid::kSvgz, 0},
      // A cut stream gives what it holds as far as it goes.
      {"truncated.tar.gz", fiid::kGzip, fiid::kGzip, fiid::kTar},
      // 8 MiB of zeros: decoded up to the bound, and nothing is named.
      {"zeros-bomb.gz", fiid::kGzip, fiid::kGzip, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Opened f(Fixture(c.file));
    ASSERT_NE(f.handle, nullptr);
    zovfi_result r{};
    zovfi_identify_handle(f.handle, kExtended, &r);
    EXPECT_EQ(r.id, c.outer);
    EXPECT_EQ(r.inner, 0);
    zovfi_identify_handle(f.handle, kUncompress, &r);
    EXPECT_EQ(r.id, c.id);
    EXPECT_EQ(r.inner, c.inner);
  }
}

TEST(RefineFixtures, ThreadsRefiningAtOnceAgreeWithOneThread) {
  std::vector<std::string> files;
  for (const Case& c : kCases) files.push_back(c.file);
  for (const char* f : {"files.tar.gz", "files.tar.xz", "files.tar.Z", "drawing.svgz"}) files.push_back(f);
  auto answers = [&] {
    std::vector<FormatId> ids;
    for (const std::string& file : files) {
      Opened f(Fixture(file.c_str()));
      zovfi_result r{};
      if (f.handle != nullptr) zovfi_identify_handle(f.handle, kUncompress, &r);
      ids.push_back(r.id);
      ids.push_back(r.inner);
    }
    return ids;
  };
  const std::vector<FormatId> expected = answers();
  std::vector<std::vector<FormatId>> got(6);
  std::vector<std::thread> threads;
  for (auto& g : got) threads.emplace_back([&g, &answers] { g = answers(); });
  for (std::thread& t : threads) t.join();
  for (const auto& g : got) EXPECT_EQ(g, expected);
}

}  // namespace
