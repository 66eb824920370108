#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "api/identify.h"
#include "checks/checks.h"
#include "compound_doc.h"
#include "fake_handle.h"
#include "sub_object_log.h"

namespace {

const std::vector<uint8_t> kZeroClass(16, 0);
const std::vector<uint8_t> kWordClass = ClassId("00020906-0000-0000-C000-000000000046");
const std::vector<uint8_t> kWord6Class = ClassId("00020900-0000-0000-C000-000000000046");
const std::vector<uint8_t> kExcelClass = ClassId("00020820-0000-0000-C000-000000000046");
const std::vector<uint8_t> kNativeClass = ClassId("0002B400-0000-0000-C000-000000000046");
const std::vector<uint8_t> kOtherClass = ClassId("12345678-9ABC-DEF0-1122-334455667788");

DocItem Stream(const std::string& name, std::vector<uint8_t> bytes) {
  return DocItem{name, std::move(bytes), false, {}};
}
DocItem Stream(const std::string& name, const std::string& bytes) {
  return Stream(name, Bytes(bytes));
}
DocItem Storage(const std::string& name, std::vector<DocItem> children = {}) {
  return DocItem{name, {}, true, std::move(children)};
}

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return out;
}

IOHandle* OpenNamed(IOHandle* parent, uint32_t kind, const std::string& name) {
  SubObjectSpec spec{};
  spec.parent = parent;
  std::snprintf(spec.name, sizeof spec.name, "%s", name.c_str());
  IOHandle* sub = reinterpret_cast<IOHandle*>(&spec);  // must be overwritten
  if (UTOpenSubObject(&sub, kind, &spec, 1) != 0) {
    EXPECT_EQ(sub, nullptr) << name << ": a failed open leaves no handle";
    return nullptr;
  }
  return sub;
}

std::vector<uint8_t> ReadAll(IOHandle* h) {
  std::vector<uint8_t> out;
  uint8_t buf[1000];
  uint32_t n = 0;
  while (h->read(h, buf, sizeof buf, &n) == 0 && n > 0) out.insert(out.end(), buf, buf + n);
  return out;
}

// ---- the host layer ----

TEST(CompoundDoc, OpensChildrenByExactNameAndKind) {
  TestRoot root(BuildCompound(kOtherClass, {Stream("WordDocument", "abc"),
                                            Storage("PP97_DUALSTORAGE"), Stream("Book", "x")}));
  ASSERT_NE(root.head.compound, nullptr);
  uint8_t id[16];
  UTCompoundClassId(root.head.compound, id);
  EXPECT_EQ(std::vector<uint8_t>(id, id + 16), kOtherClass);

  struct Case {
    uint32_t kind;
    const char* name;
    bool opens;
  } cases[] = {
      {IOSUB_STREAM, "WordDocument", true},
      {IOSUB_STREAM, "worddocument", false},
      {IOSUB_STREAM, "WordDocumen", false},
      {IOSUB_STORAGE, "WordDocument", false},
      {IOSUB_STORAGE, "PP97_DUALSTORAGE", true},
      {IOSUB_STREAM, "PP97_DUALSTORAGE", false},
      {IOSUB_STREAM, "Book", true},
      {IOSUB_STREAM, "BOOK", false},
      {IOSUB_STREAM, "", false},
      {7, "Book", false},
  };
  for (const Case& c : cases) {
    IOHandle* sub = OpenNamed(root.handle(), c.kind, c.name);
    EXPECT_EQ(sub != nullptr, c.opens) << c.name << " kind " << c.kind;
    if (sub) {
      EXPECT_EQ(sub->close(sub), 0);
    }
  }
  // A name that fills all 256 bytes without its terminator is refused.
  SubObjectSpec spec;
  spec.parent = root.handle();
  std::memset(spec.name, 'A', sizeof spec.name);
  IOHandle* sub = nullptr;
  EXPECT_NE(UTOpenSubObject(&sub, IOSUB_STREAM, &spec, 1), 0);
  // A parent that is no compound document of ours.
  FakeHandle plain(Bytes("plain"));
  EXPECT_EQ(OpenNamed(plain.handle(), IOSUB_STREAM, "Book"), nullptr);
  EXPECT_NE(UTOpenSubObject(&sub, IOSUB_STREAM, nullptr, 1), 0);
}

