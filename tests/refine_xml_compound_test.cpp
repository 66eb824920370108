// XML vocabularies by root, namespace and DOCTYPE; compound documents by
// class ID and stream names; compressed streams of each codec.
#include <gtest/gtest.h>
#include <lz4.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "compound_doc.h"
#include "deflated.h"
#include "formats/container_ids.h"
#include "formats/extended_ids.h"
#include "formats/ids.h"
#include "refine/compound_kind.h"
#include "refine/decompress.h"
#include "refine/xml_vocabulary.h"
#include "zovfi.h"
#include "zovut.h"

namespace {

std::span<const uint8_t> View(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(XmlVocabulary, RootNamespaceAndDoctype) {
  const struct {
    const char* xml;
    FormatId id;
  } cases[] = {
      {"<?xml version='1.0'?><!-- c --><?pi x?><svg xmlns='http://www.w3.org/2000/svg'/>", fiid::kSvg},
      {"<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\"><svg/>",
       fiid::kSvg},
      {"<kml xmlns='http://earth.google.com/kml/2.1'/>", fiid::kKml},
      {"<grammar xmlns='http://relaxng.org/ns/structure/1.0'/>", fiid::kRelaxNg},
      {"<math xmlns='http://www.w3.org/1998/Math/MathML'><mi>x</mi></math>", fiid::kMathMl},
      {"<!DOCTYPE book PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\" \"docbookx.dtd\"><book/>", fiid::kDocBook},
      {"<!DOCTYPE topic PUBLIC \"-//OASIS//DTD DITA Topic//EN\" \"topic.dtd\"><topic id='t'/>", fiid::kDita},
      {"<fo:root xmlns:fo='http://www.w3.org/1999/XSL/Format'/>", fiid::kXslFo},
      {"<xliff version='1.2' xmlns='urn:oasis:names:tc:xliff:document:1.2'/>", fiid::kXliff},
      {"<COLLADA xmlns='http://www.collada.org/2005/11/COLLADASchema' version='1.4.1'/>", fiid::kCollada},
      {"<X3D profile='Interchange' version='3.3'/>", fiid::kX3d},
      {"<office:document xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0' "
       "office:mimetype='application/vnd.oasis.opendocument.spreadsheet'/>",
       fiid::kFlatOdfSpreadsheet},
      {"<w:wordDocument xmlns:w='http://schemas.microsoft.com/office/word/2003/wordml'/>", fiid::kWordMl2003},
      {"<gnm:Workbook xmlns:gnm='http://www.gnumeric.org/v10.dtd'/>", fiid::kGnumeric},
      {"<abiword template='false'/>", fiid::kAbiWord},
      {"<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
       "\"http://www.musicxml.org/dtds/partwise.dtd\"><score-partwise version='4.0'/>",
       fiid::kMusicXml},
      {"<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'/>", fiid::kXmp},
      {"<soap:Envelope xmlns:soap='http://www.w3.org/2003/05/soap-envelope'/>", fiid::kSoap},
      {"<definitions xmlns='http://schemas.xmlsoap.org/wsdl/'/>", fiid::kWsdl},
      {"<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' xmlns='http://purl.org/rss/1.0/'/>",
       fiid::kRss},
      {"<Project ToolsVersion='4.0' xmlns='http://schemas.microsoft.com/developer/msbuild/2003'/>",
       fiid::kMsBuildProject},
      {"<TEI.2/>", fiid::kTei},
      // The namespace given by a default in the internal subset, beside an
      // ID attribute and an entity: tables the document keeps of its own.
      {"<!DOCTYPE svg [<!ATTLIST svg xmlns CDATA #FIXED 'http://www.w3.org/2000/svg' id ID #IMPLIED>"
       "<!ENTITY e 'x'>]><svg id='a'>&e;</svg>",
       fiid::kSvg},
      {"<!DOCTYPE feed [<!ATTLIST feed xmlns CDATA 'http://www.w3.org/2005/Atom'>]><feed/>", fiid::kAtom},
      // Near misses: the name without its namespace, or an unknown root.
      {"<svg xmlns='http://example.org/not-svg'/>", 0},
      {"<feed/>", 0},
      {"<project name='x'/>", 0},
      {"<notes/>", 0},
      {"not xml at all", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FIXmlVocabularyOf(View(c.xml)), c.id) << c.xml;
}

TEST(XmlVocabulary, UTF16AndCutDocumentsShowTheirRootAndNothingIsPrinted) {
  const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">";
  std::string wide = "\xFF\xFE";
  for (char c : text) wide += std::string{c, '\0'};
  // Cut after the root's start tag: the document is unfinished.
  EXPECT_EQ(FIXmlVocabularyOf(View(wide)), fiid::kAtom);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(FIXmlVocabularyOf(View("<?xml version='1.0'?><a><b></a>&undefined;<<<")), 0);
  EXPECT_EQ(FIXmlVocabularyOf(View("<!DOCTYPE x SYSTEM 'http://example.org/x.dtd' [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><x>&e;</x>")), 0);
  // Bytes the declared encoding cannot convert: libxml2 reports that outside
  // the reader's own error handler.
  EXPECT_EQ(FIXmlVocabularyOf(View("<?xml version='1.0' encoding='ISO-2022-JP'?>\n"
                                   "<svg xmlns='http://www.w3.org/2000/svg'>\xAE\x30'></svg>")),
            fiid::kSvg);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(XmlVocabulary, ReadersOnManyThreadsAgree) {
  const std::string svg = "<!-- x --><svg xmlns='http://www.w3.org/2000/svg'/>";
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) wrong[t] += FIXmlVocabularyOf(View(svg)) != fiid::kSvg;
    });
  for (std::thread& t : threads) t.join();
  for (int w : wrong) EXPECT_EQ(w, 0);
}

std::string Utf16Le(const std::string& text) {
  std::string wide = "\xFF\xFE";
  for (char c : text) wide += std::string{c, '\0'};
  return wide;
}

// Documents in the encodings they declare or show, read one after another
// on one thread: more of them than a thread's reader reads before it is made
// anew, with broken ones between, so that a reset reader is reused and
// replaced.
TEST(XmlVocabulary, EncodingsOneAfterAnother) {
  const struct {
    const char* what;
    std::string xml;
    FormatId id;
  } cases[] = {
      {"EUC-KR text after the root",
       "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\n<rss version=\"2.0\"><channel><title>\xC7\xD1\xB1\xB9</title>",
       fiid::kRss},
      {"Shift_JIS comment before the root, with '\\' and '~' trail bytes",
       "<?xml version='1.0' encoding='Shift_JIS'?><!-- \x95\x5C\x83\x7E --><svg xmlns='http://www.w3.org/2000/svg'/>",
       fiid::kSvg},
      {"windows-1251 attribute of the root",
       "<?xml version='1.0' encoding='windows-1251'?><feed xmlns='http://www.w3.org/2005/Atom' "
       "title='\xCF\xF0\xE8\xEC\xE5\xF0'/>",
       fiid::kAtom},
      {"ISO-2022-JP, read as it is declared",
       "<?xml version='1.0' encoding='ISO-2022-JP'?><rss version='2.0'><title>\x1B$B0!\x1B(B</title>", fiid::kRss},
      {"an encoding no converter knows", "<?xml version='1.0' encoding='x-no-such'?><svg xmlns='http://www.w3.org/2000/svg'/>",
       0},
      {"ASCII declared, a byte beyond it",
       "<?xml version='1.0' encoding='US-ASCII'?><!-- \xE9 --><svg xmlns='http://www.w3.org/2000/svg'/>", 0},
      {"not well-formed", "<?xml version='1.0'?><a><b></a>", 0},
      {"a UTF-8 byte-order mark", "\xEF\xBB\xBF<?xml version='1.0'?><svg xmlns='http://www.w3.org/2000/svg'/>",
       fiid::kSvg},
      {"UTF-16 with a byte-order mark", Utf16Le("<?xml version='1.0' encoding='UTF-16'?><svg xmlns='http://www.w3.org/2000/svg'/>"),
       fiid::kSvg},
      {"UTF-8 text after the root",
       "<?xml version='1.0' encoding='UTF-8'?><rss version='2.0'><title>\xED\x95\x9C\xEA\xB5\xAD</title>", fiid::kRss},
  };
  for (int round = 0; round < 40; ++round)
    for (const auto& c : cases) ASSERT_EQ(FIXmlVocabularyOf(View(c.xml)), c.id) << c.what << ", round " << round;
  // Read from a handle, each answers the same; so does a document whose
  // root is followed by bytes that are not UTF-8 a block or so later, where
  // the answer depends on what the reader was handed before them.
  std::string cut = "<?xml version=\"1.0\"?>\n<project name=\"f\" defauProjectlt=\"all\" basedir=\".\">ll\"/></pro";
  cut += std::string(42, '\xFF') + "ject>\n";  // 131 bytes, as a fuzzer found them
  std::vector<std::string> documents = {cut};
  for (const auto& c : cases) documents.push_back(c.xml);
  for (const std::string& xml : documents) {
    IOMemorySpec spec{reinterpret_cast<const uint8_t*>(xml.data()), static_cast<uint32_t>(xml.size()), "x.xml"};
    IOHandle* handle = nullptr;
    ASSERT_EQ(IOOpen(&handle, IOSPEC_MEMORY, &spec, 1), 0);
    EXPECT_EQ(FIRefineXmlVocabulary({handle, fiid::kXml, FIFLAG_EXTENDED, false, nullptr}).id, FIXmlVocabularyOf(View(xml)))
        << xml;
    handle->close(handle);
  }
}

// Counts the bytes a handle's reads deliver.
struct CountedMemory {
  IOHandle ops;  // first: the IOHandle* is the CountedMemory*
  IOHandle* inner;
  uint64_t bytes = 0;

