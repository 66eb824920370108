/*
 * Feeds hand-built byte strings to FICheckFunctionCodes and compares the id it returns. The scan
 * keeps three running results: a score that matches at 6, units that end the scan at 3072, and S
 * or L evidence. L evidence alone gives 1035, S or none gives 1023, and S together with L gives 0.
 * The table kFunctions states what one function adds to each result, and three tests measure those
 * amounts by padding with Filler, which adds only score, and Text, which adds only units. The
 * later tests cover failing codes, framed packets, searches cut off by the units, and codes at
 * different places in the reader's window.
 */
#include <gtest/gtest.h>

#include <string>

#include "check_walk.h"
#include "checks/function_code.h"
#include "reader/reader.h"
#include "zovut.h"

namespace {

// Despite the name the answer can also be 1035, when the evidence is L, or 0 when nothing matches.
FormatId Identify1023(const std::string& bytes) { return RunCheck(FICheckFunctionCodes, bytes); }

// The count-and-character constructor keeps a zero byte, which a C string literal would end at.
std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }
std::string Text(size_t n) { return std::string(n, 'a'); }
// [K, body, K]
std::string Closed(int k, const std::string& body) { return Byte(k) + body + Byte(k); }
// k peeks [0xBC, x, 0xBC]: score +1 each, no units, no evidence.
std::string Filler(int k) {
  std::string s;
  for (int i = 0; i < k; ++i) s += Closed(0xBC, "x");
  return s;
}
std::string Length(uint32_t n) { return Be32(n); }
// k, a framed packet of body.
std::string Packet(int k, const std::string& body) {
  // The same length stands before and after the body, so a 3-byte body gives 1 + 4 + 3 + 4 = 12
  // bytes. Tests of mismatched lengths build their bytes by hand instead.
  return Byte(k) + Length(static_cast<uint32_t>(body.size())) + body +
         Length(static_cast<uint32_t>(body.size()));
}
// An L-only function worth score 1 and 8 units.
const std::string kLongProbe = Closed(0xF9, "abcdef");

// One function, with what it adds.
struct FunctionCase {
  const char* what;
  std::string bytes;
  // Between 0 and 5, since the tests pad with Filler(5 - score) and a negative count would add
  // nothing and spoil the sum.
  int score;
  // Not the byte count: the long 0xF3 form is 196 bytes but costs 100, and a closed 0xBC costs
  // none.
  int units;
  char evidence;  // 'S', 'L' or '-'
};

// No evidence counts as S here, so only an L row expects 1035.
FormatId ByEvidence(char evidence) { return evidence == 'L' ? 1035 : 1023; }