TEST(CompoundDoc, StreamsReadSeekAndTellLikeFiles) {
  // 5000 bytes lie in full-size sectors, 300 in the small-sector stream.
  const std::vector<uint8_t> big = Pattern(5000), small = Pattern(300);
  TestRoot root(BuildCompound(kZeroClass, {Stream("Big", big), Stream("Small", small)}));
  for (const auto* data : {&big, &small}) {
    IOHandle* s = OpenNamed(root.handle(), IOSUB_STREAM, data == &big ? "Big" : "Small");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ReadAll(s), *data);
    uint32_t pos = 0, n = 0;
    uint8_t b[4];
    EXPECT_EQ(s->seek(s, IOSEEK_SET, 10), 0);
    EXPECT_EQ(s->read(s, b, 4, &n), 0);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 4),
              std::vector<uint8_t>(data->begin() + 10, data->begin() + 14));
    EXPECT_EQ(s->seek(s, IOSEEK_CUR, -2), 0);
    EXPECT_EQ(s->tell(s, &pos), 0);
    EXPECT_EQ(pos, 12u);
    EXPECT_EQ(s->seek(s, IOSEEK_END, -1), 0);
    EXPECT_EQ(s->read(s, b, 4, &n), 0);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(b[0], data->back());
    EXPECT_EQ(s->seek(s, IOSEEK_SET, 100000), 0) << "past the end, as a file allows";
    EXPECT_EQ(s->read(s, b, 4, &n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_NE(s->seek(s, IOSEEK_SET, -1), 0);
    EXPECT_NE(s->getinfo(s, IOINFO_COMPOUND, nullptr), 0) << "a stream is no document";
    s->close(s);
  }
}

TEST(CompoundDoc, StorageHandlesOpenTheirOwnChildren) {
  TestRoot root(BuildCompound(kZeroClass,
                              {Storage("Outer", {Stream("Inner", "inside"), Storage("Deeper")})}));
  IOHandle* outer = OpenNamed(root.handle(), IOSUB_STORAGE, "Outer");
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->getinfo(outer, IOINFO_COMPOUND, nullptr), 0);
  uint8_t b[4];
  uint32_t n = 9;
  EXPECT_NE(outer->read(outer, b, 4, &n), 0);
  EXPECT_EQ(n, 0u);
  IOHandle* inner = OpenNamed(outer, IOSUB_STREAM, "Inner");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(OpenNamed(root.handle(), IOSUB_STREAM, "Inner"), nullptr) << "not under the root";
  IOHandle* deeper = OpenNamed(outer, IOSUB_STORAGE, "Deeper");
  ASSERT_NE(deeper, nullptr);
  outer->close(outer);  // children outlive the storage they came from
  EXPECT_EQ(ReadAll(inner), Bytes("inside"));
  inner->close(inner);
  deeper->close(deeper);
}

// A reader over a descriptor, as the file handle gives one; it fails every
// read from fail_at on.
struct FdReader {
  int fd;
  uint64_t fail_at = UINT64_MAX;
  static int64_t ReadAt(void* context, uint64_t offset, uint8_t* out, size_t length) {
    FdReader* r = static_cast<FdReader*>(context);
    if (offset + length > r->fail_at) {
      errno = EIO;
      return -1;
    }
    return pread(r->fd, out, length, static_cast<off_t>(offset));
  }
};