  explicit CountedMemory(IOHandle* memory) : inner(memory) {
    ops = IOHandle{nullptr, Read, nullptr, Seek, Tell, Info, nullptr};
  }
  static CountedMemory* Of(IOHandle* h) { return reinterpret_cast<CountedMemory*>(h); }
  static int32_t Read(IOHandle* h, void* buffer, uint32_t size, uint32_t* count) {
    const int32_t status = Of(h)->inner->read(Of(h)->inner, buffer, size, count);
    if (status == 0) Of(h)->bytes += *count;
    return status;
  }
  static int32_t Seek(IOHandle* h, int32_t origin, int32_t offset) { return Of(h)->inner->seek(Of(h)->inner, origin, offset); }
  static int32_t Tell(IOHandle* h, uint32_t* at) { return Of(h)->inner->tell(Of(h)->inner, at); }
  static int32_t Info(IOHandle* h, uint32_t code, void* buffer) { return Of(h)->inner->getinfo(Of(h)->inner, code, buffer); }
};

// The refiner reads the file only as far as the reader needs to see the
// root, and never past its prefix.
TEST(XmlVocabulary, TheFileIsReadAsFarAsTheRoot) {
  const std::string body(1u << 20, ' ');
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg'>";
  const std::string comment = "<!--" + std::string(10000, 'c') + "-->";
  const struct {
    const char* what;
    std::string xml;
    FormatId id;
    uint64_t most;  // bytes read
  } cases[] = {
      {"root first", "<?xml version='1.0'?>" + svg + "<g>" + body + "</g></svg>", fiid::kSvg, 1024},
      {"root after a 10 KB comment", "<?xml version='1.0'?>" + comment + svg + "<g>" + body, fiid::kSvg, 11000},
      {"no root within the prefix", "<?xml version='1.0'?><!--" + body + "-->" + svg, 0, kFIXmlPrefixBytes},
  };
  for (const auto& c : cases) {
    IOMemorySpec spec{reinterpret_cast<const uint8_t*>(c.xml.data()), static_cast<uint32_t>(c.xml.size()), "x.xml"};
    IOHandle* memory = nullptr;
    ASSERT_EQ(IOOpen(&memory, IOSPEC_MEMORY, &spec, 1), 0);
    CountedMemory counted(memory);
    const FIRefineInput input{&counted.ops, fiid::kXml, FIFLAG_EXTENDED, false, nullptr};
    EXPECT_EQ(FIRefineXmlVocabulary(input).id, c.id) << c.what;
    EXPECT_LE(counted.bytes, c.most) << c.what;
    uint32_t at = 1;
    EXPECT_EQ(memory->tell(memory, &at), 0);
    EXPECT_EQ(at, 0u) << c.what;
    memory->close(memory);
  }
}

// A memory handle with a quirk: reads of at most kMost bytes, short of what
// is asked before the end, or seeks to the start only.
struct Quirky {
  static constexpr uint32_t kMost = 100;
  IOHandle ops;  // first: the IOHandle* is the Quirky*
  IOHandle* inner;
  bool short_reads;

