// The ZIP package refiner on hostile archives: the work it does is counted
// and bounded, and the answer stays the plain ZIP one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "deflated.h"
#include "formats/container_ids.h"
#include "refine/zip_package.h"
#include "zovfi.h"
#include "zovut.h"

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

struct Member {
  std::string name;
  std::vector<uint8_t> data;  // as stored
  uint16_t method;            // 0 stored, 8 deflated
  uint32_t crc, size;         // of the data inflated, as the headers state them
  std::vector<uint8_t> local_extra = {};  // the local header's extra fields
};

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& in) { return Deflated(in.data(), in.size(), kRawDeflate); }

uint32_t Crc(const std::vector<uint8_t>& data) {
  return static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}

// Local headers and data, the central directory, its end record.
std::vector<uint8_t> Zip(const std::vector<Member>& members) {
  std::vector<uint8_t> out, central;
  for (const Member& m : members) {
    const uint32_t offset = static_cast<uint32_t>(out.size());
    for (std::vector<uint8_t>* b : {&out, &central}) {
      const bool local = b == &out;
      Put32(*b, local ? 0x04034b50 : 0x02014b50);
      if (!local) Put16(*b, 20);
      Put16(*b, 20);
      Put16(*b, 0);
      Put16(*b, m.method);
      Put32(*b, 0);
      Put32(*b, m.crc);
      Put32(*b, static_cast<uint32_t>(m.data.size()));
      Put32(*b, m.size);
      Put16(*b, static_cast<uint32_t>(m.name.size()));
      Put16(*b, local ? static_cast<uint32_t>(m.local_extra.size()) : 0);
      if (!local) {
        for (int i = 0; i < 3; ++i) Put16(*b, 0);  // comment length, disk, internal attributes
        Put32(*b, 0);
        Put32(*b, offset);
      }
      b->insert(b->end(), m.name.begin(), m.name.end());
      if (local) b->insert(b->end(), m.local_extra.begin(), m.local_extra.end());
      if (local) b->insert(b->end(), m.data.begin(), m.data.end());
    }
  }
  const uint32_t at = static_cast<uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  Put32(out, 0x06054b50);
  Put32(out, 0);
  Put16(out, static_cast<uint32_t>(members.size()));
  Put16(out, static_cast<uint32_t>(members.size()));
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, at);
  Put16(out, 0);
  return out;
}

struct Refined {
  FIRefined refined;
  FIZipWork work;
  double micros;
};

Refined RefineHandle(IOHandle* handle, FormatId first = fiid::kZip) {
  Refined r{};
  const FIRefineInput input{handle, first, FIFLAG_EXTENDED, false, nullptr};
  const auto start = std::chrono::steady_clock::now();
  r.refined = FIRefineZip(input, &r.work);
  r.micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  return r;
}

Refined RefineBytes(const std::vector<uint8_t>& bytes, FormatId first = fiid::kZip) {
  IOMemorySpec spec{bytes.data(), static_cast<uint32_t>(bytes.size()), "test.zip"};
  IOHandle* handle = nullptr;
  EXPECT_EQ(IOOpen(&handle, IOSPEC_MEMORY, &spec, 1), 0);
  Refined r = RefineHandle(handle, first);
  handle->close(handle);
  return r;
}

const std::string kOdt = "application/vnd.oasis.opendocument.text";
std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

TEST(RefineZip, AStoredAndADeflatedMimetypeAreRead) {
  const std::vector<uint8_t> type = Text(kOdt);
  for (uint16_t method : {0, 8}) {
    const std::vector<uint8_t> data = method == 0 ? type : Deflate(type);
    const Refined r = RefineBytes(Zip({{"mimetype", data, method, Crc(type), static_cast<uint32_t>(type.size())}}));
    EXPECT_EQ(r.refined.id, fiid::kOdfText) << method;
    EXPECT_EQ(r.work.bytes_inflated, type.size());
  }
}

