// Identifying a huge file must not read it through where the answer does not
// need it. Each check that walks, scans or follows pointers is run over a
// 1 GiB sparse file whose header leads it into its loop, both directly and
// through the whole table walk, and the bytes the file handle delivers are
// counted: they must stay far below the file's size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "checks/checks.h"
#include "ut/handle.h"
#include "zovfi.h"
#include "zovut.h"

namespace {

constexpr int64_t kFileSize = int64_t{1} << 30;
// A thousandth of the file: a loop that read on would pass it at once.
constexpr uint64_t kReadBound = uint64_t{1} << 20;

using Bytes = std::string;

Bytes B(std::initializer_list<int> values) {
  Bytes s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// A piece of content at an offset; a negative offset counts from the end.
struct Piece {
  int64_t at;
  Bytes bytes;
};

// A 1 GiB file in a directory of its own that holds nothing but the pieces;
// the rest is a hole. Both go when the object does.
class SparseFile {
 public:
  SparseFile(const std::string& name, const std::vector<Piece>& pieces) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zovfi-sparse-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    dir_ = pattern;
    path_ = dir_ + "/" + name;
    const int fd = open(path_.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0) return;
    bool ok = ftruncate(fd, kFileSize) == 0;
    for (const Piece& p : pieces) {
      const off_t at = static_cast<off_t>(p.at < 0 ? kFileSize + p.at : p.at);
      ok = ok && pwrite(fd, p.bytes.data(), p.bytes.size(), at) ==
                     static_cast<ssize_t>(p.bytes.size());
    }
    struct stat info;
    // Allocated blocks well below the size: the file really is sparse.
    ok = ok && fstat(fd, &info) == 0 && info.st_size == kFileSize &&
         static_cast<int64_t>(info.st_blocks) * 512 < kFileSize / 16;
    ok_ = close(fd) == 0 && ok;
  }
  ~SparseFile() {
    if (!path_.empty()) unlink(path_.c_str());
    if (!dir_.empty()) rmdir(dir_.c_str());
  }
  SparseFile(const SparseFile&) = delete;
  SparseFile& operator=(const SparseFile&) = delete;

  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }

 private:
  std::string dir_, path_;
  bool ok_ = false;
};

// Passes every call on to the file handle and counts what its reads deliver.
// Views of it (a range, decoded contents) can be opened; a sparse file is no
// compound document, so streams and storages cannot.
struct CountingHandle {
  IOHandle ops;  // first: the IOHandle* is the CountingHandle*
  IOHandle* inner;
  uint64_t bytes = 0;
  uint64_t reads = 0;

  explicit CountingHandle(IOHandle* file) : inner(file) {
    ops = IOHandle{Close, Read, nullptr, Seek, Tell, Info, OpenViews};
  }
  IOHandle* handle() { return &ops; }
  static CountingHandle* Of(IOHandle* h) { return reinterpret_cast<CountingHandle*>(h); }

  static int32_t Close(IOHandle*) { return 0; }
  static int32_t Read(IOHandle* h, void* buffer, uint32_t size, uint32_t* count) {
    CountingHandle* c = Of(h);
    const int32_t status = c->inner->read(c->inner, buffer, size, count);
    c->reads++;
    if (status == 0) c->bytes += *count;
    return status;
  }
  static int32_t Seek(IOHandle* h, int32_t origin, int32_t offset) {
    return Of(h)->inner->seek(Of(h)->inner, origin, offset);
  }
  static int32_t Tell(IOHandle* h, uint32_t* position) {
    return Of(h)->inner->tell(Of(h)->inner, position);
  }
  static int32_t Info(IOHandle* h, uint32_t code, void* buffer) {
    return Of(h)->inner->getinfo(Of(h)->inner, code, buffer);
  }
  static int32_t OpenViews(IOHandle** result, uint32_t kind, void* spec, uint32_t one) {
    if (kind == IOSUB_RANGE || kind == IOSUB_DECODE) return UTOpenSubObject(result, kind, spec, one);
    *result = nullptr;
    return -1;
  }
};

struct Case {
  const char* what;
  const char* name;           // the file's name, for its extension
  std::vector<Piece> pieces;  // on a 1 GiB hole
  FICheckFn check;
  int after;                  // bytes the calling record compared from offset 0
  FormatId expected;
};

std::string IgesLine(char section, int n) {
  std::string line(72, ' ');
  line[0] = 'x';
  const std::string number = std::to_string(n);
  return line + section + std::string(7 - number.size(), ' ') + number + "\r\n";
}

Bytes Word(uint16_t v) { return B({v & 0xFF, v >> 8}); }
Bytes DWord(uint32_t v) { return Word(v & 0xFFFF) + Word(v >> 16); }

