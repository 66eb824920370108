#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/identify.h"
#include "checks/checks.h"
#include "fake_handle.h"
#include "implode_encoder.h"
#include "sub_object_log.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

FormatId Direct(FICheckFn check, FakeHandle& file) {
  FIReader* reader = FIReaderCreate(file.handle());
  FormatId id = check(reader);
  FIReaderDestroy(reader);
  return id;
}

FormatId Direct(FICheckFn check, const std::vector<uint8_t>& bytes) {
  FakeHandle file(bytes);
  return Direct(check, file);
}

FormatId Walk(FakeHandle& file) {
  FormatId id = 0;
  FIIdHandle(file.handle(), 0, &id);
  return id;
}

// ---- check 1108 ----

// "WordPro", the two bytes at 7 and 8, zeros up to 16, then the body.
std::vector<uint8_t> WordPro(uint8_t b7, uint8_t b8, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> b = Bytes("WordPro");
  b.push_back(b7);
  b.push_back(b8);
  b.resize(16, 0);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// A plain file whose byte 48 is version (and 49 next).
std::vector<uint8_t> PlainWordPro(uint8_t version, uint8_t next = 0) {
  std::vector<uint8_t> body(64, 0x20);
  body[48 - 16] = version;
  body[49 - 16] = next;
  return WordPro(0x01, 0x00, body);
}

// Decoded data of the given size holding lo, hi at 32 and 33.
std::vector<uint8_t> Decoded(uint8_t lo, uint8_t hi, size_t size = 200) {
  std::vector<uint8_t> d(size);
  for (size_t i = 0; i < size; ++i) d[i] = static_cast<uint8_t>('a' + i % 23);
  if (size > 32) d[32] = lo;
  if (size > 33) d[33] = hi;
  return d;
}

std::vector<uint8_t> CompressedWordPro(const std::vector<uint8_t>& decoded, bool coded = false) {
  return WordPro(0x0D, 0xFB, Implode(decoded, coded, 6));
}

TEST(WordPro, PlainFilesByTheByteAt48) {
  const std::pair<std::vector<uint8_t>, FormatId> cases[] = {
      {PlainWordPro(0x0A), 1108},
      {PlainWordPro(0x0B), 1145},
      {PlainWordPro(0x00), 1108},
      {PlainWordPro(0x05, 0x01), 1108},  // the byte at 49 is not part of the value
      {PlainWordPro(0xFF), 1145},
      {WordPro(0x0D, 0xFA, std::vector<uint8_t>(40, 3)), 1108},  // 0D alone is not the mark
      {WordPro(0x01, 0x00, std::vector<uint8_t>(32, 0)), 1145},  // no byte at 48
  };
  for (const auto& [bytes, expect] : cases) {
    EXPECT_EQ(Direct(FICheckWordPro, bytes), expect) << int(bytes.size() > 48 ? bytes[48] : -1);
    FakeHandle file(bytes);
    EXPECT_EQ(Walk(file), expect);
  }
  FakeHandle refusing(PlainWordPro(1));
  refusing.refuse_seek = true;
  EXPECT_EQ(Direct(FICheckWordPro, refusing), 0);
}

TEST(WordPro, CompressedFilesByTheDecodedVersion) {
  const std::pair<std::vector<uint8_t>, FormatId> cases[] = {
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
    EXPECT_EQ(FIReaderSeek(reader, 0, 0), 0);
    EXPECT_EQ(FIGetByte(reader), 'W');
    FIReaderDestroy(reader);

    FakeHandle walked(bytes);
    walked.ops.open_sub = UTOpenSubObject;
    EXPECT_EQ(Walk(walked), expect) << bytes.size();
  }
}

TEST(WordPro, ViewsThatDoNotOpenAnswerUnknown) {
  const std::vector<uint8_t> bytes = CompressedWordPro(Decoded(0x0A, 0x00));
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
  EXPECT_EQ(Direct(FICheckWordPro, no_sub_objects), FIID_UNKNOWN);
  EXPECT_EQ(Walk(no_sub_objects), FIID_UNKNOWN);
}

// ---- check 1132 ----

std::string Lines(int count, const std::string& line = "filler text\r\n") {
  std::string s;
  for (int i = 0; i < count; ++i) s += line;
  return s;
}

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
  };
  for (const auto& [text, expect] : cases) {
    EXPECT_EQ(Direct(FICheckMailHeaders, Bytes(text)), expect) << text.substr(0, 40);
  }
  FakeHandle refusing(Bytes(from + to));
  refusing.refuse_seek = true;
  EXPECT_EQ(Direct(FICheckMailHeaders, refusing), 0);
}

TEST(MailHeaders, ThroughTheWalk) {
  FakeHandle mail(Bytes("From: ann@example.org\r\nTo: bob@example.org\r\n\r\nHello\r\n"));
  EXPECT_EQ(Walk(mail), 1132);
  FakeHandle lf(Bytes("From: ann@example.org\nTo: bob@example.org\n\nHello\n"));
  EXPECT_NE(Walk(lf), 1132);
}

// ---- check 1601 ----

std::vector<uint8_t> Record(uint16_t tag, const std::vector<uint8_t>& data) {
  uint16_t words = static_cast<uint16_t>(data.size() / 2);
  std::vector<uint8_t> r(4 + data.size());
  r[0] = static_cast<uint8_t>(tag);
  r[1] = static_cast<uint8_t>(tag >> 8);
  r[2] = static_cast<uint8_t>(words);
  r[3] = static_cast<uint8_t>(words >> 8);
  std::copy(data.begin(), data.end(), r.begin() + 4);
  return r;
}

std::vector<uint8_t> Records(std::initializer_list<std::vector<uint8_t>> records) {
  std::vector<uint8_t> out;
  for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

TEST(TypedRecords, ThreeRecordsOfTypes8To10) {
  const std::vector<uint8_t> six(6, 0x0A), none;
  const std::pair<std::vector<uint8_t>, FormatId> cases[] = {
      {Records({Record(0x0800, six), Record(0x0900, none), Record(0x0A00, six)}), 1601},
      {Records({Record(0x0900, six), Record(0x0A00, six), Record(0x0800, six)}), 1601},
      {Records({Record(0x88FF, six), Record(0x0912, none), Record(0x8A00, six)}), 1601},
      {Records({Record(0x0800, six), Record(0x0800, six), Record(0x0900, six)}), 0},
      {Records({Record(0x0B00, six), Record(0x0900, six), Record(0x0A00, six)}), 0},
      {Records({Record(0x0800, six), Record(0x0900, six)}), 0},
      // The length skips the data: here it skips over a tag that would match.
      {Records({Record(0x0800, Records({Record(0x0800, none)})), Record(0x0A00, none),
                Record(0x0900, none)}),
       1601},
      {Records({Record(0x0800, six), Record(0x0900, six), {0x00, 0x0A, 0x00}}), 0},
  };
  for (const auto& [bytes, expect] : cases) {
    EXPECT_EQ(Direct(FICheckTypedRecords, bytes), expect);
    FakeHandle file(bytes);
    if (expect != 0)
      EXPECT_EQ(Walk(file), expect);
    else
      EXPECT_NE(Walk(file), 1601);
  }
}

}  // namespace