TEST(RefineZip, ADecidingMemberThatInflatesPastItsStatedSizeLeavesThePlainAnswer) {
  // 10 MB of spaces deflate to about 10 KB; the headers state 39 bytes.
  const std::vector<uint8_t> bomb(10u << 20, ' ');
  const std::vector<uint8_t> packed = Deflate(bomb);
  ASSERT_LT(packed.size(), 12000u);
  const Refined lying = RefineBytes(Zip({{"mimetype", packed, 8, Crc(Text(kOdt)), static_cast<uint32_t>(kOdt.size())}}));
  EXPECT_EQ(lying.refined.id, 0);
  EXPECT_LE(lying.work.bytes_inflated, kOdt.size() + 1);
  // Stating its true size, it is larger than any member that is inflated.
  const Refined honest = RefineBytes(Zip({{"[Content_Types].xml", packed, 8, Crc(bomb), static_cast<uint32_t>(bomb.size())}}));
  EXPECT_EQ(honest.refined.id, 0);
  EXPECT_EQ(honest.work.bytes_inflated, 0u);
  EXPECT_LE(honest.work.bytes_read, packed.size() + 4096);
  std::printf("[ measure ] 10 KB zip bomb: %.0f us (lying size), %.0f us (true size)\n", lying.micros, honest.micros);
}

TEST(RefineZip, EncryptedOrDamagedDecidingMembersLeaveThePlainAnswer) {
  const std::vector<uint8_t> type = Text(kOdt);
  Member encrypted{"mimetype", type, 0, Crc(type), static_cast<uint32_t>(type.size())};
  std::vector<uint8_t> bytes = Zip({encrypted});
  bytes[6] = 1;                  // the local header's encryption bit
  bytes[30 + 8 + type.size() + 8] = 1;  // and the central directory's
  EXPECT_EQ(RefineBytes(bytes).refined.id, 0);
  // A wrong CRC: libzip refuses the member.
  Member bad_crc{"mimetype", type, 0, Crc(type) ^ 1, static_cast<uint32_t>(type.size())};
  EXPECT_EQ(RefineBytes(Zip({bad_crc})).refined.id, 0);
  // Local and central headers that disagree on the member's size.
  bytes = Zip({{"mimetype", type, 0, Crc(type), static_cast<uint32_t>(type.size())}});
  bytes[22] ^= 0x10;  // the local header's uncompressed size
  EXPECT_EQ(RefineBytes(bytes).refined.id, 0);
  // Two central entries over one local header.
  Member first{"mimetype", type, 0, Crc(type), static_cast<uint32_t>(type.size())};
  bytes = Zip({first, first});
  EXPECT_EQ(RefineBytes(bytes).refined.id, 0);
  // A central directory whose offsets point past the file.
  bytes = Zip({{"mimetype", type, 0, Crc(type), static_cast<uint32_t>(type.size())}});
  bytes[bytes.size() - 6] ^= 0x40;
  EXPECT_EQ(RefineBytes(bytes).refined.id, 0);
}

Member Stored(const std::string& name, const std::string& text) {
  const std::vector<uint8_t> data = Text(text);
  return {name, data, 0, Crc(data), static_cast<uint32_t>(data.size())};
}