std::vector<Case> Cases() {
  const Bytes layout = B({0x1A, 0x1A}) + "LAYOUT 000\r\n" + Bytes(114, '\x1A');
  return {
      // The two ends of the span differ by an odd amount: the counter never
      // meets the end, and no word read can make the file match.
      {"checksum span of odd length", "a.bin",
       {{0, B({'S', 4, 2, 1}) + Word(4) + Word(1) + Word(0xFFFF)}},
       FICheckHeaderChecksum, 4, 0},
      // Span start 100 after span end 0: the 16-bit counter runs from 132 up,
      // wraps, and meets 32 after 32718 words; the one word 1 among them is
      // balanced by 0xFFFF.
      {"checksum span whose counter wraps", "a.bin",
       {{0, B({'S', 4, 2, 1}) + Word(0) + Word(100) + Word(0xFFFF)}, {40000, Word(1)}},
       FICheckHeaderChecksum, 4, 1010},
      {"metafile descriptor walked to its limit", "a.bin", {{0, B({0x00, 0x20})}},
       FICheckMetafileElements, 0, 0},
      // The layout record 256 bytes before the end, the next record's third
      // byte 2.
      {"layout trailer at the end", "a.bin", {{-256, layout}, {-126, B({2})}},
       FICheckLayoutTrailer, 0, 1020},
      {"start section followed by nothing", "a.igs",
       {{0, IgesLine('S', 1) + IgesLine('S', 2)}}, FICheckIges, 0, 0},
      // Codes that add no units, then text, whose units end the scan.
      {"function codes that add no units", "a.bin", {{0, Bytes(100, '\xBE')}},
       FICheckFunctionCodes, 0, 0},
      {"a leading plus and then the vote's sample", "a.bin", {{0, "+"}}, FICheckCodeVote, 0, 0},
      {"two lines of high-bit word ends", "a.bin", {{0, "Th\xE5 quic\xEB\r\nTh\xE5 quic\xEB\r\n"}},
       FICheckHighBitText, 0, 0},
      {"drawing exchange comment", "a.dxf", {{0, "999\nmade by hand\n"}}, FICheckDxfText, 0, 0},
      // A 16-byte application segment, then no marker where the next should be.
      {"image segments", "a.jpg", {{0, B({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}) + "JFIF"}},
       FICheckJpegMarkers, 4, 1535},
      {"any-map comment line", "a.pgm", {{0, "P5\n# made by hand\n"}}, FICheckNetpbm, 0, 0},
      {"one mail header line", "a.eml", {{0, "From: someone\r\n"}}, FICheckMailHeaders, 0, 0},
      // 256 entries of 14 bytes, none tagged.
      {"entry table of 256", "a.bin", {{0, B({0x00, 0x01})}}, FICheckEntryTableDoc, 0, 0},
      {"sentinel in the last entry", "a.rbf", {{492, B({0xFF, 0xFF, 0xFF, 0x7F})}},
       FICheckSentinelEntries, 0, 1213},
      // Header at 0 points to a record at 512 MiB, which points to one at
      // 768 MiB, whose back pointer names the record at 512 MiB.
      {"records linked across the file", "a.rbf",
       {{0, DWord(0x20000001)}, {0x20000000, DWord(0x30000001)}, {0x30000004, DWord(0x20000001)}},
       FICheckLinkedRecords, 0, 1210},
      {"archive behind an executable", "a.exe", {{0, "MZ"}, {15512, "PK\x03\x04"}}, FICheckZipSfx,
       0, 1803},
      // The first atom's size leads the second atom's type past 4 GiB.
      {"first atom of almost 4 GiB", "a.mov", {{0, B({0xFF, 0xFF, 0xFF, 0xF0}) + "free"}},
       FICheckQuickTime, 0, 0},
  };
}

IOHandle* OpenFile(const std::string& path) {
  IOHandle* file = nullptr;
  if (IOOpen(&file, IOSPEC_PATH, path.c_str(), 1) != 0) return nullptr;
  return file;
}

TEST(BoundedWork, LoopingChecksStopEarlyInAGibibyte) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    SparseFile sparse(c.name, c.pieces);
    if (!sparse.ok()) GTEST_SKIP() << "no sparse files here";
    IOHandle* file = OpenFile(sparse.path());
    ASSERT_NE(file, nullptr);
    CountingHandle counted(file);
    FIReader* reader = FIReaderCreate(counted.handle());
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(FIReaderSeek(reader, 0, FI_SEEK_SET), 0);
    for (int i = 0; i < c.after; ++i) FIGetByte(reader);
    EXPECT_EQ(c.check(reader), c.expected);
    FIReaderDestroy(reader);
    EXPECT_LT(counted.bytes, kReadBound);
    file->close(file);
  }
}

TEST(BoundedWork, TableWalkOverAGibibyteReadsLittle) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    SparseFile sparse(c.name, c.pieces);
    if (!sparse.ok()) GTEST_SKIP() << "no sparse files here";
    IOHandle* file = OpenFile(sparse.path());
    ASSERT_NE(file, nullptr);
    for (uint32_t flags : {0u, FIFLAG_EXTTEXT}) {
      CountingHandle counted(file);
      FormatId id = 0;
      EXPECT_EQ(FIIdHandle(counted.handle(), flags, &id), 0);
      EXPECT_NE(id, 0);
      EXPECT_LT(counted.bytes, kReadBound) << "flags " << flags << ", answer " << id;
      uint32_t position = 1;
      EXPECT_EQ(file->tell(file, &position), 0);
      EXPECT_EQ(position, 0u);
    }
    file->close(file);
  }
}

TEST(BoundedWork, TextTestSamplesTheStartOfAGibibyte) {
  // Zeros: the scan stops at the first byte, and a 4096-byte sample without
  // a line end is not text.
  SparseFile sparse("a.txt", {});
  if (!sparse.ok()) GTEST_SKIP() << "no sparse files here";
  IOHandle* file = OpenFile(sparse.path());
  ASSERT_NE(file, nullptr);
  CountingHandle counted(file);
  FIReader* reader = FIReaderCreate(counted.handle());
  ASSERT_NE(reader, nullptr);
  FormatId id = 0;
  EXPECT_EQ(FIExtTextID(reader, &id), 0);
  EXPECT_EQ(id, FIID_UNKNOWN);
  FIReaderDestroy(reader);
  EXPECT_LT(counted.bytes, kReadBound);
  file->close(file);
}

}  // namespace
