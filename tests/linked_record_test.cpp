#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_walk.h"

namespace {

// Header -> record at 512 -> target at 1024, whose back pointer is back.
Bytes ForwardChain(uint32_t back) {
  return Image(1100).U32(0, 0x201).U32(512, 0x401).U32(1028, back).bytes;
}

// Header without a forward pointer: its alternative pointer after a name of 3
// bytes leads to the record at 256, which points on to 768.
Bytes AlternativeHeader(uint32_t back) {
  return Image(800).U16(8, 3).U32(13, 0x101).U32(256, 0x301).U32(772, back).bytes;
}

// Header -> record at 256 without a forward pointer, name length word
// name_word, alternative pointer after the name leading to 1024.
Bytes AlternativeRecord(uint16_t name_word, size_t name_size, uint32_t back) {
  Image image(std::max<size_t>(1100, 256 + 14 + name_size));
  image.U32(0, 0x101).U16(264, name_word).U32(256 + 10 + name_size, 0x401).U32(1028, back);
  return image.bytes;
}

TEST(LinkedRecords, TargetMustPointBack) {
  const std::pair<Bytes, FormatId> cases[] = {
      {ForwardChain(0x201), 1210},
      {ForwardChain(0x200), 0},
      {ForwardChain(0x202), 0},
      {AlternativeHeader(0x101), 1210},
      {AlternativeHeader(0x100), 0},
      // The record's alternative pointer lies at 256 + 12; its 1-based position is 269.
      {AlternativeRecord(0xFFFE, 2, 269), 1210},
      {AlternativeRecord(0xFFFE, 2, 268), 0},
      {AlternativeRecord(0x0002, 2, 269), 1210},
      {AlternativeRecord(0x0000, 0, 267), 1210},
  };
  int row = 0;
  for (const auto& [bytes, id] : cases) {
    EXPECT_EQ(RunCheck(FICheckLinkedRecords, bytes), id) << row;
    ExpectWalkThrough(1210, bytes, id, std::to_string(row), "a.rbf");
    ++row;
  }
}

TEST(LinkedRecords, BackPointerOfOneNeverMatches) {
  // The header points at itself (P = 0) and its target at 0 points back with 1.
  EXPECT_EQ(RunCheck(FICheckLinkedRecords, Image(64).U32(0, 1).U32(4, 1).bytes), 0);
  // The same shape one record further on does match.
  EXPECT_EQ(RunCheck(FICheckLinkedRecords, Image(64).U32(0, 17).U32(16, 17).U32(20, 17).bytes),
            1210);
}

TEST(LinkedRecords, NameLengthMagnitude) {
  // 0x8000 keeps its negative value: the alternative pointer would lie before the file.
  EXPECT_EQ(RunCheck(FICheckLinkedRecords, AlternativeRecord(0x8000, 32768, 256 + 10 + 32768 + 1)),
            0);
  EXPECT_EQ(RunCheck(FICheckLinkedRecords, AlternativeRecord(0x7FFF, 32767, 256 + 10 + 32767 + 1)),
            1210);
  EXPECT_EQ(RunCheck(FICheckLinkedRecords, AlternativeRecord(0x8001, 32767, 256 + 10 + 32767 + 1)),
            1210);
}

TEST(LinkedRecords, PointersPastTheEnd) {
  // Forward pointer beyond the end: the record read there comes out negative.
  EXPECT_EQ(RunCheck(FICheckLinkedRecords, Image(64).U32(0, 5000).bytes), 0);
  // Target beyond the end.
  EXPECT_EQ(RunCheck(FICheckLinkedRecords, Image(64).U32(0, 17).U32(16, 9000).bytes), 0);
  // A file that ends inside the header.
  EXPECT_EQ(RunCheck(FICheckLinkedRecords, Bytes{0x11, 0x00}), 0);
  EXPECT_EQ(RunCheck(FICheckLinkedRecords, Bytes{}), 0);
}

TEST(SentinelEntries, SentinelInAnEntryBelow504) {
  auto with_sentinel = [](size_t size, size_t at) {
    Bytes b(size, 0x11);
    if (at + 4 <= size) {
      b[at] = 0xFF, b[at + 1] = 0xFF, b[at + 2] = 0xFF, b[at + 3] = 0x7F;
    }
    return b;
  };
  const struct {
    size_t size, at;
    FormatId id;
  } cases[] = {
      {1024, 36, 1213}, {1024, 40, 0},  {1024, 0, 1213}, {1024, 492, 1213},
      {1024, 504, 0},   {512, 12, 1213}, {1000, 0, 0},    {1536, 2000, 0},
  };
  for (const auto& c : cases) {
    Bytes bytes = with_sentinel(c.size, c.at);
    EXPECT_EQ(RunCheck(FICheckSentinelEntries, bytes), c.id) << c.size << " " << c.at;
    ExpectWalkThrough(1213, bytes, c.id, std::to_string(c.size) + " " + std::to_string(c.at),
                      "a.rbf");
  }

  Bytes almost = with_sentinel(1024, 24);
  almost[27] = 0x7E;
  EXPECT_EQ(RunCheck(FICheckSentinelEntries, almost), 0);
  EXPECT_EQ(RunCheck(FICheckSentinelEntries, Bytes{}), 0);
}

TEST(SentinelEntries, SizeTestReadsNothing) {
  Bytes b(1000, 0);
  b[0] = 0xFF, b[1] = 0xFF, b[2] = 0xFF, b[3] = 0x7F;
  FakeHandle file(b);
  FIReader* reader = FIReaderCreate(file.handle());
  EXPECT_EQ(FICheckSentinelEntries(reader), 0);
  EXPECT_EQ(file.reads, 0);
  FIReaderDestroy(reader);
}

// Refuses seeks from the end and passes every other call on.
int32_t RefuseEndSeek(IOHandle* h, int32_t origin, int32_t offset) {
  return origin == 2 ? -1 : FakeHandle::Seek(h, origin, offset);
}

TEST(SentinelEntries, SizeIsNotTestedWhenTheEndCannotBeFound) {
  Bytes b(1000, 0);
  b[24] = 0xFF, b[25] = 0xFF, b[26] = 0xFF, b[27] = 0x7F;
  FakeHandle file(b);
  file.ops.seek = RefuseEndSeek;
  EXPECT_EQ(RunCheckOn(FICheckSentinelEntries, file), 1213);
}

TEST(LinkedRecordChecks, RefusedSeeksGiveZero) {
  Bytes sentinel(1024, 0);
  sentinel[12] = 0xFF, sentinel[13] = 0xFF, sentinel[14] = 0xFF, sentinel[15] = 0x7F;
  const std::pair<FICheckFn, Bytes> cases[] = {{FICheckLinkedRecords, ForwardChain(0x201)},
                                               {FICheckSentinelEntries, sentinel}};
  for (const auto& [check, bytes] : cases) {
    EXPECT_EQ(RunCheckRefusing(check, bytes, &FakeHandle::refuse_seek), 0);
  }
}

TEST(LinkedRecordChecks, ThroughTheWalkOnlyWithTheExtension) {
  Bytes sentinel(1024, 0);
  sentinel[36] = 0xFF, sentinel[37] = 0xFF, sentinel[38] = 0xFF, sentinel[39] = 0x7F;
  ExpectWalkThrough(1210, ForwardChain(0x201), 1210, {}, "data.rbf");
  ExpectWalkThrough(1210, AlternativeHeader(0x101), 1210, {}, "DATA.RBF");
  ExpectWalkThrough(1213, sentinel, 1213, {}, "data.rbf");
  EXPECT_NE(Walk(ForwardChain(0x201), "data.rbx").first.id, 1210);
  EXPECT_NE(Walk(sentinel, "data").first.id, 1213);
}

}  // namespace
