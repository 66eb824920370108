#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/identify.h"
#include "checks/checks.h"
#include "fake_handle.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes Fill(size_t n, uint8_t b = 0x41) { return Bytes(n, b); }

FormatId RunCheck(const Bytes& bytes) {
  FakeHandle file(bytes);
  FIReader* reader = FIReaderCreate(file.handle());
  FormatId id = FICheckMetafileElements(reader);
  EXPECT_EQ(FIReaderSeek(reader, 0, 0), 0);
  EXPECT_EQ(FIGetByte(reader), bytes.empty() ? -1 : bytes[0]);
  FIReaderDestroy(reader);
  return id;
}

// Where the check accepts, the whole table walk must give the same answer
// through it: no earlier record claims these bytes.
void ExpectWalkAgrees(const Bytes& bytes, FormatId id) {
  if (id == 0) return;
  FakeHandle file(bytes);
  FIMatch match;
  FIIdOptions options;
  options.match = &match;
  FormatId walked = 0;
  FIIdentify(file.handle(), 0, &walked, options);
  EXPECT_EQ(walked, id);
  EXPECT_EQ(match.check, 1528);
}

const Bytes kVersion2 = {0x10, 0x22, 0x00, 0x02};  // class 1, id 1: version 2
const Bytes kBeginPicture = {0x00, 0x60};           // class 0, id 3
const Bytes kBegin = {0x00, 0x20};                  // begin metafile, no parameters

struct Case {
  const char* what;
  Bytes bytes;
  FormatId id;
};

TEST(MetafileElements, BeginMetafileThenVersionOrPicture) {
  const Case cases[] = {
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
  for (const auto& c : cases) {
    EXPECT_EQ(RunCheck(c.bytes), c.id) << c.what;
    ExpectWalkAgrees(c.bytes, c.id);
  }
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
    EXPECT_EQ(RunCheck(Cat({kBegin, header, kVersion2})), id)
        << std::hex << int(header[0]) << " " << int(header[1]);
    ExpectWalkAgrees(Cat({kBegin, header, kVersion2}), id);
  }
}

TEST(MetafileElements, ParameterLengths) {
  const Case cases[] = {
      // The count byte 10 exceeds the length 4: ten bytes of name in all.
      {"count byte wins", Cat({{0x00, 0x24, 0x0A}, Fill(9), kVersion2}), 1528},
      {"count byte below the length", Cat({{0x00, 0x24, 0x02}, Fill(3), kVersion2}), 1528},
      // An odd length 3 is padded to 4.
      {"odd short length", Cat({{0x00, 0x23, 0x01}, Fill(3), kVersion2}), 1528},
      // Long form 5 is padded to 6, and no count byte is read (0x20 would win).
      {"long form", Cat({{0x00, 0x3F, 0x00, 0x05, 0x20}, Fill(5), kVersion2}), 1528},
      // Long form 0xFFFF padded wraps to 0.
      {"long form 0xFFFF", Cat({{0x00, 0x3F, 0xFF, 0xFF}, kVersion2}), 1528},
      // A descriptor element with a long-form odd length.
      {"long element", Cat({kBegin, {0x10, 0x5F, 0x00, 0x03}, Fill(4), kVersion2}), 1528},
      {"short odd element", Cat({kBegin, {0x10, 0x43}, Fill(4), kVersion2}), 1528},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunCheck(c.bytes), c.id) << c.what;
    ExpectWalkAgrees(c.bytes, c.id);
  }
}

TEST(MetafileElements, WalkEndsAt2576Bytes) {
  // Begin metafile (2) + long element header (4) + parameter: 2574 passes, 2576 does not.
  auto with_parameter = [](uint16_t len) {
    return Cat({kBegin, {0x10, 0x5F, uint8_t(len >> 8), uint8_t(len)}, Fill(len), kVersion2});
  };
  EXPECT_EQ(RunCheck(with_parameter(2568)), 1528);
  EXPECT_EQ(RunCheck(with_parameter(2570)), 0);
  // Several elements adding up past the limit.
  Bytes many = kBegin;
  for (int i = 0; i < 3; ++i) many = Cat({many, {0x10, 0x5F, 0x03, 0xE8}, Fill(1000)});
  EXPECT_EQ(RunCheck(Cat({many, kVersion2})), 0);
  // The first element's own parameter counts too.
  EXPECT_EQ(RunCheck(Cat({{0x00, 0x3F, 0x0A, 0x0C}, Fill(0x0A0C), kVersion2})), 0);
  EXPECT_EQ(RunCheck(Cat({{0x00, 0x3F, 0x0A, 0x0A}, Fill(0x0A0A), kVersion2})), 1528);
}

TEST(MetafileElements, WalkPositionIsSignedSixteenBit) {
  // 4 + 0xFFFE wraps to 2, and 4 + 0x8000 is negative: both below the limit.
  EXPECT_EQ(RunCheck(Cat({{0x00, 0x3F, 0xFF, 0xFE}, Fill(0xFFFE), kVersion2})), 1528);
  EXPECT_EQ(RunCheck(Cat({{0x00, 0x3F, 0x80, 0x00}, Fill(0x8000), kVersion2})), 1528);
  EXPECT_EQ(RunCheck(Cat({{0x00, 0x3F, 0x7F, 0xF0}, Fill(0x7FF0), kVersion2})), 0);
}

TEST(MetafileElements, RefusedSeekGivesZero) {
  FakeHandle file(Cat({kBegin, kBeginPicture}));
  file.refuse_seek = true;
  FIReader* reader = FIReaderCreate(file.handle());
  EXPECT_EQ(FICheckMetafileElements(reader), 0);
  FIReaderDestroy(reader);
}

TEST(MetafileElements, ThroughTheWalk) {
  const Bytes files[] = {
      Cat({{0x00, 0x22, 0x01, 0x41}, kVersion2}),
      Cat({kBegin, kBeginPicture}),
  };
  for (const Bytes& bytes : files) {
    FakeHandle file(bytes);
    FIMatch match;
    FIIdOptions options;
    options.match = &match;
    FormatId id = 0;
    FIIdentify(file.handle(), 0, &id, options);
    EXPECT_EQ(id, 1528);
    EXPECT_EQ(match.check, 1528);
  }
}

}  // namespace