// Each row must read the same at the start of the data, after plain text, and with a filler or
// kLongProbe behind it, because the three tests below place it in all those spots. That is why the
// 0xDC rows carry their own next byte: 0x0B, 0x0C, 0xAF or 0xB0 there earns 2, a plain "x"
// nothing. The 0xC9 row is no packet because its first four body bytes, 0x61616161 as a length,
// are far above the largest body of 3071.
const FunctionCase kFunctions[] = {
    {"0xC0 short", Closed(0xC0, "abcd"), 2, 6, 'S'},
    {"0xC0 long", Closed(0xC0, "abcdefgh"), 2, 6, 'L'},
    {"0xC5 short", Closed(0xC5, "wxyz"), 2, 6, 'S'},
    {"0xC5 long", Closed(0xC5, "wxyz1234"), 2, 6, 'L'},
    {"0xC1", Closed(0xC1, "ab"), 0, 4, '-'},
    {"0xD9", Closed(0xD9, "ab"), 0, 4, '-'},
    {"0xE0", Closed(0xE0, "ab"), 0, 4, '-'},
    {"0xC2 short", Closed(0xC2, "a"), 1, 3, 'S'},
    {"0xC2 long", Closed(0xC2, "ab"), 1, 3, 'L'},
    {"0xCA short", Closed(0xCA, "a"), 1, 3, 'S'},
    {"0xC3 short, a 5", Closed(0xC3, "\x05" "ab"), 2, 7, 'S'},
    {"0xC3 short, a 3", Closed(0xC3, "\x03" "ab"), 4, 7, 'S'},
    {"0xC3 long, a 0", Closed(0xC3, std::string("\0abcd", 5)), 4, 7, 'L'},
    {"0xC4 short", Closed(0xC4, "\x10" "ab"), 2, 7, 'S'},
    {"0xC4 short, a 3 earns no bonus", Closed(0xC4, "\x03" "ab"), 2, 7, 'S'},
    {"0xC4 long", Closed(0xC4, "\x10" "abcd"), 2, 7, 'L'},
    {"0xC4 with a high byte skips 3", Byte(0xC4) + "\x80" "abc", 0, 0, '-'},
    {"0xC7", Closed(0xC7, "abcd"), 1, 6, '-'},
    {"0xCB", Closed(0xCB, "abcd"), 1, 6, '-'},
    {"0xF0", Closed(0xF0, "abcd"), 1, 6, '-'},
    {"0xC8", Closed(0xC8, "abcdef"), 1, 8, '-'},
    {"0xC9 without a packet", Closed(0xC9, Text(40)), 5, 42, 'S'},
    {"0xCC short", Closed(0xCC, "ab"), 2, 4, 'S'},
    {"0xCC long", Closed(0xCC, "abcd"), 2, 4, 'L'},
    {"0xDE short", Closed(0xDE, "ab"), 2, 4, 'S'},
    {"0xCD", Closed(0xCD, "x"), 1, 3, '-'},
    {"0xCD around itself", Closed(0xCD, Byte(0xCD)), 0, 3, '-'},
    {"0xE7", Closed(0xE7, "x"), 1, 3, '-'},
    {"0xE8 never scores", Closed(0xE8, "x"), 0, 3, '-'},
    {"0xD8", Closed(0xD8, "ab"), 1, 4, 'S'},
    {"0xDA, d 3", Closed(0xDA, "a\x03"), 1, 4, '-'},
    {"0xDA, d 4", Closed(0xDA, "a\x04"), 0, 4, '-'},
    {"0xDD", Closed(0xDD, Text(22)), 1, 24, '-'},
    {"0xE3", Closed(0xE3, Text(148)), 1, 150, '-'},
    {"0xE4 short", Closed(0xE4, "abcd"), 0, 6, 'S'},
    {"0xE4 long", Closed(0xE4, "abcde"), 0, 6, 'L'},
    {"0xE5", Closed(0xE5, Text(21)), 1, 23, '-'},
    {"0xE6", Closed(0xE6, Text(9)), 1, 11, '-'},
    {"0xE9", Closed(0xE9, Text(6)), 0, 8, '-'},
    {"0xEB", Closed(0xEB, Text(30)), 1, 32, '-'},
    {"0xEC short", Closed(0xEC, "ab"), 1, 4, 'S'},
    {"0xEC long", Closed(0xEC, "abc"), 1, 4, 'L'},
    {"0xEE", Closed(0xEE, Text(42)), 1, 44, '-'},
    {"0xEF", Closed(0xEF, Text(16)), 1, 18, '-'},
    {"0xF1", Closed(0xF1, Text(104)), 1, 106, '-'},
    {"0xF3 short", Closed(0xF3, Text(98)), 1, 100, 'S'},
    {"0xF3 long", Closed(0xF3, Text(194)), 1, 100, 'L'},
    {"0xF4", Closed(0xF4, "ab"), 1, 4, 'L'},
    {"0xFB", Closed(0xFB, "ab"), 1, 4, 'L'},
    {"0xF9", Closed(0xF9, "abcdef"), 1, 8, 'L'},
    {"0xBC closed", Closed(0xBC, "x"), 1, 0, '-'},
    {"0xBD not closed", Byte(0xBD) + "xy", 0, 0, '-'},
    {"0xBE", Byte(0xBE), 0, 0, '-'},
    {"0xBF", Byte(0xBF), 0, 0, '-'},
    {"0xD7 closed at the 7th byte", Closed(0xD7, "abcdef"), 0, 6, 'S'},
    {"0xDF", Closed(0xDF, "ab"), 0, 2, 'S'},
    {"0xED", Closed(0xED, "abc"), 0, 3, 'S'},
    {"0xEA, 0x00 first", Closed(0xEA, std::string("a\0b\xFF", 4)), 0, 4, 'S'},
    {"0xEA, 0xFF first", Closed(0xEA, std::string("\xFF" "a\0", 3)), 2, 3, 'L'},
    {"0xEA closed at once", Closed(0xEA, ""), 0, 0, '-'},
    {"0xDC, then a plain byte", Closed(0xDC, "abcdef") + "x", 0, 6, 'S'},
    {"0xDC, then 0x0B", Closed(0xDC, "abcdef") + "\x0B", 2, 6, 'S'},
    {"0xDC, then 0x0C", Closed(0xDC, "abcdef") + "\x0C", 2, 6, 'S'},
    {"0xDC, then 0xAF", Closed(0xDC, "abcdef") + "\xAF", 2, 6, 'S'},
    {"0xDC, then 0xB0", Closed(0xDC, "abcdef") + "\xB0", 2, 6, 'S'},
    {"0xD2 opening", Byte(0xD2) + "ab\xFF" "cd", 0, 0, '-'},
    {"0xF2 opening", Byte(0xF2) + std::string("abc\0", 4), 0, 0, '-'},
    {"0xD1 opening", Byte(0xD1) + "ab\xFF\xFF" "ex", 0, 0, '-'},
    {"0xD1 closing itself", Byte(0xD1) + "ab\xFF\xFF\xFF" "xy\xD1", 0, 0, '-'},
    {"0xE2 opening", Byte(0xE2) + "\x01" "abcde\xFF\x01\x02", 0, 3, '-'},
    {"0xE2 opening with a search", Byte(0xE2) + "\x01" "abcdexab\xFF\x01\x01", 0, 6, '-'},
};