// The deciding member's local header against its central entry: a header
// that disagrees leaves the plain answer; one that defers its CRC and sizes
// to a data descriptor, as streaming writers do, agrees.
TEST(RefineZip, ADecidingMembersLocalHeaderMustAgreeWithItsCentralEntry) {
  const Member mimetype = Stored("mimetype", kOdt);
  const size_t central = 30 + mimetype.name.size() + mimetype.data.size();
  const struct {
    const char* what;
    std::vector<std::pair<size_t, uint8_t>> edits;  // offset, byte
    FormatId id;
  } cases[] = {
      {"as written", {}, fiid::kOdfText},
      {"no local header magic", {{0, 'Q'}}, 0},
      {"encrypted locally", {{6, 1}}, 0},
      {"another method", {{8, 8}}, 0},
      {"another CRC", {{14, static_cast<uint8_t>(mimetype.crc ^ 1)}}, 0},
      {"another compressed size", {{18, 3}}, 0},
      {"another name", {{30, 'M'}}, 0},
      {"a longer name", {{26, 9}}, 0},
      {"an extra field running past the data", {{28, 0xFF}, {29, 0xFF}}, 0},
      {"CRC and sizes deferred to a data descriptor",
       {{6, 8}, {14, 0}, {15, 0}, {16, 0}, {17, 0}, {18, 0}, {22, 0}, {central + 8, 8}},
       fiid::kOdfText},
      {"the CRC alone deferred to a data descriptor, as zip writes to a pipe",
       {{6, 8}, {14, 0}, {15, 0}, {16, 0}, {17, 0}, {central + 8, 8}}, fiid::kOdfText},
      {"another CRC with a data descriptor", {{6, 8}, {14, static_cast<uint8_t>(mimetype.crc ^ 1)}, {central + 8, 8}}, 0},
      {"zeros without a data descriptor", {{14, 0}, {15, 0}, {16, 0}, {17, 0}, {18, 0}, {22, 0}}, 0},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = Zip({mimetype});
    for (const auto& [at, value] : c.edits) bytes[at] = value;
    EXPECT_EQ(RefineBytes(bytes).refined.id, c.id) << c.what;
  }
  // Sizes stated as 0xFFFFFFFF locally: the ZIP64 extra field's count, and
  // must agree too.
  const uint32_t size = mimetype.size;
  for (const auto& [stated, id] : {std::pair{size, fiid::kOdfText}, std::pair{size + 1, FormatId{0}}}) {
    Member zip64 = mimetype;
    zip64.local_extra = {1, 0, 16, 0};  // ZIP64: uncompressed, then compressed size
    Put32(zip64.local_extra, stated);
    Put32(zip64.local_extra, 0);
    Put32(zip64.local_extra, size);
    Put32(zip64.local_extra, 0);
    std::vector<uint8_t> bytes = Zip({zip64});
    std::fill(bytes.begin() + 18, bytes.begin() + 26, 0xFF);
    EXPECT_EQ(RefineBytes(bytes).refined.id, id) << "ZIP64 size " << stated;
  }
}

// Only deciding members are checked and read: a large archive costs its
// central directory and the deciding members' headers and data, and a
// doubled member that decides nothing leaves the kind named.
TEST(RefineZip, OnlyTheDecidingMembersLocalHeadersAreRead) {
  std::vector<Member> members = {Stored("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n")};
  for (int i = 0; i < 2000; ++i) members.push_back(Stored("org/example/C" + std::to_string(i) + ".class", "\xCA\xFE\xBA\xBE"));
  members.push_back(members.back());
  const std::vector<uint8_t> bytes = Zip(members);
  const Refined r = RefineBytes(bytes);
  EXPECT_EQ(r.refined.id, fiid::kJar);
  EXPECT_EQ(r.work.members_opened, 1u);
  // 2002 local headers with their names and data take 140 KB; the central
  // directory and its end 150 KB, read by libzip from the archive's last
  // 64 KiB and then as a whole.
  const size_t locals = 2002 * (30 + 24 + 4);
  const size_t directory = bytes.size() - (locals + 30 + 20 + 23);
  EXPECT_LE(r.work.bytes_read, directory + (64u << 10) + 4096) << "of " << bytes.size();
}

std::string ContentTypes(const std::string& main) {
  return "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/main.xml\" ContentType=\"" + main + "\"/></Types>";
}

