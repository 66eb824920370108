#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_walk.h"

namespace {

FormatId Vote(const std::string& bytes) { return RunCheck(FICheckCodeVote, bytes); }

const std::string kPlus = "+\xD1";
const std::string kLine = ".\x0D\x0A\x0F";
std::string Command(const char* letters) { return "\xAE" + std::string(letters); }

TEST(CodeVote, FamiliesAndTheirMinimums) {
  const TextCase cases[] = {
      {"leading + and two + 0xD1", "+" + Times(2, kPlus), 1034},
      {"leading + and one + 0xD1", "+" + kPlus, 0},
      {"no leading +", "x" + Times(2, kPlus), 0},
      {"+ 0xD2 and + 0xD4 count", "+" "+\xD2" "+\xD4", 1034},
      {"+ 0xD3 does not count", "+" "+\xD1" "+\xD3", 0},
      {"a lone +", "+", 0},
      {"three 0D 0A 0F", Times(3, kLine), 1022},
      {"two 0D 0A 0F", Times(2, kLine), 0},
      {"one of each line sequence", ".\x0E\x0D\x0A." "\x0A\x0B" "R." "\x0D\x0A\x0F", 1022},
      {"line sequences in the wrong order", Times(3, ".\x0D\x0E\x0A" "\x0B\x0A" "R"), 0},
      {"three command codes", "x" + Command("MD") + " " + Command("PT") + " " + Command("LM"),
       1033},
      {"three command codes, first byte 0",
       std::string(1, '\0') + Command("MD") + " " + Command("PT") + " " + Command("LM"), 0},
      {"the first and last codes of the list",
       "x" + Command("AL") + Command("UL") + Command("DF"), 1033},
      {"two command codes", "x" + Command("MD") + Command("PT"), 0},
      {"lower-case letters are no code", "x" + Times(3, Command("md")), 0},
      {"empty", "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Vote(c.bytes), c.id) << c.what;
}

TEST(CodeVote, AnUnknownCodeIsExaminedAsPlainBytes) {
  // The two bytes after 0xAE are looked at again: a second 0xAE, or a "+" 0xD1.
  EXPECT_EQ(Vote("x" + Times(3, "\xAE" + Command("MD"))), 1033);
  EXPECT_EQ(Vote("x" + Times(3, "\xAE" "ZZ")), 0);
  EXPECT_EQ(Vote("+" + kPlus + "\xAE" + kPlus), 1034);
}

TEST(CodeVote, TheHighestCountWinsTiesInOrder) {
  const TextCase cases[] = {
      {"plus 35, lines 35", "+" + Times(5, kPlus) + Times(35, kLine), 1034},
      {"plus 35, lines 36", "+" + Times(5, kPlus) + Times(36, kLine), 1022},
      {"plus 35, commands 35", "+" + Times(5, kPlus) + Times(35, Command("TS")), 1034},
      {"plus 35, commands 36", "+" + Times(5, kPlus) + Times(36, Command("TS")), 1033},
      {"lines 3, commands 3", "x" + Times(3, kLine) + Times(3, Command("SS")), 1022},
      {"lines 3, commands 4", "x" + Times(3, kLine) + Times(4, Command("SS")), 1033},
      {"commands 3 lose to a leading + alone", "+" + Times(3, Command("SS")), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Vote(c.bytes), c.id) << c.what;
}

TEST(CodeVote, ExaminesTheFirst4096Bytes) {
  // "+" "+" 0xD1 at the start, then "+" 0xD1 ending at offset last.
  auto plus_ending_at = [](size_t last, const std::string& filler) {
    std::string s = "+" + kPlus + filler;
    return s + std::string(last - 1 - s.size(), '.') + kPlus;
  };
  EXPECT_EQ(Vote(plus_ending_at(4095, "")), 1034);
  EXPECT_EQ(Vote(plus_ending_at(4096, "")), 0);
  // A found code's two letters are consumed without being examined.
  EXPECT_EQ(Vote(plus_ending_at(4097, Command("RT"))), 1034);
  EXPECT_EQ(Vote(plus_ending_at(4098, Command("RT"))), 0);
}

TEST(CodeVote, PatternsCountWhereverTheyFall) {
  // The last pattern a family needs, placed at every offset around the first
  // groups of bytes, the end of a 700-byte read and the end of a 2048-byte
  // window, after plain filler and after filler full of pattern bytes that do
  // not count.
  const struct {
    const char* what;
    std::string start, last;
    FormatId id;
  } cases[] = {
      {"0D 0A 0F", "x" + Times(2, kLine), "\x0D\x0A\x0F", 1022},
      {"0E 0D 0A", "x" + Times(2, kLine), "\x0E\x0D\x0A", 1022},
      {"0A 0B R", "x" + Times(2, kLine), "\x0A\x0B" "R", 1022},
      {"0D 0A then not 0F", "x" + Times(2, kLine), "\x0D\x0A" ".", 0},
      {"+ 0xD4", "+" + kPlus, "+\xD4", 1034},
      {"+ 0xD3", "+" + kPlus, "+\xD3", 0},
      {"a code", "x" + Command("MD") + Command("PT"), Command("LM"), 1033},
      {"no code", "x" + Command("MD") + Command("PT"), Command("LZ"), 0},
  };
  const std::string fillers[] = {std::string(2100, '.'), Times(300, "Ra\r\n+x\xD1\x0B")};
  std::vector<size_t> offsets;
  for (size_t at = 1; at < 150; ++at) offsets.push_back(at);
  for (size_t at = 680; at < 720; ++at) offsets.push_back(at);
  for (size_t at = 2030; at < 2066; ++at) offsets.push_back(at);
  for (const auto& c : cases) {
    for (const std::string& filler : fillers) {
      for (size_t at : offsets) {
        if (at < c.start.size()) continue;
        const std::string bytes =
            c.start + filler.substr(0, at - c.start.size()) + c.last + filler.substr(0, 40);
        for (uint32_t max_read : {0xFFFFFFFFu, 700u}) {
          FakeHandle file(bytes);
          file.max_read = max_read;
          EXPECT_EQ(RunCheckOn(FICheckCodeVote, file), c.id)
              << c.what << " at " << at << ", filler " << filler[0] << ", reads of " << max_read;
        }
      }
    }
  }
}

TEST(CodeVote, PlainTextBeforeThePatternsIsPassedOver) {
  // Shown in place, plain text (which no pattern is made of) is passed over
  // up to the first byte that is not: the counts are those of reading it all.
  const TextCase cases[] = {
      {"+", kPlus + kPlus, 1034},
      {"x", Times(3, kLine), 1022},
      {"x", Command("MD") + Command("PT") + Command("LM"), 1033},
  };
  std::vector<size_t> offsets;
  for (size_t at = 1; at < 70; ++at) offsets.push_back(at);
  for (size_t at = 2030; at < 2066; ++at) offsets.push_back(at);
  for (size_t at = 4070; at < 4100; ++at) offsets.push_back(at);
  for (const auto& c : cases) {
    for (size_t at : offsets) {
      const std::string bytes = c.what + std::string(at - 1, '.') + c.bytes + "\r\n.";
      const FormatId read_through = Vote(bytes);
      if (at + c.bytes.size() <= 4096) {
        EXPECT_EQ(read_through, c.id) << c.what << " at " << at;
      }
      EXPECT_EQ(RunCheckInPlace(FICheckCodeVote, bytes), read_through) << c.what << " at " << at;
    }
  }
}

TEST(CodeVote, RefusedPositioningGivesZero) {
  EXPECT_EQ(RunCheckRefusing(FICheckCodeVote, "+" + Times(2, kPlus), &FakeHandle::refuse_seek), 0);
}

TEST(CodeVote, FullWalk) {
  // Reached from a record of its own among the late, text-like records.
  const struct {
    std::string bytes;
    FormatId id;
  } cases[] = {
      {"+Document" + Times(2, kPlus) + " text", 1034},
      {"Title" + Times(3, kLine) + " text", 1022},
      {"Title " + Command("MD") + "text " + Command("PT") + "more " + Command("LM"), 1033},
  };
  for (const auto& c : cases) ExpectWalkThrough(1034, c.bytes, c.id, std::to_string(c.id));
}

}  // namespace
