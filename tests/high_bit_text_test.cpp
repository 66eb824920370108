#include <gtest/gtest.h>

#include <string>

#include "check_walk.h"
#include "checks/high_bit_text.h"

namespace {

FormatId Identify1003(const std::string& bytes) { return RunCheck(FICheckHighBitText, bytes); }

// A marked word end before a space; a mark before the line end is not counted.
const std::string kGood = "Th\xE5 quic\xEB\r\n";
// A word that ends without the mark.
const std::string kPlain = "the dog\r\n";
// Two stray high bytes and one counted mark.
const std::string kStrays = "x\xE1" "gh\xE3" "jk\xE5 m\r\n";
// One stray, one counted mark: no rejection, but the line does not qualify.
const std::string kOneStray = "x\xE1" "gh\xE5 m\r\n";

TEST(HighBitText, LinesAreJudgedOneByOne) {
  const TextCase cases[] = {
      {"four marked lines", Times(4, kGood), 1003},
      {"three marked lines", Times(3, kGood), 0},
      {"a plain space spoils only its line", Times(2, kGood) + kPlain + Times(2, kGood), 1003},
      {"the plain line does not count", Times(3, kGood) + kPlain, 0},
      {"more strays than marks reject at the line end", Times(4, kGood) + kStrays, 0},
      {"rejection comes before later lines", ">>" + kStrays + Times(5, kGood), 0},
      {"the unfinished last line is not rejected",
       Times(4, kGood) + kStrays.substr(0, kStrays.size() - 2), 1003},
      {"a stray spoils its line", Times(3, kGood) + kOneStray, 0},
      {"one stray and one mark do not reject", Times(4, kGood) + kOneStray, 1003},
      {"two spaces after a mark", Times(4, "Th\xE5  quic\xEB\r\n"), 1003},
      {"soft space and line end", Times(4, "Th\xE5\xA0quic\xEB\x8D\x8A"), 1003},
      {"0x0F separates", Times(4, "Th\xE5\x0Fquic\xEB\r\n"), 1003},
      {"0x1E separates", Times(4, "Th\xE5\x1Equic\xEB\r\n"), 1003},
      {"a mark between 0x1B and 0x1C", Times(4, "ab\x1B\xC1\x1Cz\r\n"), 1003},
      {"a mark before a line end only", Times(6, "Th\xE5\r\n"), 0},
      {"a mark before a space is seen as 7-bit before the next mark",
       ">>" + Times(4, "x\xE1\xE2 y\r\n"), 1003},
      {"a mark after a separator counts with a high byte before it",
       Times(4, kGood) + "x\xE1" "g\xE3 \xE2 z\r\n", 1003},
      {"plain 7-bit text", Times(20, "The quick brown fox\r\n"), 0},
      {"empty", "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Identify1003(c.bytes), c.id) << c.what;
}

TEST(HighBitText, OnlyTheFirstKilobyteIsJudged) {
  // The last byte judged as current is at offset 1022.
  const std::string head = Times(3, kGood);
  auto with_mark_at = [&](size_t offset) {
    return head + std::string(offset - head.size(), 'a') + "\xE1 z\r\n";
  };
  EXPECT_EQ(Identify1003(with_mark_at(1022)), 1003);
  EXPECT_EQ(Identify1003(with_mark_at(1023)), 0);
  EXPECT_EQ(Identify1003(Times(120, "aaaaaaaa\r\n") + Times(8, kGood)), 0);
}

// Where the reader stands afterwards tells where judging stopped: right
// after the LF of a rejecting line end, or three bytes past the last current
// byte (offset 1022, or the end of a shorter file). Reads of max_read bytes
// put window boundaries between a CR and its LF.
TEST(HighBitText, StopsWhereJudgingEnds) {
  struct StopCase {
    const char* what;
    std::string bytes;
    uint32_t max_read;
    FormatId id;
    uint32_t tell;
  };
  const std::string marked_then_long_run = Times(3, kGood) + "Th\xE5 " + std::string(2000, 'a');
  const StopCase cases[] = {
      {"rejected at a line end", Lay(3000, 'a', {{500, kStrays}}), 0xFFFFFFFF, 0, 513},
      {"rejected at a line end whose LF starts the next window", Lay(3000, 'a', {{500, kStrays}}),
       511, 0, 513},
      {"rejected with the CR the last current byte", Lay(1500, 'a', {{1012, kStrays}}), 0xFFFFFFFF,
       0, 1025},
      {"rejected with the CR the last current byte, its LF in the next window",
       Lay(1500, 'a', {{1012, kStrays}}), 1023, 0, 1025},
      {"a CR past the last current byte is not judged", Lay(1500, 'a', {{1013, kStrays}}), 1024, 0,
       1026},
      {"four lines, then a long run without line ends", Times(4, kGood) + std::string(2000, 'a'),
       0xFFFFFFFF, 1003, 1026},
      {"the fourth line end split across windows", Times(4, kGood) + std::string(2000, 'a'), 43,
       1003, 1026},
      {"three lines and a marked last line without end", marked_then_long_run, 0xFFFFFFFF, 1003,
       1026},
      {"a short file is judged to its end", Times(4, kGood), 0xFFFFFFFF, 1003, 47},
      {"a short file without line ends", std::string(300, '\xE5'), 7, 0, 303},
  };
  for (const auto& c : cases) {
    FakeHandle file(c.bytes);
    file.max_read = c.max_read;
    FIReader* reader = FIReaderCreate(file.handle());
    EXPECT_EQ(FICheckHighBitText(reader), c.id) << c.what;
    EXPECT_EQ(FIReaderTell(reader), c.tell) << c.what;
    FIReaderDestroy(reader);
  }
}

// Shown in place, plain text up to the last byte judged (or the end) is
// passed over: the answer and where the reader stops are those of judging it.
TEST(HighBitText, PlainTextShownInPlaceEndsAsJudged) {
  const std::string cases[] = {
      std::string(10, 'a'), std::string(1024, 'a'), std::string(1025, 'a'),
      std::string(3000, 'a'), Times(300, "a b\r\n"), "",
      std::string(800, 'a') + Times(4, kGood),   // marks after plain text
      std::string(1024, 'a') + "\xE1",            // the first high byte after the last judged
      std::string(1023, 'a') + "\xE1 z",          // ... and on it
  };
  for (const std::string& text : cases) {
    FakeHandle file(text);
    FIReader* copying = FIReaderCreate(file.handle());
    const FormatId judged = FICheckHighBitText(copying);
    const Bytes bytes(text.begin(), text.end());
    IOMemorySpec spec{bytes.data(), static_cast<uint32_t>(bytes.size()), "sample"};
    IOHandle* block = nullptr;
    ASSERT_EQ(IOOpen(&block, IOSPEC_MEMORY, &spec, 0), 0);
    FIReader* in_place = FIReaderCreate(block);
    EXPECT_EQ(FICheckHighBitText(in_place), judged) << text.size();
    EXPECT_EQ(FIReaderTell(in_place), FIReaderTell(copying)) << text.size();
    EXPECT_EQ(FIGetByte(in_place), FIGetByte(copying)) << text.size();
    FIReaderDestroy(in_place);
    FIReaderDestroy(copying);
    block->close(block);
  }
  EXPECT_EQ(RunCheckInPlace(FICheckHighBitText, std::string(800, 'a') + Times(4, kGood)), 1003);
}

TEST(HighBitText, FoldedBytes) {
  FakeHandle file(std::string("\xA0\x8D\x8A\x20\x41\xFF\x80\x0D", 8));
  FIReader* reader = FIReaderCreate(file.handle());
  for (int16_t want : {0x20, 0x0D, 0x0A, 0x20, 0x41, 0xFF, 0x80, 0x0D, -1})
    EXPECT_EQ(FIGetFoldedByte(reader), want);
  FIReaderDestroy(reader);
}

TEST(HighBitText, RefusedPositioningGivesZero) {
  EXPECT_EQ(RunCheckRefusing(FICheckHighBitText, Times(4, kGood), &FakeHandle::refuse_seek), 0);
}

TEST(HighBitText, FullWalk) {
  // Reached from a record of its own near the end of the table.
  for (const std::string& bytes : {Times(4, kGood), Times(4, "Th\xE5\xA0quic\xEB\x8D\x8A")}) {
    ExpectWalkThrough(1003, bytes, 1003);
  }
}

}  // namespace
