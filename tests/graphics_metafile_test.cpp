#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_walk.h"

namespace {

FormatId Elements(const Bytes& bytes) { return RunCheck(FICheckMetafileElements, bytes); }

const Bytes kVersion2 = {0x10, 0x22, 0x00, 0x02};  // class 1, id 1: version 2
const Bytes kBeginPicture = {0x00, 0x60};           // class 0, id 3
const Bytes kBegin = {0x00, 0x20};                  // begin metafile, no parameters

TEST(MetafileElements, BeginMetafileThenVersionOrPicture) {
  const ByteCase cases[] = {
      {"name parameter, version 2", Cat({{0x00, 0x22, 0x01, 0x41}, kVersion2}), 1528},
      {"version 1", Cat({kBegin, {0x10, 0x22, 0x00, 0x01}}), 1528},
      {"version 3", Cat({kBegin, {0x10, 0x22, 0x00, 0x03}}), 1528},
      {"version 4", Cat({{0x00, 0x22, 0x01, 0x41}, {0x10, 0x22, 0x00, 0x04}}), 0},
      {"version 0", Cat({kBegin, {0x10, 0x22, 0x00, 0x00}}), 0},
      {"version with a high byte", Cat({kBegin, {0x10, 0x22, 0x01, 0x02}}), 0},
      {"version cut short", Cat({kBegin, {0x10, 0x22, 0x00}}), 0},
      {"begin picture", Cat({kBegin, kBeginPicture}), 1528},
      {"descriptor elements before the version",
       Cat({kBegin, {0x10, 0x42, 0x00, 0x07}, {0x10, 0x62, 0x00, 0x01}, kVersion2}), 1528},
      {"begin metafile only", kBegin, 0},
      {"first byte not 0", Cat({{0x01, 0x20}, kBeginPicture}), 0},
      {"first element not begin metafile", Cat({{0x00, 0x40}, kBeginPicture}), 0},
      {"empty file", {}, 0},
  };
  ExpectCheck(FICheckMetafileElements, cases);
  ExpectWalkThrough(1528, cases);
}

TEST(MetafileElements, OnlyAllowedElementsMayComeFirst) {
  // Each element header (no parameters), then version 2.
  const std::pair<Bytes, FormatId> cases[] = {
      {{0x02, 0x80}, 1528},  // class 0, id 20
      {{0x02, 0xA0}, 0},     // class 0, id 21
      {{0x12, 0xE0}, 1528},  // class 1, id 23
      {{0x13, 0x00}, 0},     // class 1, id 24
      {{0x20, 0x20}, 0},     // class 2
      {{0x30, 0x00}, 0},     // class 3
      {{0x60, 0x20}, 1528},  // class 6, id 1
      {{0x60, 0x40}, 0},     // class 6, id 2
      {{0x70, 0x40}, 1528},  // class 7, id 2
      {{0x70, 0x60}, 0},     // class 7, id 3
  };
  for (const auto& [header, id] : cases) {
    EXPECT_EQ(Elements(Cat({kBegin, header, kVersion2})), id)
        << std::hex << int(header[0]) << " " << int(header[1]);
    ExpectWalkThrough(1528, Cat({kBegin, header, kVersion2}), id);
  }
}

TEST(MetafileElements, ParameterLengths) {
  const ByteCase cases[] = {
      // The count byte 10 exceeds the length 4: ten bytes of name in all.
      {"count byte wins", Cat({{0x00, 0x24, 0x0A}, Fill(9, 0x41), kVersion2}), 1528},
      {"count byte below the length", Cat({{0x00, 0x24, 0x02}, Fill(3, 0x41), kVersion2}), 1528},
      // An odd length 3 is padded to 4.
      {"odd short length", Cat({{0x00, 0x23, 0x01}, Fill(3, 0x41), kVersion2}), 1528},
      // Long form 5 is padded to 6, and no count byte is read (0x20 would win).
      {"long form", Cat({{0x00, 0x3F, 0x00, 0x05, 0x20}, Fill(5, 0x41), kVersion2}), 1528},
      // Long form 0xFFFF padded wraps to 0.
      {"long form 0xFFFF", Cat({{0x00, 0x3F, 0xFF, 0xFF}, kVersion2}), 1528},
      // A descriptor element with a long-form odd length.
      {"long element", Cat({kBegin, {0x10, 0x5F, 0x00, 0x03}, Fill(4, 0x41), kVersion2}), 1528},
      {"short odd element", Cat({kBegin, {0x10, 0x43}, Fill(4, 0x41), kVersion2}), 1528},
  };
  ExpectCheck(FICheckMetafileElements, cases);
  ExpectWalkThrough(1528, cases);
}

TEST(MetafileElements, WalkEndsAt2576Bytes) {
  // Begin metafile (2) + long element header (4) + parameter: 2574 passes, 2576 does not.
  auto with_parameter = [](uint16_t len) {
    return Cat({kBegin, {0x10, 0x5F, uint8_t(len >> 8), uint8_t(len)}, Fill(len, 0x41), kVersion2});
  };
  EXPECT_EQ(Elements(with_parameter(2568)), 1528);
  EXPECT_EQ(Elements(with_parameter(2570)), 0);
  // Several elements adding up past the limit.
  Bytes many = kBegin;
  for (int i = 0; i < 3; ++i) many = Cat({many, {0x10, 0x5F, 0x03, 0xE8}, Fill(1000, 0x41)});
  EXPECT_EQ(Elements(Cat({many, kVersion2})), 0);
  // The first element's own parameter counts too.
  EXPECT_EQ(Elements(Cat({{0x00, 0x3F, 0x0A, 0x0C}, Fill(0x0A0C, 0x41), kVersion2})), 0);
  EXPECT_EQ(Elements(Cat({{0x00, 0x3F, 0x0A, 0x0A}, Fill(0x0A0A, 0x41), kVersion2})), 1528);
}

TEST(MetafileElements, WalkPositionIsSignedSixteenBit) {
  // 4 + 0xFFFE wraps to 2, and 4 + 0x8000 is negative: both below the limit.
  EXPECT_EQ(Elements(Cat({{0x00, 0x3F, 0xFF, 0xFE}, Fill(0xFFFE, 0x41), kVersion2})), 1528);
  EXPECT_EQ(Elements(Cat({{0x00, 0x3F, 0x80, 0x00}, Fill(0x8000, 0x41), kVersion2})), 1528);
  EXPECT_EQ(Elements(Cat({{0x00, 0x3F, 0x7F, 0xF0}, Fill(0x7FF0, 0x41), kVersion2})), 0);
}

TEST(MetafileElements, RefusedSeekGivesZero) {
  EXPECT_EQ(RunCheckRefusing(FICheckMetafileElements, Cat({kBegin, kBeginPicture}),
                             &FakeHandle::refuse_seek),
            0);
}

TEST(MetafileElements, ThroughTheWalk) {
  const Bytes files[] = {
      Cat({{0x00, 0x22, 0x01, 0x41}, kVersion2}),
      Cat({kBegin, kBeginPicture}),
  };
  for (const Bytes& bytes : files) ExpectWalkThrough(1528, bytes, 1528);
}

}  // namespace