TEST(FunctionCodes, EachFunctionAddsItsScore) {
  for (const auto& c : kFunctions) {
    // Brings the total to exactly 6: the short 0xC0 adds 2 and gets 4 fillers.
    EXPECT_EQ(Identify1023(c.bytes + Filler(6 - c.score)), ByEvidence(c.evidence)) << c.what;
    // The total is now 5, so a row that scored even one more than stated would match. Together the
    // two lines fix the score from both sides.
    EXPECT_EQ(Identify1023(Filler(5 - c.score) + c.bytes), 0) << c.what;
  }
}

// The probe supplies 1 point, so Filler(5 - score) again makes the total 6, and a 0 can only come
// from the evidence or a refusal, not from a low score.
TEST(FunctionCodes, EachFunctionProvesItsDialect) {
  // With an L-only function after it, S evidence gives 0; L or none gives 1035.
  for (const auto& c : kFunctions)
    EXPECT_EQ(Identify1023(c.bytes + kLongProbe + Filler(5 - c.score)), c.evidence == 'S' ? 0 : 1035)
        << c.what;
}

TEST(FunctionCodes, EachFunctionAddsItsUnits) {
  // Units reaching 3072 end the scan, so the score that follows is not seen.
  for (const auto& c : kFunctions) {
    std::string after = c.bytes + Filler(6 - c.score);
    // Text and function together use 3071 units, one below the limit, so the fillers behind them
    // are still read. For the long 0xF3 form that is 2971 plain bytes and 100 units.
    EXPECT_EQ(Identify1023(Text(3071 - c.units) + after), ByEvidence(c.evidence)) << c.what;
    // A function without units is left out because the 3072 plain bytes alone would end the scan
    // and show nothing about it.
    if (c.units > 0) {
      EXPECT_EQ(Identify1023(Text(3072 - c.units) + after), 0) << c.what;
    }
  }
}

