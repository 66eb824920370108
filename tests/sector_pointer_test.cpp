#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_walk.h"

namespace {

// ---- FISkipBytes ----

TEST(SkipBytes, ReadsAndDropsUpToTheEnd) {
  FakeHandle file(std::string("abcde"));
  FIReader* reader = FIReaderCreate(file.handle());
  ASSERT_NE(reader, nullptr);

  EXPECT_EQ(FISkipBytes(0, reader), 0);
  EXPECT_EQ(file.reads, 0) << "a count of 0 reads nothing";
  EXPECT_EQ(FIReaderTell(reader), 0u);

  EXPECT_EQ(FISkipBytes(3, reader), 0);
  EXPECT_EQ(FIReaderTell(reader), 3u);
  EXPECT_EQ(FIGetByte(reader), 'd');

  EXPECT_EQ(FISkipBytes(1, reader), 0);
  EXPECT_EQ(FISkipBytes(10, reader), -1);
  // It stopped at the first -1: one get past the end, not ten.
  EXPECT_EQ(FIReaderTell(reader), 6u);
  EXPECT_EQ(FIGetByte(reader), -1);
  FIReaderDestroy(reader);
}

TEST(SkipBytes, CrossesWindowBoundaries) {
  std::vector<uint8_t> bytes(5000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  FakeHandle file(bytes);
  FIReader* reader = FIReaderCreate(file.handle());
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(FISkipBytes(4097, reader), 0);
  EXPECT_EQ(FIGetByte(reader), bytes[4097]);
  FIReaderDestroy(reader);
}

// ---- check 1007 ----

// Level 0, sector 3 marked: answers 1006.
Image SectorBase() {
  Image d(1541);
  d.At(508, {1}).At(511, {0}).At(512, {3}).At(1538, {0xFF, 0x03, 0xB3});
  return d;
}

// Level 4, sector word 2 marked at 1026.
Image SectorLevel4() {
  Image d(1029);
  d.At(511, {4}).At(512, {0x02, 0x00}).At(1026, {0xFF, 0x03, 0xB3});
  return d;
}

TEST(SectorDoc, HeaderFieldsAndMarker) {
  const ImageCase cases[] = {
      {"plain level-0 header", SectorBase(), 1006},
      {"letter at 467", SectorBase().At(467, {'Q'}), 1007},
      {"letter A at 467", SectorBase().At(467, {'A'}), 1007},
      {"letter Z at 467", SectorBase().At(467, {'Z'}), 1007},
      {"non-zero 420", SectorBase().At(420, {0x80}), 1007},
      {"lower-case letter at 467", SectorBase().At(467, {'q'}), 0},
      {"byte after Z at 467", SectorBase().At(467, {'['}), 0},
      {"byte before A at 467", SectorBase().At(467, {'@'}), 0},
      {"440 is 9", SectorBase().At(440, {9}), 1006},
      {"440 is 10", SectorBase().At(440, {10}), 0},
      {"441 non-zero", SectorBase().At(441, {1}), 0},
      {"499 non-zero", SectorBase().At(499, {1}), 0},
      {"500 non-zero", SectorBase().At(500, {1}), 0},
      {"508 is 255 with the marker present", SectorBase().At(508, {255}), 0},
      {"508 is 0", SectorBase().At(508, {0}), 0},
      {"508 is 254", SectorBase().At(508, {254}), 1006},
      {"468 non-zero at level 0", SectorBase().At(468, {1}), 0},
      {"471 non-zero at level 0", SectorBase().At(471, {1}), 0},
      {"sector 1 is never accepted", SectorBase().At(512, {1}).At(514, {0xFF, 0x03, 0xB3}), 0},
      {"sector 2", SectorBase().At(512, {2}).At(1026, {0xFF, 0x03, 0xB3}), 1006},
      {"wrong marker byte", SectorBase().At(1540, {0xB2}), 0},
      {"marker one byte off", SectorBase().At(1538, {0x00, 0xFF, 0x03}).At(1541, {0xB3}), 0},
      {"file ends inside the marker", SectorBase().Size(1540), 0},
      {"level 1", SectorBase().At(511, {1}), 0},
      {"level 0 file of 512 bytes", SectorBase().Size(512), 0},
      {"level 4", SectorLevel4(), 1039},
      {"level 4 ignores 468..471 and 508",
       SectorLevel4().At(468, {1, 2, 3, 4}).At(508, {255}), 1039},
      {"level 4 ignores a zero 508", SectorLevel4().At(508, {0}), 1039},
      {"level 4 still needs 467 valid", SectorLevel4().At(467, {'!'}), 0},
      {"level 4 with a letter still answers 1039", SectorLevel4().At(467, {'K'}), 1039},
      {"level 4 sector 1", SectorLevel4().At(512, {0x01, 0x00}).At(514, {0xFF, 0x03, 0xB3}), 0},
      {"level 4 without its marker", SectorLevel4().At(1028, {0}), 0},
      {"level 4 file ends inside the word", SectorLevel4().Size(513), 0},
      {"empty file", Image(), 0},
  };
  ExpectCheck(FICheckSectorDoc, cases);
}

TEST(SectorDoc, SectorNumbersReachFarIntoTheFile) {
  // Sector 200 (level 0): the marker sits at 200 * 512 + 2.
  Image far = SectorBase();
  far.At(512, {200}).At(1538, {0, 0, 0}).At(200 * 512 + 2, {0xFF, 0x03, 0xB3});
  EXPECT_EQ(RunCheck(FICheckSectorDoc, far.bytes), 1006);
  // Level 4, word 0x0123: the marker at 0x123 * 512 + 2.
  Image word = SectorLevel4();
  word.At(512, {0x23, 0x01}).At(1026, {0, 0, 0}).At(0x123 * 512 + 2, {0xFF, 0x03, 0xB3});
  EXPECT_EQ(RunCheck(FICheckSectorDoc, word.bytes), 1039);
}

TEST(SectorDoc, LevelFourWordIsSigned) {
  // 01 80 is 0x8001: negative as a signed word, so no sector is examined even
  // though 0x8001 * 512 + 2 holds the marker.
  Image d = SectorLevel4();
  d.At(512, {0x01, 0x80}).At(1026, {0, 0, 0}).At(0x8001u * 512 + 2, {0xFF, 0x03, 0xB3});
  EXPECT_EQ(RunCheck(FICheckSectorDoc, d.bytes), 0);
  // 0x7FFF is the largest sector that is looked at.
  Image top = SectorLevel4();
  top.At(512, {0xFF, 0x7F}).At(1026, {0, 0, 0}).At(0x7FFFu * 512 + 2, {0xFF, 0x03, 0xB3});
  EXPECT_EQ(RunCheck(FICheckSectorDoc, top.bytes), 1039);
}

TEST(SectorDoc, RefusedSeekGivesNothing) {
  EXPECT_EQ(RunCheckRefusing(FICheckSectorDoc, SectorBase().bytes, &FakeHandle::refuse_seek), 0);
}

TEST(SectorDoc, FullWalk) {
  // Record 68 hands every file not claimed before it to this check.
  EXPECT_EQ(Walk(SectorBase().bytes).first.id, 1006);
  EXPECT_EQ(Walk(SectorBase().At(467, {'Q'}).bytes).first.id, 1007);
  EXPECT_EQ(Walk(SectorLevel4().At(468, {1, 2, 3, 4}).At(508, {255}).bytes).first.id, 1039);
  Image far = SectorBase();
  far.At(512, {200}).At(1538, {0, 0, 0}).At(200 * 512 + 2, {0xFF, 0x03, 0xB3});
  EXPECT_EQ(Walk(far.bytes).first.id, 1006);
}

// ---- check 1041 ----

// An entry table with code 0x0082 (130 entries, data at 1824) or 0x0100 (256
// entries, data at 3588), one tag-99 entry at index, and 0xB3 at its offset.
Image EntryTable(uint16_t code, int index, uint16_t kind, uint32_t offset) {
  const uint32_t base = code == 0x0082 ? 1824 : 3588;
  Image d(base + offset + 1);
  d.At(0, {static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8), 0x5A, 0x5A});
  const size_t entry = 4 + 14 * static_cast<size_t>(index);
  d.At(entry, {99, 0, static_cast<uint8_t>(kind), static_cast<uint8_t>(kind >> 8), 0xEE, 0xEE,
               0xEE, 0xEE, static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8),
               static_cast<uint8_t>(offset >> 16), 0xEE, 0xEE, 0xEE});
  d.At(base + offset, {0xB3});
  return d;
}

