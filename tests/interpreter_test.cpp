#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "checks/checks.h"
#include "fake_handle.h"
#include "sig/interpreter.h"
#include "sig/notation.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Rec(std::string_view notation) {
  Bytes out(FISigAssembleRecord(notation));
  FISigAssembleRecord(notation, out.data(), out.size());
  return out;
}

std::string Data(const char* s, size_t n) { return std::string(s, n); }

const std::string kNoExt(3, '\0');
const Bytes kClassId = {0x00, 0xB4, 0x02, 0x00, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};

struct Outcome {
  FormatId answer = 0;
  uint16_t check = 0;
  int reads = 0;
};

// Runs record over a reader on data. The record, the extension and the class
// ID sit in buffers of exactly their size, so that a read past any of them
// shows under the address sanitizer.
Outcome RunRecord(const Bytes& record, const std::string& data, const std::string& ext = kNoExt,
              const Bytes* class_id = nullptr, FakeHandle* file = nullptr) {
  FakeHandle own(data);
  FakeHandle& f = file ? *file : own;
  Bytes rec(record);
  Bytes extension(ext.begin(), ext.end());
  EXPECT_EQ(extension.size(), 3u);
  Bytes id = class_id ? *class_id : Bytes(16, 0);
  FIReader* reader = FIReaderCreate(f.handle());
  int reads_before = f.reads;
  Outcome r;
  r.answer = FISigRun(rec.data(), rec.size(), reader,
                      FISigContext{extension.data(), class_id != nullptr, id.data()}, &r.check);
  r.reads = f.reads - reads_before;
  FIReaderDestroy(reader);
  return r;
}

struct Case {
  const char* what;
  Bytes record;
  std::string data;
  FormatId answer;
  std::string ext = kNoExt;
};