// Expected ids follow from the table's numbers. The mixed 0xC0 file scores 2 + 2 + 1 + 1 = 6 yet
// gives 0, as it holds both S and L evidence. An opening 0xD2, 0xF2, 0xE2 or 0xD1 scores nothing,
// so in the pair cases it is the closing byte that decides the file.
TEST(FunctionCodes, KnownFiles) {
  const TextCase cases[] = {
      {"six 0xC7 functions",
       "Dear " + Closed(0xC7, "abcd") + "sir" + Closed(0xC7, "1234") + Closed(0xC7, "wxyz") +
           " text " + Closed(0xC7, "abcd") + Closed(0xC7, "abcd") + "." + Closed(0xC7, "abcd"),
       1023},
      {"five 0xC7 functions", Text(3) + Closed(0xC7, "abcd") + Closed(0xC7, "abcd") +
                                   Closed(0xC7, "abcd") + Closed(0xC7, "abcd") +
                                   Closed(0xC7, "abcd") + Text(100),
       0},
      {"a 0xD2 pair", "Hello " + Byte(0xD2) + "ab\xFF" "cd" + "some text" + Byte(0xD2), 1023},
      {"a 0xC9 framed packet", Text(4) + Packet(0xC9, "packet body"), 1035},
      {"short and long 0xC0, two 0xC7",
       Closed(0xC0, "abcd") + Closed(0xC0, "abcdefgh") + Closed(0xC7, "abcd") +
           Closed(0xC7, "abcd"),
       0},
      {"plain text", "Nothing but plain text here.\r\n" + Text(5000), 0},
      {"empty", "", 0},
      {"score 6 ends the scan before a failing code", Filler(6) + Byte(0xF6), 1023},
      {"0xFF without an open 0xD1 ends the scan", Filler(5) + Byte(0xFF) + Filler(1), 0},
      {"0xD1 closed by 0xFF",
       Byte(0xD1) + "ab\xFF\xFF" "ex" + Text(10) + Byte(0xFF) + "ab\xD1", 1023},
      {"0xD1 that closed itself leaves 0xFF to end the scan",
       Byte(0xD1) + "ab\xFF\xFF\xFF" "xy\xD1" + Text(10) + Byte(0xFF) + "ab\xD1", 0},
      {"a 0xF2 pair", Byte(0xF2) + std::string("abc\0", 4) + Text(5) + Byte(0xF2), 1023},
      {"a 0xE2 pair",
       Byte(0xE2) + "\x01" "abcde\xFF\x01\x02" + Text(5) + Byte(0xE2), 1023},
      {"0xE2 then 0xFF fails", Text(5) + Byte(0xE2) + "\xFF" "abcde\xFF\x01\x02" + Filler(6), 0},
      {"a closing 0xE2 reads nothing after it",
       Byte(0xE2) + "\x01" "abcde\xFF\x01\x02" + Text(5) + Byte(0xE2) + "\xFF", 1023},
      {"0xDC gives 0xC7 back as the next code",
       Filler(5) + Closed(0xDC, "abcdef") + Closed(0xC7, "abcd"), 1023},
      {"0xDC gives 0xF6 back as the next code",
       Filler(5) + Closed(0xDC, "abcdef") + Byte(0xF6) + Filler(1), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Identify1023(c.bytes), c.id) << c.what;
}

TEST(FunctionCodes, InvalidFunctionsFailTheWholeFile) {
  // Each would reach score 6 with the filler after it, were it valid.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"0xF6", Byte(0xF6)},
      {"0xFC", Byte(0xFC)},
      {"0xFD", Byte(0xFD)},
      {"0xF5 without a packet", Byte(0xF5) + "abcdefgh"},
      {"0xFA without a packet", Byte(0xFA) + "abcdefgh"},
      {"0xFE without a packet", Byte(0xFE) + "abcdefgh"},
      {"0xC7 not closed five bytes on", Byte(0xC7) + "abcdxyz"},
      {"0xC0 closed by neither form", Byte(0xC0) + "abcdefghijk"},
      {"0xC2 closed by neither form", Byte(0xC2) + "abc"},
      {"0xD7 closed before its 7th byte", Closed(0xD7, "abcde")},
      {"0xDC closed before its 7th byte", Closed(0xDC, "ab")},
      {"0xD1 without its 0xFF 0xFF", Byte(0xD1) + "ab\xFF" "xex"},
      {"0xD1 closing itself with another byte", Byte(0xD1) + "ab\xFF\xFF\xFF" "xyz"},
      {"0xFF with 0xD1 open, wrong closing byte",
       Byte(0xD1) + "ab\xFF\xFF" "ex" + Byte(0xFF) + "abc"},
      {"0xD2 opening without 0xFF", Byte(0xD2) + "abxcd"},
      {"0xF2 opening without 0x00", Byte(0xF2) + "abcd"},
      {"0xE2 with q below p", Byte(0xE2) + "\x01" "abcde\xFF\x02\x01"},
      {"L, then a 0xD2 opening", kLongProbe + Byte(0xD2) + "ab\xFF" "cd"},
      {"L, then a 0xF2 opening", kLongProbe + Byte(0xF2) + std::string("abc\0", 4)},
  };
  // The six fillers would match by themselves, so 0 means the scan gave up before them. "abcd"
  // after 0xF5, 0xFA or 0xFE reads as a length above 3071, which rules out a packet.
  for (const auto& c : cases) EXPECT_EQ(Identify1023(Text(3) + c.bytes + Filler(6)), 0) << c.what;
  // The guards look at evidence already seen: the same functions before L pass.
  EXPECT_EQ(Identify1023(Byte(0xD2) + "ab\xFF" "cd" + kLongProbe + Filler(5)), 1035);
  // Here the opening comes while no L evidence exists, and 0 + 1 + 5 reaches 6 with L evidence
  // from the probe.
  EXPECT_EQ(Identify1023(Byte(0xF2) + std::string("abc\0", 4) + kLongProbe + Filler(5)), 1035);
}

