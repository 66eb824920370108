#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "check_walk.h"

namespace {

// ---- check 1515 ----

// 00 00 type 00, one image, its offset 22 at 18, and a 40-byte bitmap header.
Image Icon(uint8_t type = 1) {
  Image d(62);
  d.At(0, {0, 0, type, 0, 1, 0}).At(6, {16, 16, 0, 0}).At(18, {22, 0, 0, 0}).At(22, {40, 0, 0, 0});
  return d;
}

TEST(IconCursor, HeaderAndBitmapHeaderSize) {
  const ImageCase cases[] = {
      {"icon", Icon(1), 1515},
      {"cursor", Icon(2), 1516},
      {"type 3", Icon(3), 0},
      {"type 0", Icon(0), 0},
      {"byte 0 non-zero", Icon().At(0, {1}), 0},
      {"byte 1 non-zero", Icon().At(1, {1}), 0},
      {"byte 3 non-zero", Icon().At(3, {1}), 0},
      {"bitmap header size 12", Icon().At(22, {12}), 0},
      {"bitmap header size 40 + 2^8", Icon().At(23, {1}), 0},
      {"bitmap header size 40 + 2^24", Icon().At(25, {1}), 0},
      {"image offset in all four bytes",
       Icon().At(18, {0x04, 0x03, 0x02, 0x01}).Size(0x01020304 + 4).At(0x01020304, {40, 0, 0, 0}),
       1515},
      {"image offset far past the end", Icon().At(18, {0, 0, 0, 0x40}), 0},
      {"image offset with its top bit set", Icon().At(18, {22, 0, 0, 0x80}), 0},
      // A -1 counts with its weight: 28 00 00 then the end is 40 - 2^24.
      {"file ends inside the size", Icon().Size(25), 0},
      {"file ends inside the offset", Icon().Size(20), 0},
      {"empty file", Image(), 0},
  };
  ExpectCheck(FICheckIconCursor, cases);
}

TEST(IconCursor, FullWalk) {
  // Record 133.
  EXPECT_EQ(Walk(Icon(1).bytes).first.id, 1515);
  EXPECT_EQ(Walk(Icon(2).bytes).first.id, 1516);
}

// ---- checks 1504 and 1580 on the C5 D0 D3 C6 header ----

// The 30-byte header with the TIFF preview offset at 20..23.
Image Preview(std::initializer_list<uint8_t> tiff) {
  Image d(30);
  d.At(0, {0xC5, 0xD0, 0xD3, 0xC6}).At(4, {30, 0, 0, 0, 0x10, 0, 0, 0}).At(20, tiff);
  return d;
}

TEST(EpsTiffPreview, PreviewOffset) {
  const ImageCase cases[] = {
      {"no preview", Preview({0, 0, 0, 0}), 0},
      {"preview at 0x1000", Preview({0x00, 0x10, 0x00, 0x00}), 1504},
      {"only the top byte set", Preview({0, 0, 0, 0x01}), 1504},
      {"only the low byte set", Preview({0x01, 0, 0, 0}), 1504},
      {"the four signature bytes alone", Image().At(0, {0xC5, 0xD0, 0xD3, 0xC6}), 1504},
      {"file ends at 23 after zeros", Preview({0, 0, 0, 0}).Size(23), 1504},
      {"24 bytes, zeros at 20..23", Preview({0, 0, 0, 0}).Size(24), 0},
      {"last signature byte C7", Preview({0, 0x10, 0, 0}).At(3, {0xC7}), 0},
      {"first signature byte C4", Preview({0, 0x10, 0, 0}).At(0, {0xC4}), 0},
      {"file ends inside the signature", Image().At(0, {0xC5, 0xD0, 0xD3}), 0},
      {"empty file", Image(), 0},
  };
  ExpectCheck(FICheckEpsTiffPreview, cases);
}

TEST(EpsTiffPreview, FullWalkSplitsThePreviewHeader) {
  // Record 135 takes the header with a TIFF preview; record 136 the rest.
  EXPECT_EQ(Walk(Preview({0x00, 0x10, 0x00, 0x00}).bytes).first.id, 1504);
  EXPECT_EQ(Walk(Preview({0, 0, 0, 0}).bytes).first.id, 1580);
}

// ---- check 1580 ----

Image Text(const std::string& text) { return Image(text); }

// 128 zero bytes, then text.
Image Behind128(const std::string& text) { return Image(128).Text(128, text); }

TEST(PostScript, LeadingBytesAndHeader) {
  const ImageCase cases[] = {
      {"%!PS-Adobe-3.0", Text("%!PS-Adobe-3.0\n"), 1580},
      {"%!", Text("%!"), 1580},
      {"%PS", Text("%PS"), 1580},
      {"%ps", Text("%ps"), 1580},
      {"%Ps", Text("%Ps"), 1580},
      {"%pS", Text("%pS"), 1580},
      {"%PT", Text("%PT"), 0},
      {"%P then the end", Text("%P"), 0},
      {"% then the end", Text("%"), 0},
      {"four leading bytes", Text("\r\n\r\n%!"), 1580},
      {"five leading bytes", Text("\r\n\r\n %!"), 0},
      {"%A, then %! within the five bytes", Text("%A%!"), 0},
      {"0xFF before %!", Text("\xFF%!"), 1580},
      {"behind 128 bytes: %PS", Behind128("%PS"), 1580},
      {"behind 128 bytes: %ps", Behind128("%ps"), 1580},
      {"behind 128 bytes: %pS", Behind128("%pS"), 1580},
      {"behind 128 bytes, four leading bytes", Behind128(std::string(4, '\0') + "%!"), 1580},
      {"behind 128 bytes, five leading bytes", Behind128(std::string(5, '\0') + "%!"), 0},
      {"first byte 0 and %! at 1", Text(std::string(1, '\0') + "%!"), 0},
      {"first byte 0, file shorter than 128", Image(40), 0},
      {"preview header", Text("\xC5\xD0\xD3\xC6"), 1580},
      {"preview header after two bytes", Text("ab\xC5\xD0\xD3\xC6"), 1580},
      {"preview header behind 128 bytes", Behind128("\xC5\xD0\xD3\xC6"), 1580},
      {"preview header with C7", Text("\xC5\xD0\xD3\xC7"), 0},
      {"preview header cut short", Text("\xC5\xD0\xD3"), 0},
      {"C5 then %!: no resumed scan", Text("\xC5%!"), 0},
      {"plain text", Text("Hello, world\n"), 0},
      {"empty file", Image(), 0},
  };
  ExpectCheck(FICheckPostScript, cases);
}

TEST(PostScript, FullWalk) {
  // Record 136.
  EXPECT_EQ(Walk(Text("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 612 792\n").bytes).first.id, 1580);
  EXPECT_EQ(Walk(Text("\r\n\r\n%!PS\n").bytes).first.id, 1580);
  EXPECT_EQ(Walk(Behind128("%PS-Adobe\n").bytes).first.id, 1580);
}

}  // namespace
