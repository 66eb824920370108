#include <gtest/gtest.h>

#include <string>

#include "check_walk.h"

namespace {

const std::string kMarker = "\x1A\x1A" "LAYOUT 000\r\n";

FormatId Trailer(const std::string& bytes) { return RunCheck(FICheckLayoutTrailer, bytes); }

std::string Letters(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// The marker and its fill to the end of a 128-byte record.
std::string LayoutRecord() { return kMarker + std::string(128 - kMarker.size(), '\x1A'); }

// A record whose third byte is v.
std::string NextRecord(uint8_t v) {
  std::string r = Letters(128);
  r[2] = static_cast<char>(v);
  return r;
}

// before records of letters, the layout record, the record with v, after records.
std::string Document(int before, uint8_t v, int after = 0) {
  std::string s;
  for (int i = 0; i < before; ++i) s += Letters(128);
  s += LayoutRecord() + NextRecord(v);
  for (int i = 0; i < after; ++i) s += Letters(128);
  return s;
}

TEST(LayoutTrailer, ThirdByteOfTheFollowingRecord) {
  const std::pair<uint8_t, FormatId> values[] = {{0, 1020}, {2, 1020}, {3, 1024}, {5, 1024},
                                                 {255, 1024}};
  for (const auto& [v, id] : values) {
    EXPECT_EQ(Trailer(Document(1, v)), id) << int(v);
    EXPECT_EQ(Trailer(Document(1, v) + "z"), id) << int(v) << " with a trailing byte";
    ExpectWalkThrough(1020, Document(1, v), id, std::to_string(v));
    ExpectWalkThrough(1020, Document(1, v) + "z", id, std::to_string(v));
  }
}

TEST(LayoutTrailer, SizeMustBeWholeRecords) {
  EXPECT_EQ(Trailer(Document(1, 2) + "zz"), 0);
  std::string short_last = Document(1, 2);
  short_last.resize(short_last.size() - 1);
  EXPECT_EQ(Trailer(short_last), 0);
  EXPECT_EQ(Trailer(""), 0);
}

TEST(LayoutTrailer, MarkerSearch) {
  std::string extra_1a = Letters(128) + "\x1A" + kMarker + std::string(113, '\x1A') + NextRecord(2);
  EXPECT_EQ(Trailer(extra_1a), 0) << "a third 0x1A breaks the match at index 2";

  std::string broken_fill = kMarker + std::string(50, '\x1A') + "x" + std::string(63, '\x1A');
  EXPECT_EQ(Trailer(Letters(128) + broken_fill + NextRecord(2)), 0);
  // After the interrupted fill the search goes on and finds a later layout record.
  EXPECT_EQ(Trailer(Letters(128) + broken_fill + LayoutRecord() + NextRecord(7)), 1024);

  // Marker ending on a record boundary: the fill runs through the whole next record.
  std::string on_boundary = Letters(128) + Letters(114) + kMarker + std::string(128, '\x1A') +
                            NextRecord(1);
  EXPECT_EQ(Trailer(on_boundary), 1020);

  // A marker that starts inside its record, filled to the record end.
  EXPECT_EQ(Trailer(Letters(128) + Letters(100) + kMarker + std::string(14, '\x1A') +
                    NextRecord(9)),
            1024);
}

TEST(LayoutTrailer, RecordScan) {
  EXPECT_EQ(Trailer(Letters(384)), 0) << "no 0x1A at a record end";
  // The layout record first: backing up 256 bytes from 128 fails, so the search starts at 0.
  EXPECT_EQ(Trailer(Document(0, 2)), 1020);
  // The scan stops at the first record end holding 0x1A; the marker is searched from 256 before.
  std::string early_1a = Letters(128 * 3);
  early_1a[127] = '\x1A';
  EXPECT_EQ(Trailer(early_1a + Document(2, 4)), 1024);
  // The record after the layout record ends early: its third byte is missing.
  EXPECT_EQ(Trailer(Letters(128) + LayoutRecord() + "a"), 0);
}

TEST(LayoutTrailer, LongFilesAreScannedNearTheirEnd) {
  // 40 records are scanned from 0.
  EXPECT_EQ(Trailer(Document(10, 2, 28)), 1020);
  // In a file of 100 records the layout section at record 10 lies before the scan window.
  EXPECT_EQ(Trailer(Document(10, 2, 88)), 0);
  EXPECT_EQ(Trailer(Document(90, 2, 8)), 1020);
  // With a trailing byte the scan examines the first byte of each record.
  EXPECT_EQ(Trailer(Document(90, 5, 8) + "z"), 1024);

  // A record of 113 letters, the marker and one 0x1A: only its last byte is 0x1A.
  const std::string tail_only = Letters(113) + kMarker + "\x1A";
  ASSERT_EQ(tail_only.size(), 128u);
  auto with_tail_only = [&](int before, int after) {
    std::string s;
    for (int i = 0; i < before; ++i) s += Letters(128);
    s += tail_only + NextRecord(2);
    for (int i = 0; i < after; ++i) s += Letters(128);
    return s;
  };
  // Scanned from 0, the record scan examines byte 127 of each record and finds it.
  EXPECT_EQ(Trailer(with_tail_only(10, 28)), 1020);
  // 100 records are scanned from size - 5121, which examines byte 126 of each record.
  EXPECT_EQ(Trailer(with_tail_only(90, 8)), 0);
}

TEST(LayoutTrailer, LargeFileReadsOnlyItsTail) {
  std::string big;
  big.reserve(8u << 20);
  const std::string letters = Letters(128);
  while (big.size() < (8u << 20)) big += letters;
  big += Document(20, 2, 10);
  FakeHandle file(big);
  EXPECT_EQ(RunCheckOn(FICheckLayoutTrailer, file), 1020);
  EXPECT_LT(file.reads, 10) << "only the last 40 records or so are read";
}

TEST(LayoutTrailer, RefusedSeeksGiveZero) {
  EXPECT_EQ(RunCheckRefusing(FICheckLayoutTrailer, Document(1, 2), &FakeHandle::refuse_seek), 0);
}

TEST(LayoutTrailer, ThroughTheWalk) {
  const std::pair<std::string, FormatId> files[] = {{Document(1, 2), 1020},
                                                    {Document(1, 5), 1024}};
  for (const auto& [bytes, want] : files) ExpectWalkThrough(1020, bytes, want);
}

}  // namespace