// A valid packet settles the answer at once: these files carry no filler, and no score has to be
// built up.
TEST(FunctionCodes, FramedPacketsProveTheSecondDialect) {
  for (int k : {0xC9, 0xD1, 0xDF, 0xE2, 0xF5, 0xFA, 0xFE})
    EXPECT_EQ(Identify1023(Text(2) + Packet(k, "body of the packet")), 1035) << k;
  // A packet is tried before 0xDF's refusal of L evidence.
  EXPECT_EQ(Identify1023(kLongProbe + Packet(0xDF, "body")), 1035);
  // The 3071 plain bytes leave one unit, just enough for the scan to reach the packet's code.
  EXPECT_EQ(Identify1023(Text(3071) + Packet(0xF5, "body")), 1035);
  // The largest body, and lengths that make no packet.
  EXPECT_EQ(Identify1023(Packet(0xF5, Text(3071))), 1035);
  EXPECT_EQ(Identify1023(Packet(0xF5, Text(3072))), 0);
  // The fillers after the bad lengths could reach 6, so the 0 shows that 0xF5 without a packet
  // fails the file.
  EXPECT_EQ(Identify1023(Byte(0xF5) + Length(0) + Length(0) + Filler(6)), 0);
  EXPECT_EQ(Identify1023(Byte(0xF5) + Length(4) + "body" + Length(5) + Filler(6)), 0);
}

TEST(FunctionCodes, UnitsEndTheScan) {
  // Filler costs no units, so the text alone decides whether the sixth filler is read: at 3071 it
  // is, at 3072 the score stays 5.
  EXPECT_EQ(Identify1023(Filler(5) + Text(3071) + Filler(1)), 1023);
  EXPECT_EQ(Identify1023(Filler(5) + Text(3072) + Filler(1)), 0);
}

TEST(FunctionCodes, SearchesCloseWhereTheUnitsRunOut) {
  // 0xEA passing 3072 units closes without failing; its 0xFF counted.
  EXPECT_EQ(Identify1023(Filler(5) + Text(3060) + Byte(0xEA) + "\xFF" + Text(30)), 1035);
  // 0xDC closed that way costs 2, which its trailing 0x0B earns back only in part.
  EXPECT_EQ(Identify1023(Filler(5) + Text(100) + Closed(0xDC, "abcdef") + "\x0B"), 1023);
  // The 3060 plain bytes and the 14 after 0xDC make 3074 units, so the limit is passed before a
  // closing 0xDC is met. Without the cost, 5 from the filler and 2 for a trailing 0x0B would
  // match.
  EXPECT_EQ(Identify1023(Filler(5) + Text(3060) + Byte(0xDC) + Text(14) + "\x0B" "abc" +
                Byte(0xDC) + "\x0B"),
            0);
}