  Quirky(IOHandle* memory, bool short_reads) : inner(memory), short_reads(short_reads) {
    ops = IOHandle{nullptr, Read, nullptr, Seek, Tell, Info, nullptr};
  }
  static Quirky* Of(IOHandle* h) { return reinterpret_cast<Quirky*>(h); }
  static int32_t Read(IOHandle* h, void* buffer, uint32_t size, uint32_t* count) {
    return Of(h)->inner->read(Of(h)->inner, buffer, Of(h)->short_reads ? std::min(size, kMost) : size, count);
  }
  static int32_t Seek(IOHandle* h, int32_t origin, int32_t offset) {
    if (!Of(h)->short_reads && !(origin == IOSEEK_SET && offset == 0)) return -1;
    return Of(h)->inner->seek(Of(h)->inner, origin, offset);
  }
  static int32_t Tell(IOHandle* h, uint32_t* at) { return Of(h)->inner->tell(Of(h)->inner, at); }
  static int32_t Info(IOHandle* h, uint32_t code, void* buffer) { return Of(h)->inner->getinfo(Of(h)->inner, code, buffer); }
};

// IBM037 (EBCDIC) bytes of ASCII letters, digits and the marks of a tag.
std::string Ebcdic(const std::string& ascii) {
  const std::string_view marks = "?></:.=' ";
  const char* mark_bytes = "\x6F\x6E\x4C\x61\x7A\x4B\x7E\x7D\x40";
  std::string out;
  for (char c : ascii) {
    if (c >= 'a' && c <= 'i') out += static_cast<char>(0x81 + (c - 'a'));
    else if (c >= 'j' && c <= 'r') out += static_cast<char>(0x91 + (c - 'j'));
    else if (c >= 's' && c <= 'z') out += static_cast<char>(0xA2 + (c - 's'));
    else if (c >= '0' && c <= '9') out += static_cast<char>(0xF0 + (c - '0'));
    else out += mark_bytes[marks.find(c)];
  }
  return out;
}

// A comment or processing instruction that opens the document and never
// closes within what the reader is given leaves no root; one that closes,
// however far on, leaves the root after it to be read. Each is asked of the
// bytes and of handles, two of them quirky.
TEST(XmlVocabulary, CommentsAndInstructionsFirstClosedOrNot) {
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg'/>";
  const std::string php = "<?php echo '<svg>'; // " + std::string(5000, 'p');
  const struct {
    const char* what;
    std::string xml;
    FormatId id;
    FormatId file_id;  // of the file that holds the bytes
  } cases[] = {
      {"instruction never closed", "<?php echo 1;\n" + svg, 0, 0},
      {"after white space, never closed", " \r\n\t" + php + svg, 0, 0},
      {"comment never closed", "<!-- " + svg, 0, 0},
      {"'-->' only inside the opening", "<!-->" + svg, 0, 0},
      {"'?>' only inside the opening", "<?>" + svg, 0, 0},
      {"instruction closed", "<?php ?>" + svg, fiid::kSvg, fiid::kSvg},
      {"comment closed", "<!-- <?php -->" + svg, fiid::kSvg, fiid::kSvg},
      {"closed 5 KB on, past the first block", php + "?>\n" + svg, fiid::kSvg, fiid::kSvg},
      // '?' the last byte of the first 4 KB read after the first block.
      {"end split between reads", php.substr(0, 128 + 4096 - 1) + "?>" + svg, fiid::kSvg, fiid::kSvg},
      {"closed in the second read, the root in the third",
       php.substr(0, 300) + "?><!--" + std::string(5000, 'c') + "-->" + svg, fiid::kSvg, fiid::kSvg},
      {"comment closed 5 KB on", "<!--" + std::string(5000, 'c') + "-->" + svg, fiid::kSvg, fiid::kSvg},
      // A file is read as far as its prefix, the bytes given whole.
      {"closed past a file's prefix", php + std::string(kFIXmlPrefixBytes, ' ') + "?>" + svg, fiid::kSvg, 0},
      // The declaration's encoding applies to its own end: no ASCII "?>".
      {"XML declaration ended in EBCDIC", "<?xml version='1.0' encoding='IBM037'" + Ebcdic("?>" + svg), fiid::kSvg,
       fiid::kSvg},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FIXmlVocabularyOf(View(c.xml)), c.id) << c.what;
    IOMemorySpec spec{reinterpret_cast<const uint8_t*>(c.xml.data()), static_cast<uint32_t>(c.xml.size()), "x.xml"};
    IOHandle* memory = nullptr;
    ASSERT_EQ(IOOpen(&memory, IOSPEC_MEMORY, &spec, 1), 0);
    EXPECT_EQ(FIRefineXmlVocabulary({memory, fiid::kXml, FIFLAG_EXTENDED, false, nullptr}).id, c.file_id) << c.what;
    for (bool short_reads : {true, false}) {
      Quirky quirky(memory, short_reads);
      EXPECT_EQ(FIRefineXmlVocabulary({&quirky.ops, fiid::kXml, FIFLAG_EXTENDED, false, nullptr}).id, c.file_id)
          << c.what << (short_reads ? ", short reads" : ", no seeking back");
    }
    uint32_t at = 1;
    EXPECT_EQ(memory->tell(memory, &at), 0);
    EXPECT_EQ(at, 0u) << c.what;
    memory->close(memory);
  }
}