TEST(Interpreter, Operations) {
  const Case cases[] = {
      {"literals up to the end", Rec(R"(rewind · "ABC" ⇒ 9)"), "AB", 0},
      {"literals", Rec(R"(rewind · "ABC" ⇒ 9)"), "ABC", 9},
      {"a literal against the end is no byte", Rec(R"(rewind · "\x00" ⇒ 9)"), "", 0},
      {"literal FF", Rec(R"(rewind · "\xFF" ⇒ 9)"), "\xFF", 9},
      {"literal FF, other byte", Rec(R"(rewind · "\xFF" ⇒ 9)"), "\xFE", 0},
      {"literal FF at the end", Rec(R"(rewind · "\xFF" ⇒ 9)"), "", 0},
      {"not 00 at the end", Rec("rewind · not 0x00 ⇒ 9"), "", 0},
      {"not 00 on 00", Rec("rewind · not 0x00 ⇒ 9"), Data("\0", 1), 0},
      {"not 00 on 01", Rec("rewind · not 0x00 ⇒ 9"), "\x01", 9},
      {"skip 4 with two bytes left", Rec("rewind · skip 4 ⇒ 9"), "AB", 0},
      {"skip 4", Rec(R"(rewind · skip 4 · "E" ⇒ 9)"), "ABCDE", 9},
      {"seek past the end", Rec("seek 100 ⇒ 9"), "AB", 9},
      {"seek past the end, then a read", Rec(R"(seek 100 · "\x00" ⇒ 9)"), "AB", 0},
      {"seek", Rec(R"(seek 2 · "C" ⇒ 9)"), "ABC", 9},
      {"seekend", Rec(R"(seekend -2 · "BC" ⇒ 9)"), "ABC", 9},
      {"seekend before the start", Rec("seekend -5 ⇒ 9"), "ABC", 0},
      {"word 7 outside 0..6", Rec("rewind · wordoutside 1 0x0000..0x0006 ⇒ 9"), Data("\x07\x00", 2), 9},
      {"word 6", Rec("rewind · wordoutside 1 0x0000..0x0006 ⇒ 9"), Data("\x06\x00", 2), 0},
      {"word 0", Rec("rewind · wordoutside 1 0x0000..0x0006 ⇒ 9"), Data("\x00\x00", 2), 0},
      {"word FFFF", Rec("rewind · wordoutside 1 0x0000..0x0006 ⇒ 9"), "\xFF\xFF", 0},
      {"word 0x0100, low byte first", Rec("rewind · wordoutside 1 0x0000..0x0006 ⇒ 9"), Data("\x00\x01", 2), 9},
      {"data ends within the word", Rec("rewind · wordoutside 1 0x0000..0x0006 ⇒ 9"), "\x07", 0},
      {"two words, the second inside", Rec("rewind · wordoutside 2 0x0000..0x0006 ⇒ 9"), Data("\x07\x00\x03\x00", 4), 0},
      {"range 5 of 1..2", Rec(R"(rewind · range 5 0x01..0x02 · "X" ⇒ 9)"), "\x01\x02\x01\x02\x01X", 9},
      {"range 5, four bytes", Rec("rewind · range 5 0x01..0x02 ⇒ 9"), "\x01\x02\x01\x02", 0},
      {"range 5, a 3 among them", Rec("rewind · range 5 0x01..0x02 ⇒ 9"), "\x01\x02\x03\x02\x01", 0},
      {"range compares unsigned", Rec("rewind · range 1 0x80..0xFF ⇒ 9"), "\xFE", 9},
      {"either D", Rec("rewind · either 0x44 0x64 ⇒ 9"), "D", 9},
      {"either d", Rec("rewind · either 0x44 0x64 ⇒ 9"), "d", 9},
      {"either E", Rec("rewind · either 0x44 0x64 ⇒ 9"), "E", 0},
      {"either at the end", Rec("rewind · either 0x44 0x64 ⇒ 9"), "", 0},
      {"counts of 0 take nothing",
       Bytes{0xFF, 0x06, 0x00, 0xFF, 0x04, 0x00, 0x01, 0x01, 0xFF, 0x05, 0x00, 0x00, 0x00, 0xFF, 0xFF,
             0xFF, 0x0E, 0x00, 0xFF, 0x08, 0x09, 0x00},
       "", 9},
      {"FF 0C 00 before an answer", Bytes{0xFF, 0x0C, 0x00, 0xFF, 0x08, 0x8C, 0x13}, "", 5004},
      {"unassigned codes and the end markers do nothing",
       Bytes{0xFF, 0x02, 0xFF, 0xE0, 0xFF, 0xE1, 0xFF, 0x7F, 0xFF, 0x08, 0x09, 0x00}, "", 9},
      {"bytes that run out without an answer", Bytes{0xFF, 0x0A, 'A', 'B'}, "AB", 0},
      {"ext PWP", Rec(R"(ext "PWP" ⇒ 9)"), "", 9, "PWP"},
      {"ext PWP for .pw", Rec(R"(ext "PWP" ⇒ 9)"), "", 0, Data("PW\0", 3)},
      {"ext PWP without a dot", Rec(R"(ext "PWP" ⇒ 9)"), "", 0},
      {"ext compares exactly", Rec(R"(ext "PWP" ⇒ 9)"), "", 0, "pwp"},
      {"two ext of two and one", Bytes{0xFF, 0x0E, 2, 'P', 'W', 0xFF, 0x0E, 1, 'X', 0xFF, 0x08, 9, 0}, "", 9, "PWX"},
      {"two ext, the third differs", Bytes{0xFF, 0x0E, 2, 'P', 'W', 0xFF, 0x0E, 1, 'X', 0xFF, 0x08, 9, 0}, "", 0, "PWP"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunRecord(c.record, c.data, c.ext).answer, c.answer) << c.what;
}

TEST(Interpreter, ReadsGoOnWhereTheReaderStands) {
  FakeHandle file(std::string("ABC"));
  FIReader* reader = FIReaderCreate(file.handle());
  ASSERT_EQ(FIGetByte(reader), 'A');
  const uint8_t ext[3] = {};
  Bytes rec = Rec(R"("BC" ⇒ 9)");
  EXPECT_EQ(FISigRun(rec.data(), rec.size(), reader, FISigContext{ext, false, nullptr}), 9);
  FIReaderDestroy(reader);
}

TEST(Interpreter, RefusedSeeksFail) {
  FakeHandle file(std::string("ABC"));
  file.refuse_seek = true;
  EXPECT_EQ(RunRecord(Rec("rewind ⇒ 9"), "", kNoExt, nullptr, &file).answer, 0);
  EXPECT_EQ(RunRecord(Rec("seek 1 ⇒ 9"), "", kNoExt, nullptr, &file).answer, 0);
  EXPECT_EQ(RunRecord(Rec("seekend -1 ⇒ 9"), "", kNoExt, nullptr, &file).answer, 0);
}

TEST(Interpreter, ClassIdIsComparedWithoutReading) {
  Bytes rec = Rec("clsid {0002B400-0000-0000-C000-000000000046} ⇒ 9");
  Outcome none = RunRecord(rec, "data");
  EXPECT_EQ(none.answer, 0);
  EXPECT_EQ(none.reads, 0);
  Outcome same = RunRecord(rec, "data", kNoExt, &kClassId);
  EXPECT_EQ(same.answer, 9);
  EXPECT_EQ(same.reads, 0);
  Bytes other = kClassId;
  other[15] ^= 1;
  EXPECT_EQ(RunRecord(rec, "data", kNoExt, &other).answer, 0);
}

TEST(Interpreter, HandOverAnswersWhatTheCheckAnswers) {
  // Check 1557 looks for "%PDF-" in the first 1024 bytes.
  Bytes rec = Rec("⇒ check 1557");
  for (const char* data : {"no header here", "xx%PDF-1.4"}) {
    SCOPED_TRACE(data);
    FakeHandle direct(std::string{data});
    FIReader* reader = FIReaderCreate(direct.handle());
    FormatId expected = FICheckPdfHeader(reader);
    FIReaderDestroy(reader);
    Outcome r = RunRecord(rec, data);
    EXPECT_EQ(r.answer, expected);
    EXPECT_EQ(r.check, 1557);
  }
  // With nothing to find the check answers 0, and so does the record.
  EXPECT_EQ(RunRecord(rec, "no header here").answer, 0);
  // An id without a check is no hand-over: the run goes on at its second byte.
  Outcome none = RunRecord(Bytes{0xFF, 0x0C, 0xE8, 0x03, 0xFF, 0x08, 0x09, 0x00}, "");
  EXPECT_EQ(none.check, 0);
}

TEST(Interpreter, MalformedRecordsFailWithinTheirBytes) {
  const Case cases[] = {
      {"ext past the three characters", Bytes{0xFF, 0x0E, 4, 'A', 'B', 'C', 'D', 0xFF, 0x08, 9, 0}, "", 0, "ABC"},
      {"two ext past the three", Bytes{0xFF, 0x0E, 2, 'A', 'B', 0xFF, 0x0E, 2, 'C', 'D', 0xFF, 0x08, 9, 0}, "", 0, "ABC"},
      {"ext characters cut", Bytes{0xFF, 0x0E, 3, 'A'}, "", 0, "ABC"},
      {"ext count cut", Bytes{0xFF, 0x0E}, "", 0, "ABC"},
      {"seek cut", Bytes{0xFF, 0x01, 0x00, 0x00}, "ABCD", 0},
      {"seekend cut", Bytes{0xFF, 0x0F, 0xFF}, "ABCD", 0},
      {"not cut", Bytes{0xFF, 0x03}, "ABCD", 0},
      {"range cut", Bytes{0xFF, 0x04, 0x01, 0x00}, "ABCD", 0},
      {"wordoutside cut", Bytes{0xFF, 0x05, 0x01, 0x00, 0x00, 0x00}, "ABCD", 0},
      {"skip cut", Bytes{0xFF, 0x06}, "ABCD", 0},
      {"either cut", Bytes{0xFF, 0x0D, 0x41}, "ABCD", 0},
      {"clsid cut", Bytes{0xFF, 0x10, 0x00, 0xB4, 0x02, 0x00, 0x00}, "ABCD", 0},
      {"result cut", Bytes{0xFF, 0x08, 0x09}, "ABCD", 0},
      {"check cut", Bytes{0xFF, 0x0C, 0x15}, "ABCD", 0},
      {"a lone FF", Bytes{'A', 0xFF}, "ABCD", 0},
  };
  for (const Case& c : cases) {
    const Bytes* class_id = std::string_view(c.what) == "clsid cut" ? &kClassId : nullptr;
    EXPECT_EQ(RunRecord(c.record, c.data, c.ext, class_id).answer, c.answer) << c.what;
  }
}

}  // namespace