// Layouts of kinds that no writer on this machine makes, as their
// specifications lay them out.
TEST(RefineZip, MemberLayoutsNameTheirKinds) {
  const struct {
    std::vector<Member> members;
    FormatId id;
  } cases[] = {
      {{Stored("[Content_Types].xml", ContentTypes("application/vnd.ms-word.document.macroEnabled.main+xml"))},
       fiid::kDocm},
      {{Stored("[Content_Types].xml",
               ContentTypes("application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml"))},
       fiid::kPpsx},
      {{Stored("[Content_Types].xml", ContentTypes("application/vnd.ms-excel.sheet.binary.macroEnabled.main"))},
       fiid::kXlsb},
      {{Stored("[Content_Types].xml", ContentTypes("application/vnd.ms-visio.drawing.main+xml"))}, fiid::kVsdx},
      {{Stored("[Content_Types].xml", ContentTypes("application/vnd.ms-package.xps-fixeddocumentsequence+xml")),
        Stored("_rels/.rels", "<Relationships><Relationship Type=\"http://schemas.microsoft.com/xps/2005/06/fixedrepresentation\"/></Relationships>")},
       fiid::kXps},
      {{Stored("[Content_Types].xml", ContentTypes("application/vnd.ms-package.xps-fixeddocumentsequence+xml")),
        Stored("_rels/.rels", "<Relationships><Relationship Type=\"http://schemas.openxps.org/oxps/v1.0/fixedrepresentation\"/></Relationships>")},
       fiid::kOpenXps},
      {{Stored("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n"), Stored("AndroidManifest.xml", "\x03\x00"),
        Stored("classes.dex", "dex\n035")},
       fiid::kApk},
      {{Stored("AppxManifest.xml", "<Package/>"), Stored("AppxBlockMap.xml", "<BlockMap/>")}, fiid::kAppx},
      {{Stored("install.rdf", "<RDF/>")}, fiid::kXpi},
      {{Stored("manifest.json", "{\"manifest_version\": 2, \"name\": \"x\"}")}, fiid::kWebExtension},
      {{Stored("META-INF/container.xml",
               "<container xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"/>")},
       fiid::kEpub},
      {{Stored("mimetype", "application/vnd.sun.xml.calc")}, fiid::kSxCalc},
      {{Stored("mimetype", "application/vnd.oasis.opendocument.graphics-template")}, fiid::kOdfDrawingTemplate},
      // Near misses: a JSON manifest of another kind, an unknown mimetype, a
      // content type only mentioned in passing.
      {{Stored("manifest.json", "{\"name\": \"x\"}")}, 0},
      {{Stored("mimetype", "application/x-unknown")}, 0},
      {{Stored("[Content_Types].xml", "<Types><!-- application/vnd.ms-visio.drawing.main+xml --></Types>")}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RefineBytes(Zip(c.members)).refined.id, c.id) << c.members[0].name;
}

std::string VarintBytes(uint64_t v) {
  std::string out;
  do {
    out.push_back(static_cast<char>((v & 0x7F) | (v > 0x7F ? 0x80 : 0)));
    v >>= 7;
  } while (v != 0);
  return out;
}

// An IWA file whose first object has the given type: one chunk, a raw
// Snappy stream that is a single literal, an ArchiveInfo and its message.
std::string Iwa(uint64_t type) {
  const std::string info = "\x08" + VarintBytes(type) + "\x18\x04";  // type, then the message's length
  const std::string archive = std::string("\x08\x01\x12") + static_cast<char>(info.size()) + info;
  const std::string messages = static_cast<char>(archive.size()) + archive + std::string(4, '\x01');
  std::string snappy = VarintBytes(messages.size());
  snappy.push_back(static_cast<char>((messages.size() - 1) << 2));
  snappy += messages;
  std::string chunk(1, '\0');
  for (int i = 0; i < 3; ++i) chunk.push_back(static_cast<char>(snappy.size() >> (8 * i)));
  return chunk + snappy;
}

const std::string kPages09Root =
    "<?xml version=\"1.0\"?>\n<sl:document xmlns:sf=\"http://developer.apple.com/namespaces/sf\" "
    "xmlns:sl=\"http://developer.apple.com/namespaces/sl\" sl:version=\"92008102400\">";

// iWork and Sketch packages: no writer of them is packaged for this machine,
// so they are laid out as the applications lay them out.
TEST(RefineZip, IWorkAndSketchPackagesByTheirMembers) {
  const Member metadata = Stored("Metadata/Properties.plist", "bplist00");
  const struct {
    std::vector<Member> members;
    FormatId id;
  } cases[] = {
      {{Stored("Index/Document.iwa", Iwa(10000)), Stored("Index/Tables/DataList.iwa", Iwa(6005)), metadata},
       fiid::kPages},
      {{Stored("Index/Document.iwa", Iwa(1)), Stored("Index/CalculationEngine.iwa", Iwa(4000)), metadata},
       fiid::kNumbers},
      // Keynote's document archive has Numbers' type; its slides settle it.
      {{Stored("Index/Document.iwa", Iwa(1)), Stored("Index/MasterSlide-10.iwa", Iwa(6)),
        Stored("Index/Slide-2.iwa", Iwa(5)), metadata},
       fiid::kKeynote},
      {{Stored("Index/Document.iwa", Iwa(10000)), Stored("Index/Slide.iwa", Iwa(5))}, fiid::kKeynote},
      // An IWA whose head shows no type, or an unknown one: iWork, application unconfirmed.
      {{Stored("Index/Document.iwa", std::string("\0\x10\0\0\x40\x01\x00\x00", 8)), metadata}, fiid::kIWork},
      {{Stored("Index/Document.iwa", Iwa(7)), metadata}, fiid::kIWork},
      {{Stored("Index/Document.iwa", ""), metadata}, fiid::kIWork},
      // The '09 forms.
      {{Stored("index.apxl", "<key:presentation/>"), Stored("QuickLook/Thumbnail.jpg", "\xFF\xD8")},
       fiid::kKeynote09},
      {{Stored("index.xml", kPages09Root), Stored("QuickLook/Thumbnail.jpg", "\xFF\xD8")}, fiid::kPages09},
      {{Stored("index.xml", "<?xml version='1.0'?><ls:document "
                            "xmlns:ls='http://developer.apple.com/namespaces/ls' ls:version='72008061400'>")},
       fiid::kNumbers09},
      {{Stored("document.json", "{\"_class\": \"document\"}"), Stored("meta.json", "{\"version\": 136}"),
        Stored("user.json", "{}"), Stored("pages/4E872A8F-0CE4-474F-A6D4-9C22990C9E9B.json", "{\"_class\": \"page\"}")},
       fiid::kSketch},
      // Near misses: a web site's index.xml, the root without its namespace,
      // Sketch's JSON members without a page.
      {{Stored("index.xml", "<?xml version='1.0'?><site><page/></site>")}, 0},
      {{Stored("index.xml", "<sl:document xmlns:sl='urn:other'/>")}, 0},
      {{Stored("document.json", "{}"), Stored("meta.json", "{}")}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RefineBytes(Zip(c.members)).refined.id, c.id) << c.members[0].name;
}

TEST(RefineZip, OnlyTheStartOfALargeIWork09IndexIsInflated) {
  std::string xml = kPages09Root;
  while (xml.size() < (1u << 20)) xml += "<sf:p>text of the document</sf:p>\n";
  const std::vector<uint8_t> data = Text(xml);
  const Refined r = RefineBytes(Zip({{"index.xml", Deflate(data), 8, Crc(data), static_cast<uint32_t>(data.size())}}));
  EXPECT_EQ(r.refined.id, fiid::kPages09);
  EXPECT_LE(r.work.bytes_inflated, 2048u);
}

// A stub put in front of an archive whose offsets stay relative to the
// archive's own start: for a self-extracting first answer the archive is
// read from where the stub ends, at the places the built-in check looks.
TEST(RefineZip, AnUnadjustedSelfExtractingArchiveIsReadFromWhereItStarts) {
  const std::vector<uint8_t> archive = Zip({Stored("mimetype", kOdt)});
  for (uint32_t stub : {12784u, 15512u, 20000u}) {
    std::vector<uint8_t> bytes(stub, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    if (stub == 20000) {  // the stub's header tells where the archive starts
      bytes[100] = static_cast<uint8_t>(stub);
      bytes[101] = static_cast<uint8_t>(stub >> 8);
    }
    bytes.insert(bytes.end(), archive.begin(), archive.end());
    const Refined sfx = RefineBytes(bytes, fiid::kZipSfx);
    EXPECT_EQ(sfx.refined.id, fiid::kOdfText) << stub;
    EXPECT_LE(sfx.work.bytes_read, 2 * bytes.size()) << stub;
    // Only a self-extracting first answer is looked for behind a stub.
    EXPECT_EQ(RefineBytes(bytes, fiid::kZip).refined.id, 0) << stub;
    // Nor is an archive taken from anywhere else.
    bytes.insert(bytes.begin() + 2, 0);
    EXPECT_EQ(RefineBytes(bytes, fiid::kZipSfx).refined.id, 0) << stub;
  }
}

class SparseZip : public ::testing::Test {
 protected:
  static constexpr uint64_t kSize = 1ull << 30;
  static constexpr uint32_t kMembers = 65535;

  // A 1 GiB file of holes with, at its end, a central directory of 65,535
  // members (written, or left as a hole) and its end record.
  std::string Write(bool directory) {
    const std::string path = ::testing::TempDir() + "/sparse-" + std::to_string(directory) + ".zip";
    std::vector<uint8_t> central;
    for (uint32_t i = 0; i < kMembers; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, i == 0 ? "mimetype" : "m%05u", i);
      Put32(central, 0x02014b50);
      Put16(central, 20);
      Put16(central, 20);
      for (int k = 0; k < 4; ++k) Put16(central, 0);
      Put32(central, 0);
      Put32(central, 100);
      Put32(central, 100);
      Put16(central, static_cast<uint32_t>(std::strlen(name)));
      for (int k = 0; k < 4; ++k) Put16(central, 0);
      Put32(central, 0);
      Put32(central, 0);
      central.insert(central.end(), name, name + std::strlen(name));
    }
    const uint32_t at = static_cast<uint32_t>(kSize - 22 - central.size());
    std::vector<uint8_t> end;
    Put32(end, 0x06054b50);
    Put32(end, 0);
    Put16(end, kMembers);
    Put16(end, kMembers);
    Put32(end, static_cast<uint32_t>(central.size()));
    Put32(end, at);
    Put16(end, 0);
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(kSize)), 0);
    if (directory) {
      EXPECT_EQ(::pwrite(fd, central.data(), central.size(), static_cast<off_t>(at)),
                static_cast<ssize_t>(central.size()));
    }
    EXPECT_EQ(::pwrite(fd, end.data(), end.size(), static_cast<off_t>(kSize - 22)), 22);
    ::close(fd);
    return path;
  }
};

TEST_F(SparseZip, AGibibyteArchiveClaimingTheMostMembersCostsBoundedWork) {
  for (bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "directory written" : "directory a hole");
    const std::string path = Write(directory);
    IOHandle* handle = nullptr;
    ASSERT_EQ(IOOpen(&handle, IOSPEC_PATH, path.c_str(), 1), 0);
    FormatId builtin = 0;
    FIIdHandle(handle, FIFLAG_EXTTEXT, &builtin);
    const Refined r = RefineHandle(handle);
    zovfi_result whole{};
    zovfi_identify_handle(handle, FIFLAG_EXTTEXT | FIFLAG_EXTENDED, &whole);
    handle->close(handle);
    std::remove(path.c_str());
    EXPECT_EQ(r.refined.id, 0);
    EXPECT_EQ(whole.id, builtin);
    EXPECT_LE(r.work.bytes_read, kFIZipMaxBytesRead);
    EXPECT_LE(r.work.names_scanned, kFIZipMaxNamesScanned);
    EXPECT_LE(r.work.bytes_inflated, kFIZipMaxMemberBytes + 1);
    std::printf("[ measure ] 1 GiB sparse ZIP, 65,535 members (%s): %.0f us, %llu bytes read\n",
                directory ? "directory written" : "directory a hole", r.micros,
                static_cast<unsigned long long>(r.work.bytes_read));
  }
}

}  // namespace