TEST(FunctionCodes, ASearchStopsAtItsDecidingByteWhereverItStands) {
  // The bytes a search passes over are taken in bulk: the first 0x00 or 0xFF
  // after 0xEA decides the dialect (0xFF earning 2) at any lane and either
  // side of the window's end, and the units still run out where they did.
  for (size_t k : {0, 1, 15, 16, 17, 63, 64, 65, 2030, 2040, 2041, 2042, 2043, 3000, 3073}) {
    // Filler(5) is 15 bytes and 0xEA one more, so the deciding byte stands at offset 16 + k.
    const std::string head = Filler(5) + Byte(0xEA) + Text(k);
    EXPECT_EQ(Identify1023(head + "\xFF" + Text(3100)), 1035) << k;
    // 0x00 decides first and earns nothing. If the later 0xFF still counted, 5 + 2 would give
    // 1035.
    EXPECT_EQ(Identify1023(head + std::string(1, '\0') + Text(10) + "\xFF" + Text(3100)), 0) << k;
  }
  // At k = 3073 above the 0xFF still counts; one byte more and the search closes before reading
  // it, leaving the score at 5.
  EXPECT_EQ(Identify1023(Filler(5) + Byte(0xEA) + Text(3074) + "\xFF" + Text(3100)), 0);
}

TEST(FunctionCodes, TheE2SearchReadsAtMostFifteenBytes) {
  std::string head = Byte(0xE2) + "\x01" "abcde" "x";
  // The "x" stands where 0xFF was expected and starts the search. After 14 more bytes the 0xFF is
  // the 15th read and is found; the opening adds no score, so 5 + 1 makes 6.
  EXPECT_EQ(Identify1023(Filler(5) + head + Text(14) + "\xFF\x01\x01" + Filler(1)), 1023);
  // Now the 0xFF would be the 16th byte, and the function fails the file despite the last filler.
  EXPECT_EQ(Identify1023(Filler(5) + head + Text(15) + "\xFF\x01\x01" + Filler(1)), 0);
}

TEST(FunctionCodes, CodesAreSeenWhereverTheyStand) {
  // Plain runs are passed over in bulk: a code must still be found at any lane
  // of a group and on either side of the reader's window end (2048).
  for (size_t k : {0, 1, 15, 16, 17, 31, 48, 63, 64, 65, 127, 128, 2046, 2047, 2048, 2049, 3000}) {
    EXPECT_EQ(Identify1023(Text(k) + Filler(6)), 1023) << k;
    EXPECT_EQ(Identify1023(std::string(k, '\xBB') + Filler(6)), 1023) << k;  // just below the codes
    // At k = 2047, for example, the plain bytes come to 2247 units, so a missed 0xF6 would let the
    // fillers give 1023.
    EXPECT_EQ(Identify1023(Text(k) + Byte(0xF6) + Text(200) + Filler(6)), 0) << k;
  }
}

TEST(FunctionCodes, CodesAreSeenPastAPlainStartTheReaderLearned) {
  // A walk learns how far the start is plain text, from the handle's views;
  // runs known to be plain are not searched, and the codes right after them
  // must still be found, on either side of the window's end.
  for (size_t k : {0, 1, 63, 64, 2047, 2048, 2049, 3000}) {
    const std::string bytes = Text(k) + Filler(6);
    // The spec holds a pointer into bytes, so bytes must stay alive and unchanged while it is
    // used.
    IOMemorySpec spec{bytes.data(), static_cast<uint32_t>(bytes.size()), "sample"};
    IOHandle* h = nullptr;
    ASSERT_EQ(IOOpen(&h, IOSPEC_MEMORY, &spec, 1), 0);
    FIReader* reader = FIReaderCreate(h);
    // Has to come before the check, and on the same reader, or the check would run without the
    // learned start.
    FIStartIsPlainText(reader, 4096);
    EXPECT_EQ(FICheckFunctionCodes(reader), 1023) << k;
    // The reader was created over the handle, so it goes first and the handle is closed after it.
    FIReaderDestroy(reader);
    h->close(h);
  }
}

