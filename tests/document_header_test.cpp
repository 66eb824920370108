#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "check_walk.h"
#include "implode_encoder.h"
#include "sub_object_log.h"

namespace {

// ---- check 1108 ----

// "WordPro", the two bytes at 7 and 8, zeros up to 16, then the body.
Bytes WordPro(uint8_t b7, uint8_t b8, const Bytes& body) {
  Bytes b = T("WordPro");
  b.push_back(b7);
  b.push_back(b8);
  b.resize(16, 0);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// A plain file whose byte 48 is version (and 49 next).
Bytes PlainWordPro(uint8_t version, uint8_t next = 0) {
  Bytes body(64, 0x20);
  body[48 - 16] = version;
  body[49 - 16] = next;
  return WordPro(0x01, 0x00, body);
}

// Decoded data of the given size holding lo, hi at 32 and 33.
Bytes Decoded(uint8_t lo, uint8_t hi, size_t size = 200) {
  Bytes d(size);
  for (size_t i = 0; i < size; ++i) d[i] = static_cast<uint8_t>('a' + i % 23);
  if (size > 32) d[32] = lo;
  if (size > 33) d[33] = hi;
  return d;
}

Bytes CompressedWordPro(const Bytes& decoded, bool coded = false) {
  return WordPro(0x0D, 0xFB, Implode(decoded, coded, 6));
}

TEST(WordPro, PlainFilesByTheByteAt48) {
  const std::pair<Bytes, FormatId> cases[] = {
      {PlainWordPro(0x0A), 1108},
      {PlainWordPro(0x0B), 1145},
      {PlainWordPro(0x00), 1108},
      {PlainWordPro(0x05, 0x01), 1108},  // the byte at 49 is not part of the value
      {PlainWordPro(0xFF), 1145},
      {WordPro(0x0D, 0xFA, Bytes(40, 3)), 1108},  // 0D alone is not the mark
      {WordPro(0x01, 0x00, Bytes(32, 0)), 1145},  // no byte at 48
  };
  for (const auto& [bytes, expect] : cases) {
    EXPECT_EQ(RunCheck(FICheckWordPro, bytes), expect) << int(bytes.size() > 48 ? bytes[48] : -1);
    EXPECT_EQ(Walk(bytes).first.id, expect);
  }
  EXPECT_EQ(RunCheckRefusing(FICheckWordPro, PlainWordPro(1), &FakeHandle::refuse_seek), 0);
}

TEST(WordPro, CompressedFilesByTheDecodedVersion) {
  const std::pair<Bytes, FormatId> cases[] = {
      {CompressedWordPro(Decoded(0x0A, 0x00)), 1108},
      {CompressedWordPro(Decoded(0x0A, 0x00), true), 1108},
      {CompressedWordPro(Decoded(0x00, 0x00)), 1108},
      {CompressedWordPro(Decoded(0x0B, 0x00)), 1145},
      {CompressedWordPro(Decoded(0x00, 0x01)), 1145},
      {CompressedWordPro(Decoded(0x0A, 0x00, 34)), 1108},
      // The two bytes cannot be read: the decoded data end, or do not decode.
      {CompressedWordPro(Decoded(0x0A, 0x00, 33)), 1145},
      {WordPro(0x0D, 0xFB, {0x00, 0x09, 0x55, 0x66}), 1145},
      {WordPro(0x0D, 0xFB, {}), 1145},
  };
  for (const auto& [bytes, expect] : cases) {
    FakeHandle file(bytes);
    SubObjectLog log;
    Tracked tracked(file.handle(), &log);
    FIReader* reader = FIReaderCreate(tracked.handle());
    EXPECT_EQ(FICheckWordPro(reader), expect) << bytes.size();
    EXPECT_EQ(log.close_kinds, (std::vector<uint32_t>{IOSUB_DECODE, IOSUB_RANGE}))
        << "the view is closed before the range";
    EXPECT_EQ(log.open_now, 0);
    // The caller's reader is still there and usable.
    EXPECT_EQ(FIReaderSeek(reader, 0, FI_SEEK_SET), 0);
    EXPECT_EQ(FIGetByte(reader), 'W');
    FIReaderDestroy(reader);

    FakeHandle walked(bytes);
    walked.ops.open_sub = UTOpenSubObject;
    EXPECT_EQ(WalkOn(walked).first.id, expect) << bytes.size();
  }
}

TEST(WordPro, ViewsThatDoNotOpenAnswerUnknown) {
  const Bytes bytes = CompressedWordPro(Decoded(0x0A, 0x00));
  for (uint32_t refused : {IOSUB_RANGE, IOSUB_DECODE}) {
    FakeHandle file(bytes);
    SubObjectLog log;
    log.refuse_kind = refused;
    Tracked tracked(file.handle(), &log);
    FIReader* reader = FIReaderCreate(tracked.handle());
    EXPECT_EQ(FICheckWordPro(reader), FIID_UNKNOWN) << refused;
    EXPECT_EQ(log.open_now, 0) << "whichever opened is closed again";
    FIReaderDestroy(reader);
  }
  FakeHandle no_sub_objects(bytes);  // a handle without the operation
  EXPECT_EQ(RunCheckOn(FICheckWordPro, no_sub_objects), FIID_UNKNOWN);
  EXPECT_EQ(WalkOn(no_sub_objects).first.id, FIID_UNKNOWN);
}

// ---- check 1132 ----

std::string Lines(int count) { return Times(count, "filler text\r\n"); }

TEST(MailHeaders, TwoHeaderLinesOpenTheFile) {
  const std::string from = "From: ann@example.org\r\n", to = "To: bob@example.org\r\n";
  const std::pair<std::string, FormatId> cases[] = {
      {from + to + "\r\nbody\r\n", 1132},
      {from + to, 1132},
      {to + to, 1132},
      {"FROM: a\r\nTO: b\r\n", 1132},
      {"from: a\r\nto: b\r\n", 1132},
      {"fRoM: a\r\ntO: b\r\n", 1132},
      {"From: a\nTo: b\n", 0},
      {"\r\n" + from + to, 0},
      {"From:\tann\r\n" + to, 0},
      {"From : a\r\nTo : b\r\n", 0},
      {from + "\r\n" + to, 0},           // the empty line ends the header first
      {from + "body\r\n", 0},            // fifteen lines are not reached
      {from + "caf\xE9\r\n" + to, 0},    // a byte above 7F
      {from + "x\x7Fy\r\n" + to, 1132},  // 7F counts as a character
      {Lines(13) + from + to, 1132},     // lines 14 and 15
      {Lines(14) + from + to, 0},        // lines 15 and 16
      {Lines(15), 0},
      {"Fro: a\r\nTo: b\r\n" + Lines(13), 0},
      // Bytes read by a header-name test are not looked at for their class.
      {"To\tx\r\nTo: b\r\nTo: c\r\n", 1132},
      {"F\x01\r\nTo: b\r\nTo: c\r\n", 1132},
      {"To: " + std::string(995, 'x') + "\r\nTo: y\r\n", 1132},
      {"To: " + std::string(996, 'x') + "\r\nTo: y\r\n", 0},  // 1000 columns end the line
      // A long line goes on as a new one every 1000 columns, across windows.
      {std::string(1000, 'x') + to + to, 1132},
      {std::string(1001, 'x') + to + to, 0},
      {std::string(2000, 'x') + to + to, 1132},
      {std::string(2047, 'x') + to + to, 0},
      {std::string(3000, 'x') + to + to, 1132},
  };
  for (const auto& [text, expect] : cases) {
    EXPECT_EQ(RunCheck(FICheckMailHeaders, text), expect) << text.substr(0, 40);
  }
  EXPECT_EQ(RunCheckRefusing(FICheckMailHeaders, T(from + to), &FakeHandle::refuse_seek), 0);
}

TEST(MailHeaders, ThroughTheWalk) {
  EXPECT_EQ(Walk("From: ann@example.org\r\nTo: bob@example.org\r\n\r\nHello\r\n").first.id, 1132);
  EXPECT_NE(Walk("From: ann@example.org\nTo: bob@example.org\n\nHello\n").first.id, 1132);
}

// ---- check 1601 ----

Bytes Record(uint16_t tag, const Bytes& data) {
  uint16_t words = static_cast<uint16_t>(data.size() / 2);
  Bytes r(4 + data.size());
  r[0] = static_cast<uint8_t>(tag);
  r[1] = static_cast<uint8_t>(tag >> 8);
  r[2] = static_cast<uint8_t>(words);
  r[3] = static_cast<uint8_t>(words >> 8);
  std::copy(data.begin(), data.end(), r.begin() + 4);
  return r;
}

TEST(TypedRecords, ThreeRecordsOfTypes8To10) {
  const Bytes six(6, 0x0A), none;
  const std::pair<Bytes, FormatId> cases[] = {
      {Cat({Record(0x0800, six), Record(0x0900, none), Record(0x0A00, six)}), 1601},
      {Cat({Record(0x0900, six), Record(0x0A00, six), Record(0x0800, six)}), 1601},
      {Cat({Record(0x88FF, six), Record(0x0912, none), Record(0x8A00, six)}), 1601},
      {Cat({Record(0x0800, six), Record(0x0800, six), Record(0x0900, six)}), 0},
      {Cat({Record(0x0B00, six), Record(0x0900, six), Record(0x0A00, six)}), 0},
      {Cat({Record(0x0800, six), Record(0x0900, six)}), 0},
      // The length skips the data: here it skips over a tag that would match.
      {Cat({Record(0x0800, Cat({Record(0x0800, none)})), Record(0x0A00, none),
            Record(0x0900, none)}),
       1601},
      {Cat({Record(0x0800, six), Record(0x0900, six), {0x00, 0x0A, 0x00}}), 0},
  };
  for (const auto& [bytes, expect] : cases) {
    EXPECT_EQ(RunCheck(FICheckTypedRecords, bytes), expect);
    if (expect != 0)
      EXPECT_EQ(Walk(bytes).first.id, expect);
    else
      EXPECT_NE(Walk(bytes).first.id, 1601);
  }
}

}  // namespace
