/*
 * Checks both directions between the text notation of signature records and their bytes. Valid
 * texts are assembled, compared as hex, then disassembled, which must give the same text again.
 * Malformed texts must throw, and hand-written byte runs, some cut short, go to the disassembler
 * alone. The tests share nothing but constant data, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "sig/disassemble.h"
#include "sig/notation.h"

namespace {

std::vector<uint8_t> Assemble(std::string_view text) {
  // The call without a buffer only measures. Parentheses matter here: the length becomes the
  // element count, where braces would ask for a single element.
  std::vector<uint8_t> out(FISigAssembleRecord(text));
  size_t n = FISigAssembleRecord(text, out.data(), out.size());
  // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_EQ(n, out.size());
  return out;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (uint8_t b : bytes) {
    if (!s.empty()) s += ' ';
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

std::string Disassemble(const std::vector<uint8_t>& bytes) {
  char text[512];
  size_t n = FIDisassemble(bytes.data(), bytes.size(), text, sizeof text);
  // The answer is the full length even when the text is cut, so a value below 512 shows that
  // everything and its terminator fitted.
  EXPECT_LT(n, sizeof text);
  return std::string(text, n);
}

// Assembly happens in constant expressions.
static_assert(FISigAssembleRecord("rewind ⇒ 5") == 8);
// Two bytes more than the record above, because a literal 0xFF is written doubled: FF 0A, FF FF,
// FF 08 05 00, FF E0.
static_assert(FISigAssembleRecord(R"(rewind · "\xFF" ⇒ 5)") == 10);

struct Encoding {
  const char* text;
  // Compared as text, so it needs upper-case pairs with single spaces, as Hex writes them. Numbers
  // stand low byte first: 1000 is 0x03E8 and appears as E8 03.
  const char* bytes;
};

// Each text is in the form the disassembler writes, so each also checks the
// way back.
const Encoding kEncodings[] = {
    {R"(rewind · "1\xBE" ⇒ 1000)", "FF 0A 31 BE FF 08 E8 03 FF E0"},
    {R"("\xFF" + "1.00\xFF" ⇒ 1004)", "FF FF 31 2E 30 30 FF FF FF 08 EC 03 FF E0"},
    {R"("\x5C\x22\x7F {x}" ⇒ 7)", "5C 22 7F 20 7B 78 7D FF 08 07 00 FF E0"},
    {R"(seek 522 · seekend -7 ⇒ 1)", "FF 01 0A 02 00 00 FF 0F F9 FF FF FF FF 08 01 00 FF E0"},
    {R"(seek -2147483648 ⇒ 1)", "FF 01 00 00 00 80 FF 08 01 00 FF E0"},
    {R"(skip 255 · not 0xFF · range 5 0x01..0x02 ⇒ 2)",
     "FF 06 FF FF 03 FF FF 04 05 01 02 FF 08 02 00 FF E0"},
    {R"(wordoutside 1 0x0000..0x00C8 ⇒ 3)", "FF 05 01 00 00 C8 00 FF 08 03 00 FF E0"},
    {R"(either 0x44 0x64 ⇒ 4)", "FF 0D 44 64 FF 08 04 00 FF E0"},
    {R"(ext "PWP" · rewind ⇒ 5)", "FF 0E 03 50 57 50 FF 0A FF 08 05 00 FF E0"},
    {R"(clsid {0002B400-0000-0000-C000-000000000046} ⇒ check 1445)",
     "FF 10 00 B4 02 00 00 00 00 00 C0 00 00 00 00 00 00 46 FF 0C A5 05 FF E0"},
    {R"(clsid {C20CF9D1-85AE-11D1-AAB4-006097DA561A} ⇒ 65535)",
     "FF 10 D1 F9 0C C2 AE 85 D1 11 AA B4 00 60 97 DA 56 1A FF 08 FF FF FF E0"},
    {R"(seek 10 · "\x00\x11\x02" · FF 0C 00 ⇒ 5004)",
     "FF 01 0A 00 00 00 00 11 02 FF 0C 00 FF 08 8C 13 FF E0"},
    {R"(⇒ check 1515)", "FF 0C EB 05 FF E0"},
};

TEST(SigNotation, EncodesEachOperationAndDecodesItBack) {
  for (const Encoding& e : kEncodings) {
    SCOPED_TRACE(e.text);
    std::vector<uint8_t> bytes = Assemble(e.text);
    // Checked apart from the way back, since matching mistakes in both directions would still
    // return the original text.
    EXPECT_EQ(Hex(bytes), e.bytes);
    EXPECT_EQ(Disassemble(bytes), e.text);
  }
}

TEST(SigNotation, MalformedRecordsAreRefused) {
  // Several entries lie just past a limit that kEncodings shows accepted: skip 255 encodes but 256
  // exceeds its one byte, and seek takes -2147483648 but not -2147483649. Spacing counts too.
  const char* const bad[] = {
      "rewind",                                     // no answer
      "rewind ⇒ 0",                                 // 0 is no match
      "rewind ⇒ 65536",
      "rewind ⇒ 1 more",
      "⇒ check",
      R"(rewind · "ab ⇒ 1)",                        // unterminated
      R"("\xff" ⇒ 1)",                              // lower-case hex
      R"("a\qb" ⇒ 1)",
      "\"\xC3\xA9\" ⇒ 1",                           // a character outside printable ASCII
      R"("a" +"b" ⇒ 1)",
      R"(ext "PW" ⇒ 1)",
      R"(ext "PWP" · ext "PWP" ⇒ 1)",
      "skip 256 ⇒ 1",
      "seek 2147483648 ⇒ 1",
      "seek -2147483649 ⇒ 1",
      "range 1 0xDB..0xF ⇒ 1",
      "wordoutside 1 0x00..0x06 ⇒ 1",
      "either 0x44 ⇒ 1",
      "clsid {0002B400-0000-0000-C000-00000000004} ⇒ 1",
      "FF 0C 01 ⇒ 1",
      "jump 4 ⇒ 1",
      "rewind ·  skip 1 ⇒ 1",
      "rewind  ⇒ 1",
      R"("\xFF" + "\xE0" ⇒ 1)",                      // FF FF E0 holds an end marker
      R"("\xFF\xE1" ⇒ 1)",
      "seek 57599 ⇒ 1",                             // the offset's bytes are FF E0
      "⇒ check 57599",
  };
  for (const char* text : bad) {
    EXPECT_THROW(FISigAssembleRecord(text), FISigNotationError) << text;
  }
  uint8_t small[3];
  // The text is valid here; the refusal comes from the buffer, 3 bytes for a record of 8.
  EXPECT_THROW(FISigAssembleRecord("rewind ⇒ 5", small, sizeof small), FISigNotationError);
}

TEST(SigNotation, RecordsAreNumberedInOrder) {
  static constexpr FISigSource good[] = {{1, "rewind ⇒ 5"}, {2, "⇒ check 1515"}};
  // The records take 8 and 6 bytes with their own end markers, and the table's FF E1 adds 2. That
  // gives the 16 passed as template argument below.
  static_assert(FISigAssembledSize(good) == 8 + 6 + 2);
  constexpr auto table = FISigAssembleTable<16>(good);
  EXPECT_EQ(Hex(std::vector<uint8_t>(table.begin(), table.end())),
            "FF 0A FF 08 05 00 FF E0 FF 0C EB 05 FF E0 FF E1");
}

TEST(SigDisassemble, BytesWithoutNotationStayVisible) {
  // Strings are split with + where a hex digit would follow an escape: 0x02 before A is split,
  // 0x00 before Z is not.
  const struct {
    std::vector<uint8_t> bytes;
    const char* text;
  } cases[] = {
      {{0xFF, 0x02, 0xFF, 0x08, 0x05, 0x00, 0xFF, 0xE0}, "FF 02 ⇒ 5"},
      {{0xFF, 0xE0, 0xFF, 0x08, 0x05, 0x00, 0xFF, 0xE0}, "FF E0 ⇒ 5"},
      // An extension test of two characters has no notation of its own.
      {{0xFF, 0x0E, 0x02, 0x41, 0x42}, R"(FF 0E · "\x02" + "AB")"},
      // Operands cut by the record's end; a lone FF.
      {{0xFF, 0x01, 0x00, 0x00}, R"(FF 01 · "\x00\x00")"},
      {{0xFF, 0x10, 0x01}, R"(FF 10 · "\x01")"},
      {{0x41, 0xFF}, R"("A" · FF)"},
      // An answer not followed by the end marker.
      {{0xFF, 0x08, 0x05, 0x00, 0x5A}, R"(FF 08 · "\x05\x00Z")"},
      // The text ends with the answer and its marker.
      {{0xFF, 0x08, 0x05, 0x00, 0xFF, 0xE0, 0xFF, 0xE1}, "⇒ 5"},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Disassemble(c.bytes), c.text) << c.text;
}

TEST(SigDisassemble, CutsToTheBufferAndAnswersTheFullLength) {
  std::vector<uint8_t> bytes = Assemble(R"(rewind · "PNG" ⇒ 1574)");
  const std::string full = R"(rewind · "PNG" ⇒ 1574)";
  char text[8];
  // Leaves no zero byte in the buffer, so the terminator found below must come from FIDisassemble.
  std::memset(text, '#', sizeof text);
  EXPECT_EQ(FIDisassemble(bytes.data(), bytes.size(), text, sizeof text), full.size());
  // Eight bytes hold seven of text and the terminator. The cut falls after "rewind ", just before
  // the multi-byte dot.
  EXPECT_EQ(std::string(text), full.substr(0, 7));
  // A null buffer of size 0 is the measuring call, and its answer must equal that of the cut one.
  EXPECT_EQ(FIDisassemble(bytes.data(), bytes.size(), nullptr, 0), full.size());
}

}  // namespace