TEST(CompoundDoc, OpensThroughTheReaderOfItsHandle) {
  std::vector<uint8_t> bytes = BuildCompound(kWordClass, {Stream("WordDocument", Pattern(9000))});
  char path[] = "/tmp/zovfi_compound_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  unlink(path);  // the name is never used again
  FdReader reader{fd};
  UTCompound* doc = nullptr;
  ASSERT_EQ(UTCompoundOpen({FdReader::ReadAt, &reader, bytes.size()}, &doc),
            UTCompoundStatus::kOpened);
  uint8_t id[16];
  UTCompoundClassId(doc, id);
  EXPECT_EQ(std::vector<uint8_t>(id, id + 16), kWordClass);
  IOHandle* s = UTCompoundOpenChild(doc, "WordDocument", false);
  ASSERT_NE(s, nullptr);
  UTCompoundClose(doc);
  // A child still open after its document reads no more.
  uint8_t buf[16];
  uint32_t n = 0;
  EXPECT_EQ(s->read(s, buf, sizeof buf, &n), -1);
  s->close(s);

  // Failed reads, at the header or further in, are failures, not answers.
  for (uint64_t fail_at : {uint64_t{0}, uint64_t{600}, uint64_t{bytes.size() - 100}}) {
    reader.fail_at = fail_at;
    testing::internal::CaptureStderr();
    EXPECT_EQ(UTCompoundOpen({FdReader::ReadAt, &reader, bytes.size()}, &doc),
              UTCompoundStatus::kReadFailed)
        << "reads fail from " << fail_at;
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  // Too short to hold a header.
  reader.fail_at = UINT64_MAX;
  EXPECT_EQ(UTCompoundOpen({FdReader::ReadAt, &reader, 100}, &doc), UTCompoundStatus::kNotCompound);
  close(fd);
}

// Sector arithmetic over a written document (512-byte sectors), for damage.
struct Ole {
  std::vector<uint8_t> b;
  uint32_t U32(size_t at) const {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
  }
  void Put(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  static size_t Sector(uint32_t s) { return (size_t{s} + 1) * 512; }
  size_t FatAt(uint32_t index) const { return Sector(U32(0x4C)) + 4 * size_t{index}; }
  uint32_t Next(uint32_t s) const { return U32(FatAt(s)); }
  // The directory entry called name (ASCII), searched along the directory chain.
  size_t Entry(const std::string& name) const {
    for (uint32_t s = U32(0x30), hops = 0; s < 0xFFFFFFF0 && hops < 64; s = Next(s), ++hops)
      for (size_t e = Sector(s); e < Sector(s) + 512; e += 128) {
        std::string n;
        for (size_t i = 0; i + 1 < 64 && b[e + i] != 0; i += 2) n += static_cast<char>(b[e + i]);
        if (n == name) return e;
      }
    ADD_FAILURE() << "no entry " << name;
    return 0;
  }
};

std::vector<uint8_t> SampleDoc() {
  std::vector<DocItem> items = {Stream("WordDocument", Pattern(6000))};
  for (int i = 0; i < 6; ++i) items.push_back(Stream("S" + std::to_string(i), "x"));
  return BuildCompound(kZeroClass, items);
}

TEST(CompoundDoc, AShortSmallStreamDoesNotOpenAndNothingIsPrinted) {
  // libgsf's message for it carries no log domain.
  Ole ole{SampleDoc()};
  ole.Put(ole.Entry("S2") + 120, 3000);  // more than its one small block
  testing::internal::CaptureStderr();
  TestRoot root(ole.b);
  ASSERT_NE(root.head.compound, nullptr);
  EXPECT_EQ(OpenNamed(root.handle(), IOSUB_STREAM, "S2"), nullptr);
  FormatId id = 0;
  FIIdHandle(root.handle(), FIFLAG_EXTENDED, &id);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(CompoundDoc, DamagedDocumentsAreNotDocuments) {
  using Damage = std::function<void(Ole&)>;
  const std::pair<const char*, Damage> cases[] = {
      {"truncated to its header and a sector", [](Ole& o) { o.b.resize(1024); }},
      {"truncated inside", [](Ole& o) { o.b.resize(o.b.size() - 1500); }},
      {"cyclic directory chain",
       [](Ole& o) {
         uint32_t first = o.U32(0x30);
         o.Put(o.FatAt(o.Next(first)), first);
       }},
      {"directory beyond the file", [](Ole& o) { o.Put(0x30, 0x00FFFF00); }},
      {"huge sector shift", [](Ole& o) { o.b[0x1E] = 0x40; }},
      {"zero sector shift", [](Ole& o) { o.b[0x1E] = 0; }},
      {"absurd FAT sector count", [](Ole& o) { o.Put(0x2C, 0x7FFFFFFF); }},
      {"absurd stream size", [](Ole& o) { o.Put(o.Entry("WordDocument") + 120, 0xFFFFFFF0); }},
      {"only the signature", [](Ole& o) { std::fill(o.b.begin() + 8, o.b.end(), 0xAB); }},
  };
  for (const auto& [what, damage] : cases) {
    Ole ole{SampleDoc()};
    damage(ole);
    testing::internal::CaptureStderr();
    UTCompound* doc = UTCompoundOpenMemory(ole.b.data(), ole.b.size());
    EXPECT_EQ(doc, nullptr) << what;
    UTCompoundClose(doc);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << what << ": nothing is printed";
  }
  Ole intact{SampleDoc()};
  UTCompound* doc = UTCompoundOpenMemory(intact.b.data(), intact.b.size());
  EXPECT_NE(doc, nullptr) << "the undamaged sample opens";
  UTCompoundClose(doc);
}

TEST(CompoundDoc, ADamagedStreamDoesNotOpen) {
  using Damage = std::function<void(Ole&)>;
  const std::pair<const char*, Damage> cases[] = {
      {"cyclic sector chain",
       [](Ole& o) {
         uint32_t first = o.U32(o.Entry("WordDocument") + 116);
         o.Put(o.FatAt(o.Next(first)), first);
       }},
      {"chain into a free sector",
       [](Ole& o) { o.Put(o.FatAt(o.U32(o.Entry("WordDocument") + 116)), 0xFFFFFFFF); }},
      {"start beyond the file", [](Ole& o) { o.Put(o.Entry("WordDocument") + 116, 0x7FFFFFF0); }},
  };
  for (const auto& [what, damage] : cases) {
    Ole ole{SampleDoc()};
    damage(ole);
    testing::internal::CaptureStderr();
    TestRoot root(ole.b);
    ASSERT_NE(root.head.compound, nullptr) << what << ": the directory is intact";
    EXPECT_EQ(OpenNamed(root.handle(), IOSUB_STREAM, "WordDocument"), nullptr) << what;
    IOHandle* other = OpenNamed(root.handle(), IOSUB_STREAM, "S3");
    EXPECT_NE(other, nullptr) << what << ": the other streams still open";
    if (other) other->close(other);
    FormatId id = 0;
    FIIdHandle(root.handle(), 0, &id);  // no crash, whatever it answers
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << what;
  }
}

// ---- the checks, directly ----

struct Probe {
  TestRoot root;
  SubObjectLog log;
  Tracked tracked;
  explicit Probe(const std::vector<DocItem>& items, const std::vector<uint8_t>& cls = kZeroClass)
      : root(BuildCompound(cls, items)), tracked(root.handle(), &log) {}
  FormatId Run(FICheckFn check) {
    FIReader* reader = FIReaderCreate(tracked.handle());
    FormatId id = check(reader);
    FIReaderDestroy(reader);
    return id;
  }
};

std::vector<uint8_t> Word(uint32_t magic) {
  return {static_cast<uint8_t>(magic),
          static_cast<uint8_t>(magic >> 8),
          static_cast<uint8_t>(magic >> 16),
          static_cast<uint8_t>(magic >> 24),
          0,
          0,
          0,
          0};
}

std::vector<uint8_t> WorkbookWith(uint16_t value_at_10, size_t size = 64) {
  std::vector<uint8_t> b(12, 0x11);
  b[10] = static_cast<uint8_t>(value_at_10);
  b[11] = static_cast<uint8_t>(value_at_10 >> 8);
  b.resize(size, 0x11);
  return b;
}

const std::vector<uint8_t> kNative = Bytes(std::string("\x01\x00\x0E\x00QPW9", 8));

struct ProbeCase {
  const char* what;
  std::vector<DocItem> items;
  FormatId expect;
};

std::vector<ProbeCase> ProbeCases() {
  const auto word97 = Word(0x00C1A5EC), word97_swapped = Word(0xC100ECA5);
  return {
      {"none of the names", {Stream("Other", "data"), Storage("Objects")}, 0},
      {"PP40 before the dual storage", {Storage("PP97_DUALSTORAGE"), Stream("PP40", "x")}, 1538},
      {"dual storage", {Storage("PP97_DUALSTORAGE"), Stream("PowerPoint Document", "\x03")}, 1592},
      {"dual storage name on a stream",
       {Stream("PP97_DUALSTORAGE", "x"), Stream("NOVELL_MAIN", "y")},
       1433},
      {"slides, version 3", {Stream("PowerPoint Document", std::string("\x03\x00\x01", 3))}, 1543},
      {"slides, other version", {Stream("PowerPoint Document", std::string("\x0F\x00", 2))}, 1600},
      {"slides, empty", {Stream("PowerPoint Document", ""), Stream("Book", "x")}, 0},
      {"slides, one byte", {Stream("PowerPoint Document", "\x03")}, 0},
      {"word 97, 8.0 summary",
       {Stream("WordDocument", word97), Stream(kSummaryName, SummaryStream("Word Processor 8.0"))},
       1126},
      {"word 97 swapped, 8.0 summary",
       {Stream("WordDocument", word97_swapped),
        Stream(kSummaryName, SummaryStream("Word Processor 8.0"))},
       1126},
      {"word 97, 9.0 summary",
       {Stream("WordDocument", word97), Stream(kSummaryName, SummaryStream("Word Processor 9.0"))},
       1146},
      {"word 97, no application name",
       {Stream("WordDocument", word97), Stream(kSummaryName, SummaryStream(nullptr))},
       1146},
      {"word 97, no summary", {Stream("WordDocument", word97)}, 1146},
      {"word, other magic",
       {Stream("WordDocument", Word(0x0065A5DC)), Stream("Workbook", WorkbookWith(0))},
       1082},
      {"word, empty, with a workbook",
       {Stream("WordDocument", ""), Stream("Workbook", WorkbookWith(0))},
       0},
      {"word, three bytes", {Stream("WordDocument", "\xEC\xA5\xC1")}, 0},
      {"novell", {Stream("NOVELL_MAIN", "")}, 1433},
      {"office 1444",
       {Stream("PerfectOffice_MAIN", std::string("\x00\x00\x02\x00\x07\x10", 6))},
       1444},
      {"office 1555",
       {Stream("PerfectOffice_MAIN", std::string("\x00\x00\x02\x00\x07\x11", 6))},
       1555},
      {"office, five bytes",
       {Stream("PerfectOffice_MAIN", std::string("\x00\x00\x02\x00\x07", 5))},
       0},
      {"Book", {Stream("Book", "")}, 1424},
      {"BOOK", {Stream("BOOK", "")}, 1424},
      {"book in small letters", {Stream("book", "x")}, 0},
      {"Book before Workbook", {Stream("Workbook", WorkbookWith(0)), Stream("Book", "x")}, 1424},
      {"workbook 1996", {Stream("Workbook", WorkbookWith(1996))}, 1438},
      {"workbook 0", {Stream("Workbook", WorkbookWith(0))}, 1446},
      {"workbook 1997", {Stream("Workbook", WorkbookWith(1997))}, 1446},
      {"workbook of 11 bytes", {Stream("Workbook", WorkbookWith(0x0100, 11))}, 1438},
      {"native content", {Stream("NativeContent_MAIN", kNative)}, 1445},
      {"native content, other start",
       {Stream("NativeContent_MAIN", std::string("\x01\x00\x0E\x00QPW8", 8))},
       0},
      {"native content, short",
       {Stream("NativeContent_MAIN", std::string("\x01\x00\x0E\x00QPW", 7))},
       0},
  };
}

TEST(CompoundStreams, EachNameAndItsFollowUp) {
  for (const ProbeCase& c : ProbeCases()) {
    Probe p(c.items);
    EXPECT_EQ(p.Run(FICheckCompoundStreams), c.expect) << c.what;
    EXPECT_EQ(p.log.open_now, 0) << c.what << ": everything opened is closed";
    EXPECT_LE(p.log.most_open, 1) << c.what << ": one sub-object at a time";
    EXPECT_LE(p.log.attempts, 11) << c.what;
  }
}

TEST(CompoundStreams, ProbesInTableOrderAndStopsAtTheFirstThatOpens) {
  Probe none({Stream("Other", "x")});
  EXPECT_EQ(none.Run(FICheckCompoundStreams), 0);
  const std::vector<std::string> order = {"PP40",
                                          "PP97_DUALSTORAGE",
                                          "PowerPoint Document",
                                          "WordDocument",
                                          "NOVELL_MAIN",
                                          "PerfectOffice_MAIN",
                                          "Book",
                                          "BOOK",
                                          "Workbook",
                                          "NativeContent_MAIN"};
  EXPECT_EQ(none.log.names, order);
  EXPECT_EQ(none.log.opened, 0);

  Probe word({Stream("WordDocument", Word(0x00C1A5EC)), Stream("Workbook", WorkbookWith(0))});
  EXPECT_EQ(word.Run(FICheckCompoundStreams), 1146);
  EXPECT_EQ(word.log.names.back(), kSummaryName) << "hands over to the summary check";
  EXPECT_EQ(word.log.names.size(), 5u);
}

TEST(CompoundStreams, NotACompoundDocument) {
  FakeHandle plain(Bytes(std::string(600, 'x')));
  FakeHandle no_sub_objects(Bytes(std::string(600, 'x')));
  no_sub_objects.compound = true;  // says so, but opens nothing
  for (FakeHandle* f : {&plain, &no_sub_objects}) {
    FIReader* reader = FIReaderCreate(f->handle());
    EXPECT_EQ(FICheckCompoundStreams(reader), 0);
    EXPECT_EQ(FICheckSummaryInfo(reader), 1146);
    EXPECT_EQ(FICheckWorkbook(reader), 1438);
    EXPECT_EQ(FICheckNativeContent(reader), 0);
    FIReaderDestroy(reader);
  }
}

// A property set written by hand: one section at 48 whose pairs are given.
std::vector<uint8_t> PropertySet(const std::vector<std::pair<uint32_t, std::string>>& props,
                                 uint32_t order = 0x0000FFFE) {
  std::vector<uint8_t> b;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  u32(order);
  u32(0x00020105);
  b.resize(24, 0);
  u32(1);
  b.resize(44, 0x5A);  // format ID
  u32(48);
  u32(0);  // size, not looked at
  u32(static_cast<uint32_t>(props.size()));
  uint32_t value_at = 8 + 8 * static_cast<uint32_t>(props.size());
  for (const auto& [id, text] : props) {
    u32(id);
    u32(value_at);
    value_at += 8 + static_cast<uint32_t>((text.size() + 4) & ~size_t{3});
  }
  for (const auto& [id, text] : props) {
    u32(30);
    u32(static_cast<uint32_t>(text.size() + 1));
    b.insert(b.end(), text.begin(), text.end());
    b.resize(b.size() + 4 - text.size() % 4, 0);
  }
  return b;
}

TEST(SummaryInfo, ApplicationNameAndDamage) {
  const std::string eight = "Word Processor 8.0", nine = "Word Processor 9.0";
  std::vector<uint8_t> cut = PropertySet({{2, "title"}, {3, "subject"}, {18, eight}});
  cut.resize(48 + 8 + 8 + 4);  // inside the second pair
  std::vector<uint8_t> one_pair = PropertySet({{2, eight}, {18, eight}});
  one_pair[52] = 1;  // the count says one pair: identifier 18 is not reached
  const std::pair<const char*, std::vector<uint8_t>> cases_1126[] = {
      {"8.0 after other properties", PropertySet({{2, "title"}, {4, "author"}, {18, eight}})},
      {"pair list cut early", cut},
      {"three bytes", Bytes("\xFE\xFF\x00")},
      {"section offset beyond the stream",
       [] {
         std::vector<uint8_t> b = PropertySet({{18, "Word Processor 8.0"}});
         b[44] = 0xF0;
         return b;
       }()},
      {"header ends before the section offset",
       Bytes(std::string("\xFE\xFF\x00\x00", 4) + std::string(30, '\0'))},
  };
  const std::pair<const char*, std::vector<uint8_t>> cases_1146[] = {
      {"9.0", PropertySet({{18, nine}})},
      {"no property 18", PropertySet({{2, eight}, {19, eight}})},
      {"no pairs", PropertySet({})},
      {"count stops before 18", one_pair},
      {"other byte order", PropertySet({{18, eight}}, 0x0000FEFF)},
      {"a name too short for character 15", PropertySet({{18, "Word 8.0"}})},
  };
  for (const auto& [what, stream] : cases_1126) {
    Probe p({Stream(kSummaryName, stream)});
    EXPECT_EQ(p.Run(FICheckSummaryInfo), 1126) << what;
    EXPECT_EQ(p.log.open_now, 0);
  }
  for (const auto& [what, stream] : cases_1146) {
    Probe p({Stream(kSummaryName, stream)});
    EXPECT_EQ(p.Run(FICheckSummaryInfo), 1146) << what;
    EXPECT_EQ(p.log.open_now, 0);
  }
  Probe missing({Stream("SummaryInformation", PropertySet({{18, eight}}))});
  EXPECT_EQ(missing.Run(FICheckSummaryInfo), 1146) << "the name needs its leading 05 byte";
}

TEST(WorkbookAndNativeContent, OwnStreams) {
  Probe none({Stream("Other", "x")});
  EXPECT_EQ(none.Run(FICheckWorkbook), 1438);
  EXPECT_EQ(none.Run(FICheckNativeContent), 0);
  EXPECT_EQ(none.log.opened, 0);
  Probe both({Stream("Workbook", WorkbookWith(2000)), Stream("NativeContent_MAIN", kNative)});
  EXPECT_EQ(both.Run(FICheckWorkbook), 1446);
  EXPECT_EQ(both.Run(FICheckNativeContent), 1445);
  EXPECT_EQ(both.log.opened, 2);
  EXPECT_EQ(both.log.open_now, 0);
  Probe empty({Stream("Workbook", ""), Stream("NativeContent_MAIN", "")});
  EXPECT_EQ(empty.Run(FICheckWorkbook), 1438);
  EXPECT_EQ(empty.Run(FICheckNativeContent), 0);
}

// ---- the whole walk ----

FormatId Walk(const std::vector<uint8_t>& cls, const std::vector<DocItem>& items) {
  TestRoot root(BuildCompound(cls, items));
  EXPECT_NE(root.head.compound, nullptr);
  FormatId id = 0;
  FIIdHandle(root.handle(), 0, &id);
  EXPECT_EQ(root.pos, 0u);
  return id;
}

TEST(CompoundWalk, ClassIdsAndTheirChecks) {
  const auto summary8 = Stream(kSummaryName, SummaryStream("Word Processor 8.0"));
  const auto word97 = Stream("WordDocument", Word(0x00C1A5EC));
  EXPECT_EQ(Walk(kWord6Class, {Stream("Workbook", WorkbookWith(0))}), 1082)
      << "a class-ID record answers by itself";
  EXPECT_EQ(Walk(kWordClass, {word97, summary8}), 1126);
  EXPECT_EQ(Walk(kWordClass, {word97}), 1146);
  EXPECT_EQ(Walk(kExcelClass, {Stream("Workbook", WorkbookWith(1996))}), 1438);
  EXPECT_EQ(Walk(kExcelClass, {Stream("Workbook", WorkbookWith(7))}), 1446);
  EXPECT_EQ(Walk(kNativeClass, {Stream("NativeContent_MAIN", kNative)}), 1445);
  EXPECT_EQ(Walk(kNativeClass, {Stream("NativeContent_MAIN", "other!!!")}), 1433)
      << "the next record carries the same class ID";
}

TEST(CompoundWalk, TheAllZeroClassIdProbesStreams) {
  for (const ProbeCase& c : ProbeCases()) {
    if (c.expect == 0) continue;
    EXPECT_EQ(Walk(kZeroClass, c.items), c.expect) << c.what;
  }
  // Nothing probed answers: the byte records run on the document's bytes,
  // which none of them claims.
  EXPECT_EQ(Walk(kZeroClass, {Stream("Other", "x")}), FIID_UNKNOWN);
  EXPECT_EQ(Walk(kZeroClass, {Stream("PowerPoint Document", "")}), FIID_UNKNOWN);
  // An unknown class ID is not probed at all.
  EXPECT_EQ(Walk(kOtherClass, {Stream("PowerPoint Document", std::string("\x03\x00", 2))}),
            FIID_UNKNOWN);
}

// ---- end to end through IOOpen ----

struct Opened {
  IOHandle* h = nullptr;
  explicit Opened(const std::vector<uint8_t>& bytes) {
    IOMemorySpec spec{bytes.data(), static_cast<uint32_t>(bytes.size()), "doc.bin"};
    EXPECT_EQ(IOOpen(&h, IOSPEC_MEMORY, &spec, 1), 0);
  }
  ~Opened() {
    if (h) h->close(h);
  }
};

TEST(CompoundFile, MemoryBlocksOpenAsDocuments) {
  std::vector<uint8_t> bytes = BuildCompound(kExcelClass, {Stream("Workbook", WorkbookWith(5))});
  Opened file(bytes);
  ASSERT_NE(file.h, nullptr);
  EXPECT_EQ(file.h->getinfo(file.h, IOINFO_COMPOUND, nullptr), 0);
  uint8_t id[16] = {};
  EXPECT_EQ(file.h->getinfo(file.h, IOINFO_CLASSID, id), 0);
  EXPECT_EQ(std::vector<uint8_t>(id, id + 16), kExcelClass);
  FormatId answer = 0;
  FIIdHandle(file.h, 0, &answer);
  EXPECT_EQ(answer, 1446);
  IOHandle* s = OpenNamed(file.h, IOSUB_STREAM, "Workbook");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ReadAll(s), WorkbookWith(5));
  s->close(s);
}

// The file handle's descriptor is the only one libgsf reads through: with a
// single descriptor left, a document still opens as one.
TEST(CompoundFile, OneDescriptorLeftIsEnough) {
  const std::vector<uint8_t> bytes =
      BuildCompound(kExcelClass, {Stream("Workbook", WorkbookWith(5))});
  char path[] = "/tmp/zovfi_one_fd_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  const int next = dup(0);  // the lowest free descriptor
  ASSERT_GE(next, 0);
  close(next);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit one = saved;
  one.rlim_cur = static_cast<rlim_t>(next) + 1;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &one), 0);
  IOHandle* h = nullptr;
  const int32_t opened = IOOpen(&h, IOSPEC_PATH, path, 1);
  const bool compound = opened == 0 && h->getinfo(h, IOINFO_COMPOUND, nullptr) == 0;
  FormatId answer = 0;
  if (opened == 0) FIIdHandle(h, 0, &answer);
  if (opened == 0) h->close(h);
  setrlimit(RLIMIT_NOFILE, &saved);
  unlink(path);
  ASSERT_EQ(opened, 0);
  EXPECT_TRUE(compound);
  EXPECT_EQ(answer, 1446);
}