TEST(EntryTableDoc, TableAndOffset) {
  const ImageCase cases[] = {
      {"130 entries, offset 0x10", EntryTable(0x0082, 0, 456, 0x10), 1041},
      {"no marker at the offset", EntryTable(0x0082, 0, 456, 0x10).At(1840, {0xB2}), 0},
      {"last of 130 entries", EntryTable(0x0082, 129, 456, 0), 1041},
      {"entry 131 of a 130-entry table", EntryTable(0x0082, 130, 456, 0x10), 0},
      {"entry 131 of a 256-entry table", EntryTable(0x0100, 130, 456, 0x10), 1041},
      {"last of 256 entries", EntryTable(0x0100, 255, 456, 5), 1041},
      {"457 in the second word", EntryTable(0x0082, 0, 457, 0x10), 0},
      {"a later good tag-99 entry is not tried",
       EntryTable(0x0082, 0, 457, 0x10).At(4 + 14 * 3, {99, 0, 0xC8, 0x01, 0, 0, 0, 0, 0x10, 0, 0}),
       0},
      {"24-bit offset, low byte first", EntryTable(0x0100, 2, 456, 0x010203), 1041},
      {"entry count code 0x0083", EntryTable(0x0082, 0, 456, 0x10).At(0, {0x83}), 0},
      {"entry count code 0x0200", EntryTable(0x0100, 0, 456, 0x10).At(1, {0x02}), 0},
      {"tag 0x0163 is not 99",
       EntryTable(0x0082, 0, 456, 0x10).At(5, {0x01}), 0},
      {"file ends inside the entry table", EntryTable(0x0082, 129, 456, 0).Size(1000), 0},
      {"empty file", Image(), 0},
  };
  ExpectCheck(FICheckEntryTableDoc, cases);
}