TEST(FunctionCodes, ZeroUnitFunctionsDoNotEndTheScan) {
  // Codes that add no units keep the scan going across several windows.
  std::string run;
  // Each round is 6 bytes: 0xBE, then 0xC4 whose high byte 0x80 makes it skip. The run is 12000
  // bytes, yet the file costs only the 10 units of its leading text.
  for (int i = 0; i < 2000; ++i) run += Byte(0xBE) + Byte(0xC4) + "\x80" "abc";
  EXPECT_EQ(Identify1023(Text(10) + run + Filler(6)), 1023);
}

TEST(FunctionCodes, RefusedPositioningGivesZero) {
  // These bytes would score 6, so the 0 comes from the refused seek alone.
  EXPECT_EQ(RunCheckRefusing(FICheckFunctionCodes, Filler(6), &FakeHandle::refuse_seek), 0);
}

// A packet leaves the reader just past its trailing length, at 2 + 4 + 3 + 4 for "abc"; a refusal
// puts it back where it started, so a caller can read the same bytes another way.
TEST(FramedPacket, AcceptsOnlyAMatchingPairOfLengths) {
  const struct {
    const char* what;
    std::string bytes;
    int16_t answer;
    uint32_t after;  // position afterwards, from offset 2
  } cases[] = {
      {"a packet", Length(3) + "abc" + Length(3) + "tail", 1, 2 + 11},
      {"length 3071", Length(3071) + Text(3071) + Length(3071), 1, 2 + 3079},
      {"length 3072", Length(3072) + Text(3072) + Length(3072), 0, 2},
      {"length 0", Length(0) + Length(0), 0, 2},
      {"trailing length differs", Length(3) + "abc" + Length(4), 0, 2},
      {"trailing length cut short", Length(3) + "abc" + std::string("\0\0", 2), 0, 2},
      {"body beyond the end", Length(30) + "abc", 0, 2},
      {"leading length cut short", std::string("\0\0", 2), 0, 2},
  };
  for (const auto& c : cases) {
    // The two leading bytes make the start non-zero, so a reader wrongly returned to offset 0
    // would show.
    FakeHandle file("xy" + c.bytes);
    FIReader* reader = FIReaderCreate(file.handle());
    ASSERT_EQ(FIReaderSeek(reader, 2, FI_SEEK_SET), 0);
    EXPECT_EQ(FICheckFramedPacket(reader), c.answer) << c.what;
    EXPECT_EQ(FIReaderTell(reader), c.after) << c.what;
    FIReaderDestroy(reader);
  }
}

TEST(FunctionCodes, FullWalk) {
  // Reached from a record of its own near the end of the table.
  const TextCase cases[] = {
      {"six 0xC7 functions",
       "Dear " + Closed(0xC7, "abcd") + "sir" + Closed(0xC7, "1234") + Closed(0xC7, "wxyz") +
           " text " + Closed(0xC7, "abcd") + Closed(0xC7, "abcd") + "." + Closed(0xC7, "abcd"),
       1023},
      {"a 0xD2 pair", "Hello " + Byte(0xD2) + "ab\xFF" "cd" + "some text" + Byte(0xD2), 1023},
      {"a 0xC9 framed packet", Text(4) + Packet(0xC9, "packet body"), 1035},
  };
  ExpectWalkThrough(1023, cases);
  // A file that begins 0x9D "From:" is claimed by an earlier record.
  FIMatch m = Walk("\x9D" "From: someone" + Filler(6)).first;
  EXPECT_EQ(m.id, 1023);
  // The fillers could earn 1023 from the check as well, so the id alone does not tell which record
  // answered; a check of 0 does.
  EXPECT_EQ(m.check, 0);
}

}  // namespace