TEST(CompoundFile, DamagedDocumentsArePlainFiles) {
  const std::function<void(Ole&)> damages[] = {
      [](Ole& o) { o.b.resize(1024); },
      [](Ole& o) { o.Put(o.FatAt(o.Next(o.U32(0x30))), o.U32(0x30)); },
      [](Ole& o) { o.b[0x1E] = 0x40; },
  };
  for (const auto& damage : damages) {
    Ole ole{SampleDoc()};
    damage(ole);
    testing::internal::CaptureStderr();
    Opened file(ole.b);
    ASSERT_NE(file.h, nullptr);
    EXPECT_NE(file.h->getinfo(file.h, IOINFO_COMPOUND, nullptr), 0);
    FormatId answer = 0;
    FIIdHandle(file.h, 0, &answer);
    EXPECT_NE(answer, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

}  // namespace

// A damaged document whose stream libgsf complains about only the first time
// it is opened: every identification of the same handle answers alike.
TEST(CompoundDocuments, TheSameHandleAnswersAlikeEveryTime) {
  std::ifstream in(ZOVFI_SOURCE_DIR "/fuzz/findings/compound-first-open-answers-differently.doc",
                   std::ios::binary);
  ASSERT_TRUE(in);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  IOMemorySpec spec{bytes.data(), static_cast<uint32_t>(bytes.size()), "damaged.doc"};
  IOHandle* handle = nullptr;
  ASSERT_EQ(IOOpen(&handle, IOSPEC_MEMORY, &spec, 1), 0);
  ASSERT_EQ(handle->getinfo(handle, IOINFO_COMPOUND, nullptr), 0);
  FormatId first = 0;
  FIIdHandle(handle, 0, &first);
  for (int i = 0; i < 3; ++i) {
    FormatId again = 0;
    FIIdHandle(handle, 0, &again);
    EXPECT_EQ(again, first) << "identification " << i + 2;
  }
  handle->close(handle);
}