TEST(EntryTableDoc, OtherEntriesAreSkippedWhole) {
  // Entry 0 (tag 5) carries 99 00 C8 01 within its twelve bytes, with an
  // offset to a byte that is not the marker; only entry 1 is a tag-99 entry.
  Image d = EntryTable(0x0082, 1, 456, 0x20);
  d.At(4, {5, 0, 0, 0, 99, 0, 0xC8, 0x01, 0, 0, 0, 0, 0x30, 0});
  d.At(1824 + 0x30, {0x00});
  EXPECT_EQ(RunCheck(FICheckEntryTableDoc, d.bytes), 1041);
}

TEST(EntryTableDoc, OffsetCutOffByTheEndOfTheFile) {
  // The file ends after two of the offset's three bytes, E2 F8. Taken as
  // signed sums, -1 × 65536 would lead to 1824 + 0xF8E2 - 65536 = 2, where a
  // B3 stands; the offset is a 24-bit value, and a file that ends inside the
  // table never matches.
  Image d(14);
  d.At(0, {0x82, 0x00, 0xB3, 0x00}).At(4, {99, 0, 0xC8, 0x01, 0, 0, 0, 0, 0xE2, 0xF8});
  EXPECT_EQ(RunCheck(FICheckEntryTableDoc, d.bytes), 0);
}

TEST(EntryTableDoc, FullWalk) {
  // Record 69, right after check 1007 (which the table's zeros at 508 stop).
  EXPECT_EQ(Walk(EntryTable(0x0082, 0, 456, 0x10).bytes).first.id, 1041);
  EXPECT_EQ(Walk(EntryTable(0x0100, 200, 456, 0x77).bytes).first.id, 1041);
}

}  // namespace