DocItem Stream(const std::string& name, const std::string& bytes) { return {name, Bytes(bytes), false, {}}; }
DocItem Storage(const std::string& name, std::vector<DocItem> children) { return {name, {}, true, std::move(children)}; }

FormatId CompoundKind(const std::vector<uint8_t>& class_id, const std::vector<DocItem>& items) {
  TestRoot root(BuildCompound(class_id, items));
  uint8_t stored[16];
  std::copy(class_id.begin(), class_id.end(), stored);
  const FIRefineInput input{root.handle(), FIID_UNKNOWN, FIFLAG_EXTENDED, true, stored};
  return FIRefineCompoundKind(input).id;
}

TEST(CompoundKind, ClassIdsAndStreamNames) {
  const std::vector<uint8_t> unknown = ClassId("{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
  const std::vector<DocItem> any = {Stream("Data", "x")};
  EXPECT_EQ(CompoundKind(ClassId("{000C1084-0000-0000-C000-000000000046}"), any), fiid::kMsi);
  EXPECT_EQ(CompoundKind(ClassId("{000C1086-0000-0000-C000-000000000046}"), any), fiid::kMsp);
  EXPECT_EQ(CompoundKind(ClassId("{00021201-0000-0000-00C0-000000000046}"), any), fiid::kPublisher);
  EXPECT_EQ(CompoundKind(unknown, {Stream("__properties_version1.0", "p")}), fiid::kOutlookMsg);
  EXPECT_EQ(CompoundKind(unknown, {Stream("VisioDocument", "Visio (TM) Drawing")}), fiid::kVisio);
  EXPECT_EQ(CompoundKind(unknown, {Storage("Quill", {Storage("QuillSub", {Stream("CONTENTS", "c")})})}),
            fiid::kPublisher);
  EXPECT_EQ(CompoundKind(unknown, {Storage("   114", {Stream("Props", "p")})}), fiid::kProject);
  EXPECT_EQ(CompoundKind(unknown, {Stream("MN0", "w")}), fiid::kWorks);
  EXPECT_EQ(CompoundKind(unknown, {Stream("FileHeader", "HWP Document File\x1A\x1A")}), fiid::kHangul);
  EXPECT_EQ(CompoundKind(unknown, {Stream("StarWriterDocument", "s")}), fiid::kStarWriter);
  EXPECT_EQ(CompoundKind(unknown, {Stream("Catalog", "c"), Stream("1", "t")}), fiid::kThumbsDb);
  // A name shared with other kinds is not enough, nor is a FileHeader of another writer.
  EXPECT_EQ(CompoundKind(unknown, {Stream("FileHeader", "Something else entirely")}), 0);
  EXPECT_EQ(CompoundKind(unknown, any), 0);
}

// Word and Excel streams under a class ID that is not their application's
// answer what the right class ID would: the version comes from the same
// probes (the summary's application name, the BOF record's year).
TEST(CompoundKind, WordAndExcelStreamsUnderAForeignClassId) {
  const std::vector<uint8_t> foreign = ClassId("{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
  const std::string word97 = std::string("\xEC\xA5\xC1\x00", 4) + std::string(60, '\0');
  const std::string word6 = std::string("\xDC\xA5\x65\x00", 4) + std::string(60, '\0');
  // A BOF record: its type and length, then version, kind, build and year.
  auto bof = [](uint16_t year) {
    std::string b = std::string("\x09\x08\x10\x00\x00\x06\x05\x00\xBB\x0D", 10);
    b.push_back(static_cast<char>(year & 0xFF));
    b.push_back(static_cast<char>(year >> 8));
    return b + std::string(8, '\0');
  };
  const std::vector<uint8_t> summary_bytes = SummaryStream("Microsoft Word 8.0");
  const DocItem summary_eight{kSummaryName, summary_bytes, false, {}};
  const std::vector<uint8_t> other_bytes = SummaryStream("LibreOffice");
  const DocItem summary_other{kSummaryName, other_bytes, false, {}};
  const struct {
    std::vector<DocItem> items;
    FormatId id;
  } cases[] = {
      {{Stream("WordDocument", word97), Stream("1Table", "t"), summary_eight}, kFmtWord97},
      {{Stream("WordDocument", word97), Stream("0Table", "t"), summary_other}, kFmtWord97To2003},
      {{Stream("Workbook", bof(1996))}, kFmtExcel97},
      {{Stream("Workbook", bof(1997))}, kFmtExcel2000},
      {{Stream("Book", bof(1994))}, kFmtExcel5},
      // Not enough: Word's stream without a table stream or of Word 6, a
      // Workbook that does not begin with a BOF record.
      {{Stream("WordDocument", word97), summary_other}, 0},
      {{Stream("WordDocument", word6), Stream("0Table", "t")}, 0},
      {{Stream("Workbook", "not a BOF record")}, 0},
      {{Stream("Book", "x")}, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(CompoundKind(foreign, cases[i].items), cases[i].id) << i;
}

TEST(CompoundKind, OnlyCompoundHandlesAreLookedInto) {
  const std::string bytes = "not a compound document";
  IOMemorySpec spec{bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr};
  IOHandle* handle = nullptr;
  ASSERT_EQ(IOOpen(&handle, IOSPEC_MEMORY, &spec, 1), 0);
  const FIRefineInput input{handle, FIID_UNKNOWN, FIFLAG_EXTENDED, false, nullptr};
  EXPECT_EQ(FIRefineCompoundKind(input).id, 0);
  handle->close(handle);
}

std::vector<uint8_t> ReadFixture(const char* name) {
  std::ifstream in(std::string(ZOVFI_SOURCE_DIR) + "/tests/fixtures/containers/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool Inflate(const std::vector<uint8_t>& bytes, FICodec codec, std::vector<uint8_t>* out, FIInflateWork* work) {
  IOMemorySpec spec{bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr};
  IOHandle* handle = nullptr;
  EXPECT_EQ(IOOpen(&handle, IOSPEC_MEMORY, &spec, 1), 0);
  const bool ok = FIInflate(handle, codec, out, work);
  handle->close(handle);
  return ok;
}

TEST(Decompress, EachCodecGivesTheSameTarArchive) {
  const struct {
    const char* file;
    FICodec codec;
  } cases[] = {
      {"files.tar.gz", FICodec::kGzip},  {"files.tar.bz2", FICodec::kBzip2}, {"files.tar.xz", FICodec::kXz},
      {"files.tar.zst", FICodec::kZstd}, {"files.tar.lz4", FICodec::kLz4},   {"files.tar.Z", FICodec::kCompress},
      {"files-legacy.tar.lz4", FICodec::kLz4Legacy},
  };
  std::vector<uint8_t> first;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> out;
    FIInflateWork work;
    ASSERT_TRUE(Inflate(ReadFixture(c.file), c.codec, &out, &work));
    ASSERT_GT(out.size(), 512u);
    EXPECT_EQ(std::string(out.begin() + 257, out.begin() + 262), "ustar");
    if (first.empty()) first = out;
    EXPECT_EQ(out, first);
    EXPECT_EQ(work.bytes_inflated, out.size());
  }
}

TEST(Decompress, ABombStopsAtTheBoundAndADamagedStreamFails) {
  std::vector<uint8_t> out;
  FIInflateWork work;
  const std::vector<uint8_t> bomb = ReadFixture("zeros-bomb.gz");
  EXPECT_TRUE(Inflate(bomb, FICodec::kGzip, &out, &work));
  EXPECT_EQ(out.size(), kFIMaxInflatedBytes);
  EXPECT_LT(work.bytes_read, bomb.size() + 1);
  std::vector<uint8_t> damaged = ReadFixture("files.tar.xz");
  for (size_t i = 40; i < 80 && i < damaged.size(); ++i) damaged[i] ^= 0x5A;
  EXPECT_FALSE(Inflate(damaged, FICodec::kXz, &out, &work));
  damaged = ReadFixture("files.tar.gz");
  for (size_t i = 20; i < 60 && i < damaged.size(); ++i) damaged[i] ^= 0x5A;
  EXPECT_FALSE(Inflate(damaged, FICodec::kGzip, &out, &work));
  // Through the driver, a damaged stream answers the compressed format alone.
  IOMemorySpec spec{damaged.data(), static_cast<uint32_t>(damaged.size()), "files.tar.gz"};
  IOHandle* handle = nullptr;
  ASSERT_EQ(IOOpen(&handle, IOSPEC_MEMORY, &spec, 1), 0);
  zovfi_result r{};
  zovfi_identify_handle(handle, FIFLAG_EXTTEXT | FIFLAG_EXTENDED | FIFLAG_UNCOMPRESS, &r);
  EXPECT_EQ(r.id, fiid::kGzip);
  EXPECT_EQ(r.inner, 0);
  handle->close(handle);
}

// A legacy LZ4 stream: the magic, then each block's size and bytes.
void PutLe32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> Lz4LegacyBlock(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> block(static_cast<size_t>(LZ4_compressBound(static_cast<int>(data.size()))));
  const int n = LZ4_compress_default(reinterpret_cast<const char*>(data.data()), reinterpret_cast<char*>(block.data()),
                                     static_cast<int>(data.size()), static_cast<int>(block.size()));
  block.resize(static_cast<size_t>(n));
  return block;
}

std::vector<uint8_t> Lz4Legacy(const std::vector<std::vector<uint8_t>>& blocks) {
  std::vector<uint8_t> out;
  PutLe32(&out, 0x184C2102);
  for (const auto& b : blocks) {
    PutLe32(&out, static_cast<uint32_t>(b.size()));
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

TEST(Decompress, Lz4LegacyBlocksStopAtTheBoundAndADamagedBlockFails) {
  std::vector<uint8_t> out;
  FIInflateWork work;
  // Two blocks of 8 MiB of zeros each: decoding stops at the output bound.
  const std::vector<uint8_t> zeros = Lz4LegacyBlock(std::vector<uint8_t>(8u << 20, 0));
  const std::vector<uint8_t> bomb = Lz4Legacy({zeros, zeros});
  ASSERT_LT(bomb.size(), 100u << 10);
  EXPECT_TRUE(Inflate(bomb, FICodec::kLz4Legacy, &out, &work));
  EXPECT_EQ(out.size(), kFIMaxInflatedBytes);
  EXPECT_LE(work.bytes_read, bomb.size());

  // Blocks follow one another; a frame magic where a size belongs ends the stream.
  const std::vector<uint8_t> abc = {'a', 'b', 'c'}, def = {'d', 'e', 'f'};
  std::vector<uint8_t> two = Lz4Legacy({Lz4LegacyBlock(abc), Lz4LegacyBlock(def)});
  PutLe32(&two, 0x184D2204);
  two.insert(two.end(), 64, 0xEE);
  EXPECT_TRUE(Inflate(two, FICodec::kLz4Legacy, &out, &work));
  EXPECT_EQ(std::string(out.begin(), out.end()), "abcdef");

  // A block cut short by the file's end: what came before it stands.
  std::vector<uint8_t> cut = Lz4Legacy({Lz4LegacyBlock(abc), Lz4LegacyBlock(std::vector<uint8_t>(4096, 'x'))});
  cut.resize(cut.size() - 5);
  EXPECT_TRUE(Inflate(cut, FICodec::kLz4Legacy, &out, &work));
  EXPECT_EQ(std::string(out.begin(), out.end()), "abc");

  // A block whose size is past what an 8 MiB block can compress to, a zero
  // size, and a block the decoder refuses all fail.
  std::vector<uint8_t> huge;
  PutLe32(&huge, 0x184C2102);
  PutLe32(&huge, 0x7FFFFFFF);
  huge.insert(huge.end(), 64, 0);
  EXPECT_FALSE(Inflate(huge, FICodec::kLz4Legacy, &out, &work));
  EXPECT_FALSE(Inflate(Lz4Legacy({{}}), FICodec::kLz4Legacy, &out, &work));
  // A match that reaches back before the block's start.
  const std::vector<uint8_t> bad = {0x10, 'a', 0xFF, 0x7F, 0x00};
  const std::vector<uint8_t> damaged = Lz4Legacy({bad});
  EXPECT_FALSE(Inflate(damaged, FICodec::kLz4Legacy, &out, &work));
  EXPECT_FALSE(Inflate(ReadFixture("files.tar.gz"), FICodec::kLz4Legacy, &out, &work));

  // Through the driver, the damaged stream answers the legacy frame alone.
  IOMemorySpec spec{damaged.data(), static_cast<uint32_t>(damaged.size()), "files.tar.lz4"};
  IOHandle* handle = nullptr;
  ASSERT_EQ(IOOpen(&handle, IOSPEC_MEMORY, &spec, 1), 0);
  zovfi_result r{};
  zovfi_identify_handle(handle, FIFLAG_EXTTEXT | FIFLAG_EXTENDED | FIFLAG_UNCOMPRESS, &r);
  EXPECT_EQ(r.id, FIID_LZ4_LEGACY);
  EXPECT_EQ(r.inner, 0);
  handle->close(handle);
}

std::vector<uint8_t> Gzip(const std::string& text) { return Deflated(text.data(), text.size(), kGzipDeflate); }

TEST(Decompress, AGzippedGnumericWorkbookAnswersWhatItIs) {
  const std::vector<uint8_t> bytes = Gzip(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gnm:Workbook xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\"><gnm:Sheets/></gnm:Workbook>\n");
  IOMemorySpec spec{bytes.data(), static_cast<uint32_t>(bytes.size()), "book.gnumeric"};
  IOHandle* handle = nullptr;
  ASSERT_EQ(IOOpen(&handle, IOSPEC_MEMORY, &spec, 1), 0);
  zovfi_result r{};
  zovfi_identify_handle(handle, FIFLAG_EXTTEXT | FIFLAG_EXTENDED | FIFLAG_UNCOMPRESS, &r);
  EXPECT_EQ(r.id, fiid::kGnumeric);
  EXPECT_EQ(r.inner, 0);
  zovfi_identify_handle(handle, FIFLAG_EXTTEXT | FIFLAG_EXTENDED, &r);
  EXPECT_EQ(r.id, fiid::kGzip);
  handle->close(handle);
}

}  // namespace
