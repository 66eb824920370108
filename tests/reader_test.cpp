#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "fake_handle.h"
#include "reader/reader.h"
#include "reader/scan.h"
#include "zovut.h"

namespace {

std::vector<uint8_t> Bytes(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return v;
}

struct ReaderFixture {
  FakeHandle file;
  FIReader* r;
  explicit ReaderFixture(std::vector<uint8_t> data) : file(std::move(data)) {
    r = FIReaderCreate(file.handle());
  }
  ~ReaderFixture() { FIReaderDestroy(r); }
};

TEST(Reader, GetsPastTheEndCountAndNeverWrap) {
  ReaderFixture f(Bytes(10));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(FIGetByte(f.r), f.file.data[i]);
  EXPECT_EQ(FIGetByte(f.r), -1);
  EXPECT_EQ(FIReaderTell(f.r), 11u);
  FIUngetByte(f.r);
  EXPECT_EQ(FIReaderTell(f.r), 10u);
  // Far more gets past the end than a 16-bit count holds: still -1, still counted.
  for (int i = 0; i < 70000; ++i) ASSERT_EQ(FIGetByte(f.r), -1) << i;
  EXPECT_EQ(FIReaderTell(f.r), 10u + 70000u);
  EXPECT_EQ(FIReaderSeek(f.r, 3, FI_SEEK_SET), 0);
  EXPECT_EQ(FIGetByte(f.r), f.file.data[3]);
}

TEST(Reader, SeeksInsideTheWindowDoNotCallTheHandle) {
  ReaderFixture f(Bytes(5000));
  EXPECT_EQ(FIGetByte(f.r), f.file.data[0]);
  int seeks = f.file.seeks, reads = f.file.reads, tells = f.file.tells;
  EXPECT_EQ(FIReaderSeek(f.r, 2047, FI_SEEK_SET), 0);
  EXPECT_EQ(FIGetByte(f.r), f.file.data[2047]);
  EXPECT_EQ(FIReaderSeek(f.r, 100, FI_SEEK_SET), 0);
  EXPECT_EQ(FIGetByte(f.r), f.file.data[100]);
  EXPECT_EQ(f.file.seeks, seeks);
  EXPECT_EQ(f.file.reads, reads);
  EXPECT_EQ(f.file.tells, tells);
  // base + filled is outside: the window empties and the handle is sought.
  EXPECT_EQ(FIReaderSeek(f.r, 2048, FI_SEEK_SET), 0);
  EXPECT_EQ(f.file.seeks, seeks + 1);
  EXPECT_EQ(FIGetByte(f.r), f.file.data[2048]);
  EXPECT_EQ(f.r->filled, 2048u);
  EXPECT_EQ(f.r->base, 2048u);
}

TEST(Reader, RefillRepositionsAHandleMovedByARawRead) {
  ReaderFixture f(Bytes(6000));
  FIGetByte(f.r);
  uint8_t buf[4096];
  uint16_t count = 0;
  ASSERT_EQ(FIRawSeek(f.file.handle(), 0, FI_SEEK_SET), 0);
  ASSERT_EQ(FIRawRead(f.file.handle(), buf, 4096, &count), 0);
  EXPECT_EQ(count, 4096);
  EXPECT_EQ(f.file.pos, 4096u);
  int seeks = f.file.seeks;
  ASSERT_EQ(FIReaderSeek(f.r, 100, FI_SEEK_SET), 0);
  EXPECT_EQ(f.file.seeks, seeks);  // in the window
  EXPECT_EQ(FIGetByte(f.r), f.file.data[100]);
  ASSERT_EQ(FIReaderSeek(f.r, 2047, FI_SEEK_SET), 0);
  FIGetByte(f.r);
  EXPECT_EQ(FIGetByte(f.r), f.file.data[2048]);  // refill: tell says 4096, seek back to 2048
  EXPECT_EQ(f.file.seeks, seeks + 1);
}

TEST(Reader, RefusedRepositioningDeliversNoData) {
  ReaderFixture f(Bytes(6000));
  FIGetByte(f.r);
  f.file.pos = 4096;  // something else moved the handle
  f.file.refuse_seek = true;
  ASSERT_EQ(FIReaderSeek(f.r, 2047, FI_SEEK_SET), 0);
  FIGetByte(f.r);
  EXPECT_EQ(FIGetByte(f.r), -1);
  f.file.refuse_seek = false;
  EXPECT_EQ(FIGetByte(f.r), f.file.data[2048]);
}

TEST(Reader, SeekFromTheEnd) {
  {  // with a window: served from it, the handle stays where origin 2 put it
    ReaderFixture f(Bytes(100));
    FIGetByte(f.r);
    ASSERT_EQ(FIReaderSeek(f.r, -7, FI_SEEK_END), 0);
    EXPECT_EQ(f.file.pos, 93u);
    for (int i = 93; i < 100; ++i) EXPECT_EQ(FIGetByte(f.r), f.file.data[i]);
    EXPECT_EQ(FIGetByte(f.r), -1);
  }
  {  // without a window: a second seek to 93 and an empty window based there
    ReaderFixture f(Bytes(100));
    int seeks = f.file.seeks;
    ASSERT_EQ(FIReaderSeek(f.r, -7, FI_SEEK_END), 0);
    EXPECT_EQ(f.file.seeks, seeks + 2);
    EXPECT_EQ(f.r->filled, 0u);
    EXPECT_EQ(f.r->base, 93u);
    EXPECT_EQ(FIGetByte(f.r), f.file.data[93]);
  }
  {  // a refused tell leaves the reader unchanged
    ReaderFixture f(Bytes(100));
    FIGetByte(f.r);
    f.file.refuse_tell = true;
    EXPECT_EQ(FIReaderSeek(f.r, -7, FI_SEEK_END), -1);
    EXPECT_EQ(FIReaderTell(f.r), 1u);
  }
}

TEST(Reader, OtherOriginsCountAsTheStartAndNegativeTargetsGoToTheHandle) {
  ReaderFixture f(Bytes(100));
  FIGetByte(f.r);
  ASSERT_EQ(FIReaderSeek(f.r, 10, static_cast<FISeekOrigin>(5)), 0);
  EXPECT_EQ(FIGetByte(f.r), f.file.data[10]);
  EXPECT_EQ(FIReaderSeek(f.r, -20, FI_SEEK_CUR), -1);  // before offset 0: the handle refuses
  EXPECT_EQ(FIGetByte(f.r), -1);
  EXPECT_EQ(FIReaderSeek(f.r, 50, FI_SEEK_CUR), 0);   // from the logical position
}

TEST(Reader, SeekPastTheEndSucceedsAndTheReadFails) {
  ReaderFixture f(Bytes(10));
  EXPECT_EQ(FIReaderSeek(f.r, 1000, FI_SEEK_SET), 0);
  EXPECT_EQ(FIGetByte(f.r), -1);
  EXPECT_EQ(FIReaderTell(f.r), 1001u);
}

bool IsPlainText(uint8_t b) {
  return b == 0x09 || b == 0x0A || b == 0x0D || (b >= 0x20 && b <= 0x7E);
}

TEST(PlainStart, EveryByteValueInEveryLaneOfTheScan) {
  for (size_t at : {0, 15, 16, 63, 64, 100, 127, 128, 150}) {
    for (int v = 0; v < 256; ++v) {
      std::vector<uint8_t> text(151, 'a');
      text[at] = static_cast<uint8_t>(v);
      const size_t expected = IsPlainText(static_cast<uint8_t>(v)) ? text.size() : at;
      ASSERT_EQ(FIFindNotPlainText(text.data(), text.size()), expected) << at << " " << v;
    }
  }
}

// The first byte that is not plain text at offset k of a 9000-byte file (or
// none, k = 9000): the start is plain up to k, whichever lengths are asked first, over a memory
// block and over a file shown in blocks of 4 KB; never over a handle that
// shows nothing.
TEST(PlainStart, LearnedAsFarAsAskedFromTheBytesShown) {
  char path[] = "/tmp/zovfi_plain_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  for (uint32_t k : {0u, 1u, 2047u, 4095u, 4096u, 4097u, 8191u, 8192u, 8999u, 9000u}) {
    std::vector<uint8_t> data(9000, 'x');
    for (size_t i = 0; i < data.size(); i += 61) data[i] = '\n';
    if (k < data.size()) data[k] = 0x80;
    FILE* out = std::fopen(path, "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(data.data(), 1, data.size(), out);
    std::fclose(out);
    IOMemorySpec spec{data.data(), static_cast<uint32_t>(data.size()), "sample"};
    for (bool file : {false, true}) {
      for (bool longest_first : {false, true}) {
        IOHandle* h = nullptr;
        ASSERT_EQ(file ? IOOpen(&h, IOSPEC_PATH, path, 0) : IOOpen(&h, IOSPEC_MEMORY, &spec, 0), 0);
        FIReader* r = FIReaderCreate(h);
        if (longest_first) {
          EXPECT_FALSE(FIStartIsPlainText(r, k + 1)) << k;
        }
        EXPECT_TRUE(FIStartIsPlainText(r, k)) << k;
        // Past the end there is no plain byte either; up to it, a plain file is.
        EXPECT_FALSE(FIStartIsPlainText(r, k + 1)) << k << (file ? " file" : " block");
        EXPECT_EQ(FIStartIsPlainTextUpTo(r, 100000), k == data.size()) << k;
        EXPECT_TRUE(FIStartIsPlainTextUpTo(r, k)) << k;
        FIReaderDestroy(r);
        h->close(h);
      }
    }
  }
  std::remove(path);
  ReaderFixture none(std::vector<uint8_t>(100, 'x'));
  EXPECT_TRUE(FIStartIsPlainText(none.r, 0));
  EXPECT_FALSE(FIStartIsPlainText(none.r, 1));
  EXPECT_FALSE(FIStartIsPlainTextUpTo(none.r, 1));
}

// A handle over a memory block that counts the calls made on it.
struct CountedBlock {
  IOHandle ops;  // first: the IOHandle* is the CountedBlock*
  IOHandle* inner = nullptr;
  int calls = 0;
  static IOHandle* Inner(IOHandle* h) {
    CountedBlock* self = reinterpret_cast<CountedBlock*>(h);
    ++self->calls;
    return self->inner;
  }
  static int32_t Close(IOHandle*) { return 0; }
  static int32_t Read(IOHandle* h, void* buffer, uint32_t size, uint32_t* count) {
    IOHandle* in = Inner(h);
    return in->read(in, buffer, size, count);
  }
  static int32_t Seek(IOHandle* h, int32_t origin, int32_t offset) {
    IOHandle* in = Inner(h);
    return in->seek(in, origin, offset);
  }
  static int32_t Tell(IOHandle* h, uint32_t* position) {
    IOHandle* in = Inner(h);
    return in->tell(in, position);
  }
  static int32_t GetInfo(IOHandle* h, uint32_t code, void* buffer) {
    IOHandle* in = Inner(h);
    return in->getinfo(in, code, buffer);
  }
  explicit CountedBlock(const std::vector<uint8_t>& data) {
    IOMemorySpec spec{data.data(), static_cast<uint32_t>(data.size()), "sample"};
    EXPECT_EQ(IOOpen(&inner, IOSPEC_MEMORY, &spec, 0), 0);
    ops = IOHandle{Close, Read, nullptr, Seek, Tell, GetInfo, nullptr};
  }
  ~CountedBlock() { inner->close(inner); }
};

TEST(Reader, GetsPastTheShownEndAskTheHandleOnce) {
  const std::vector<uint8_t> data = Bytes(21);
  CountedBlock block(data);
  FIReader* r = FIReaderCreate(&block.ops);
  for (size_t i = 0; i < data.size(); ++i) ASSERT_EQ(FIGetByte(r), data[i]);
  const int before_end = block.calls;
  for (int i = 0; i < 300; ++i) ASSERT_EQ(FIGetByte(r), -1);
  EXPECT_EQ(block.calls, before_end + 1);
  EXPECT_EQ(FIReaderTell(r), 21u + 300u);
  // Past the end after a seek too; the data is still there before it.
  EXPECT_EQ(FIReaderSeek(r, 5000, FI_SEEK_SET), 0);
  EXPECT_EQ(FIGetByte(r), -1);
  EXPECT_EQ(FIReaderSeek(r, 20, FI_SEEK_SET), 0);
  EXPECT_EQ(FIGetByte(r), data[20]);
  EXPECT_EQ(FIGetByte(r), -1);
  FIReaderDestroy(r);
}

TEST(Reader, AFailedAllocationGivesNoReader) {
  FakeHandle file(Bytes(10));
  EXPECT_EQ(FIReaderCreateWith(file.handle(), [](size_t) -> void* { return nullptr; }), nullptr);
}

TEST(TypedReads, Words) {
  {
    ReaderFixture f({0x01, 0x02, 0x01, 0x02, 0xFF, 0xFF});
    EXPECT_EQ(FIReadWordBE(f.r), 258);
    EXPECT_EQ(FIReadWordLE(f.r), 513);
    EXPECT_EQ(FIReadWordLE(f.r), 65535);
  }
  {  // one byte left: -1, and the position moves two bytes on
    ReaderFixture f({0x01});
    EXPECT_EQ(FIReadWordBE(f.r), -1);
    EXPECT_EQ(FIReaderTell(f.r), 2u);
  }
  {  // three bytes left: -1, the output untouched
    ReaderFixture f({1, 2, 3, 4, 5, 6, 7});
    uint32_t v = 0;
    EXPECT_EQ(FIReadDWordLE(f.r, &v), 0);
    EXPECT_EQ(v, 0x04030201u);
    v = 42;
    EXPECT_EQ(FIReadDWordBE(f.r, &v), -1);
    EXPECT_EQ(v, 42u);
  }
  {
    ReaderFixture f({1, 2, 3, 4});
    uint32_t v = 0;
    EXPECT_EQ(FIReadDWordBE(f.r, &v), 0);
    EXPECT_EQ(v, 0x01020304u);
  }
}

TEST(TypedReads, Lines) {
  auto lines = [](const std::string& text, uint16_t limit, uint32_t max_read = 0xFFFFFFFF) {
    std::vector<std::pair<int, std::string>> out;
    FakeHandle file(text);
    file.max_read = max_read;
    FIReader* r = FIReaderCreate(file.handle());
    char buf[200];
    for (int i = 0; i < 4; ++i) {
      int16_t res = FIReadLine(buf, limit, r);
      out.emplace_back(res, std::string(buf, strlen(buf)));
      if (res == 0) break;
    }
    FIReaderDestroy(r);
    return out;
  };
  using L = std::vector<std::pair<int, std::string>>;
  EXPECT_EQ(lines("abc\r\ndef", 128), (L{{1, "abc"}, {0, "def"}}));
  EXPECT_EQ(lines("ab\n\rcd\r\rx", 128), (L{{1, "ab"}, {1, "cd"}, {1, ""}, {0, "x"}}));
  EXPECT_EQ(lines("abcd\r\nx", 4), (L{{1, "abcd"}, {1, ""}, {0, "x"}}));
  EXPECT_EQ(lines("abcdefg", 3), (L{{1, "abc"}, {1, "def"}, {0, "g"}}));
  // Lines are taken in bulk from the window: the same across its end,
  // wherever short reads put it.
  const std::string text = std::string(130, 'x') + "\r\n" + std::string(20, 'y') + "\n\r" + "z";
  const L whole = lines(text, 128);
  EXPECT_EQ(whole, (L{{1, std::string(128, 'x')}, {1, "xx"}, {1, std::string(20, 'y')}, {0, "z"}}));
  for (uint32_t max_read : {1u, 2u, 7u, 129u, 130u, 131u}) EXPECT_EQ(lines(text, 128, max_read), whole);
  {  // a 0 byte is stored like any character
    FakeHandle file(std::string("a\tb\0c\x1A" "d\n", 8));
    FIReader* r = FIReaderCreate(file.handle());
    char buf[129];
    EXPECT_EQ(FIReadLine(buf, 128, r), 1);
    EXPECT_EQ(std::string(buf, 7), std::string("a\tb\0c\x1A" "d", 7));
    EXPECT_EQ(FIReadLine(buf, 128, r), 0);
    EXPECT_EQ(FIReadLine(buf, 128, r), 0);
    EXPECT_EQ(buf[0], 0);
    FIReaderDestroy(r);
  }
}

TEST(RawAccess, ReadsWhatTheHandleDeliversAndLeavesTheWindow) {
  ReaderFixture f(Bytes(100));
  FIGetByte(f.r);
  uint8_t buf[4096];
  uint16_t count = 0;
  ASSERT_EQ(FIRawSeek(f.file.handle(), 0, FI_SEEK_SET), 0);
  EXPECT_EQ(FIRawRead(f.file.handle(), buf, 4096, &count), 0);
  EXPECT_EQ(count, 100);
  EXPECT_EQ(FIReaderTell(f.r), 1u);
  EXPECT_EQ(FIGetByte(f.r), f.file.data[1]);
  f.file.refuse_read = true;
  EXPECT_EQ(FIRawRead(f.file.handle(), buf, 4096, &count), -1);
  f.file.refuse_seek = true;
  EXPECT_EQ(FIRawSeek(f.file.handle(), 0, FI_SEEK_SET), -1);
}

}  // namespace
