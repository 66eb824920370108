#include <gtest/gtest.h>

#include <algorithm>

#include "check_walk.h"

namespace {

// ---- check 1010 ----

// "S" 04 02 01, span end E, span start S, stored checksum K.
Image Checksummed(uint16_t end, uint16_t start, uint16_t stored, size_t size = 64) {
  Image d(size);
  d.At(0, {'S', 0x04, 0x02, 0x01}).U16(4, end).U16(6, start).U16(8, stored);
  return d;
}

TEST(HeaderChecksum, SumAgainstStoredWord) {
  const ImageCase cases[] = {
      {"1 + 2 balanced by 0xFFFD", Checksummed(4, 0, 0xFFFD).U16(32, 1).U16(34, 2), 1010},
      {"1 + 2 against 0xFFFC", Checksummed(4, 0, 0xFFFC).U16(32, 1).U16(34, 2), 0},
      {"zero sum and K = 0", Checksummed(8, 0, 0), 0},
      {"zero sum and K = 0xFFFF", Checksummed(8, 0, 0xFFFF), 0},
      {"sum reduced modulo 65536",
       Checksummed(4, 0, 0xFFFE).U16(32, 0xFFFF).U16(34, 3), 1010},
      {"sum of 0x10000 never matches", Checksummed(4, 0, 0).U16(32, 0xFFFF).U16(34, 1), 0},
      {"empty span", Checksummed(6, 6, 0xFFFF).U16(38, 1), 0},
      {"span starts past the header", Checksummed(12, 10, 0xFFF9).U16(42, 7), 1010},
      {"odd distance", Checksummed(4, 1, 0xFFFD).U16(32, 1).U16(34, 2), 0},
      {"E = 2016, span up to 2048", Checksummed(2016, 2014, 0xFFF6, 2048).U16(2046, 10), 1010},
      {"E = 2017 is past the limit", Checksummed(2017, 2015, 0xFFF6, 2049).U16(2047, 10), 0},
      {"span of 20 words", Checksummed(40, 0, 0xFFFF, 72).U16(32, 1), 1010},
      {"file ends inside the span", Checksummed(40, 0, 0xFFFF, 72).U16(32, 1).Size(71), 0},
      {"file ends inside the header", Checksummed(4, 0, 0xFFFD).Size(9), 0},
  };
  ExpectCheck(FICheckHeaderChecksum, cases);
}

TEST(HeaderChecksum, StartCounterWrapsAt65536) {
  // S = 65534: S + 32 wraps to 30, so the span is the single word at 30.
  EXPECT_EQ(RunCheck(FICheckHeaderChecksum, Checksummed(0, 65534, 0xFFFB).U16(30, 5).bytes), 1010);

  // S = 2, E = 0: the counter runs from 34 up through 65534, wraps and meets
  // 32, while the reader reads on sequentially: 32767 words from 34.
  Image wrap = Checksummed(0, 2, 0xFFF0, 34 + 2 * 32767);
  wrap.U16(1000, 0x10);
  EXPECT_EQ(RunCheck(FICheckHeaderChecksum, wrap.bytes), 1010);
  // One word short: the data ends first.
  wrap.Size(34 + 2 * 32766);
  EXPECT_EQ(RunCheck(FICheckHeaderChecksum, wrap.bytes), 0);
}

TEST(HeaderChecksum, OddDistanceDoesNotReadTheFile) {
  // An 8 MiB file whose span ends can never meet: the answer is 0 whatever
  // follows, so nothing past the header's window is read.
  Image big = Checksummed(4, 1, 0xFFFD, 8u << 20);
  FakeHandle file(big.bytes);
  FIReader* reader = FIReaderCreate(file.handle());
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(FICheckHeaderChecksum(reader), 0);
  EXPECT_LE(file.reads, 2);
  FIReaderDestroy(reader);
}

TEST(HeaderChecksum, FullWalk) {
  // Record 123 matches "S" 04 02 01 and hands the file over.
  EXPECT_EQ(Walk(Checksummed(4, 0, 0xFFFD).U16(32, 1).U16(34, 2).bytes).first.id, 1010);
  EXPECT_EQ(Walk(Checksummed(12, 10, 0xFFF9).U16(42, 7).bytes).first.id, 1010);
}

// ---- check 1025 ----

// Three zero bytes, P at 256, and pages at 4, 5 and 6 (offsets 4096, 5120 and
// 6144) that begin with 0x86. The bytes not examined hold 0xA5.
Image Directory(uint16_t pages, uint16_t w260 = 0, uint16_t w262 = 0) {
  Image d(6145);
  std::fill(d.bytes.begin() + 3, d.bytes.end(), 0xA5);
  d.U16(256, pages).U16(258, 0).U16(260, w260).U16(262, w262).U16(264, 0);
  d.U16(266, 4).U16(268, 5).U16(270, 6).U16(272, 0);
  d.At(4096, {0x86}).At(5120, {0x86}).At(6144, {0x86});
  return d;
}

TEST(PageDirectory, CountAndPages) {
  const ImageCase cases[] = {
      {"one page", Directory(1), 1025},
      {"three pages", Directory(3), 1025},
      {"P = 5 is limited to 3", Directory(5), 1025},
      {"P = 5 lowered twice to 3", Directory(5, 1, 1), 1025},
      {"P = 2 lowered twice: no page examined",
       Directory(2, 7, 9).U16(266, 0).At(4096, {0}), 1025},
      {"P = 1 lowered once: no page examined", Directory(1, 0, 0xFFFF).U16(266, 0), 1025},
      {"P = 1 lowered twice wraps: three pages", Directory(1, 1, 1), 1025},
      {"P = 1 lowered twice wraps: third page number 0", Directory(1, 1, 1).U16(270, 0), 0},
      {"P = 1 lowered twice wraps: third page lacks 0x86", Directory(1, 1, 1).At(6144, {0x87}), 0},
      {"P = 0", Directory(0), 0},
      {"P = 2: the third page is not examined", Directory(2).At(6144, {0}), 1025},
      {"first page lacks 0x86", Directory(3).At(4096, {0x00}), 0},
      {"page number 0", Directory(2).U16(268, 0), 0},
      {"page beyond the end of the file", Directory(3).U16(270, 7), 0},
      {"258 non-zero", Directory(1).U16(258, 1), 0},
      {"264 non-zero", Directory(1).U16(264, 0x100), 0},
      {"byte 0 non-zero", Directory(1).At(0, {1}), 0},
      {"byte 2 non-zero", Directory(1).At(2, {1}), 0},
      {"page number 0xFFFF", Directory(1).U16(266, 0xFFFF), 0},
      {"file ends inside the directory", Directory(1).Size(263), 0},
      {"three-byte file", Image(3), 0},
  };
  ExpectCheck(FICheckPageDirectory, cases);
}

TEST(PageDirectory, PageOffsetIsNumberTimes1024) {
  // Pages 64 and 1: offsets 65536 and 1024.
  Image d = Directory(2);
  d.U16(266, 64).U16(268, 1).Size(65537).At(65536, {0x86}).At(1024, {0x86});
  EXPECT_EQ(RunCheck(FICheckPageDirectory, d.bytes), 1025);
  d.At(65536, {0x85});
  EXPECT_EQ(RunCheck(FICheckPageDirectory, d.bytes), 0);
}

TEST(PageDirectory, FullWalk) {
  // Record 308; no earlier record or check is expected to claim these bytes.
  EXPECT_EQ(Walk(Directory(3).bytes).first.id, 1025);
  EXPECT_EQ(Walk(Directory(1, 1, 1).bytes).first.id, 1025);
}

// ---- check 1212 ----

const uint8_t kName[8] = {'R', 'E', 'P', 'O', 'R', 'T', '0', '1'};

// 37 FF, the header length at 14 and the name at 34, cut to size bytes.
Image Named(uint16_t length, size_t size) {
  Image d(std::max<size_t>(size, 42));
  d.At(0, {0x37, 0xFF}).U16(14, length);
  std::copy(kName, kName + 8, d.bytes.begin() + 34);
  return d.Size(size);
}

Image WithCopy(Image d, size_t at) {
  if (d.bytes.size() < at + 8) d.Size(at + 8);
  std::copy(kName, kName + 8, d.bytes.begin() + static_cast<std::ptrdiff_t>(at));
  return d;
}

TEST(RepeatedName, CopiesAtTheComputedPlaces) {
  const ImageCase cases[] = {
      {"H = 1009, copy at 1024", WithCopy(Named(1009, 1100), 1024), 1212},
      {"H = 1009, copy at 1066", WithCopy(Named(1009, 1100), 1066), 1212},
      {"H = 1009, no copy", Named(1009, 1100), 0},
      {"copy at 1066 differs in its last byte",
       WithCopy(Named(1009, 1100), 1066).At(1073, {'2'}), 0},
      {"H = 1008, copy at 1023", WithCopy(Named(1008, 1100), 1023), 0},
      {"H = 2000, copy at 2015", WithCopy(Named(2000, 2100), 2015), 1212},
      {"H = 65535, copy at 65592", WithCopy(Named(65535, 65600), 65592), 1212},
      {"copy one byte off", WithCopy(Named(1009, 1100), 1025), 0},
      {"first word 37 FE", WithCopy(Named(1009, 1100), 1024).At(1, {0xFE}), 0},
      {"first word FF 37", WithCopy(Named(1009, 1100), 1024).At(0, {0xFF, 0x37}), 0},
      {"copy cut off by the end of the file", WithCopy(Named(1009, 1100), 1024).Size(1031), 0},
      {"file ends before the length", Image().At(0, {0x37, 0xFF}).Size(15), 0},
  };
  ExpectCheck(FICheckRepeatedName, cases);
}

TEST(RepeatedName, BytesPastTheEndCompareAsMinusOne) {
  // The file ends at 38: the name is "REPO" and four -1s.
  const Image head = Named(1009, 1100).Size(38);
  // Copies past the end read eight -1s and differ in the first place.
  EXPECT_EQ(RunCheck(FICheckRepeatedName, head.bytes), 0);
  // A 34-byte file: the name is eight -1s, and so is the copy at 1024.
  EXPECT_EQ(RunCheck(FICheckRepeatedName, Named(1009, 34).bytes), 1212);
}

TEST(RepeatedName, FullWalk) {
  // Record 309.
  EXPECT_EQ(Walk(WithCopy(Named(1009, 1100), 1024).bytes).first.id, 1212);
  EXPECT_EQ(Walk(WithCopy(Named(1009, 1100), 1066).bytes).first.id, 1212);
}

}  // namespace
