#include <gtest/gtest.h>

#include <string>

#include "check_walk.h"
#include "sig/interpreter.h"

namespace {

struct BarCase {
  const char* what;
  std::string bytes;
  FormatId id1021, id1077;
};

TEST(BarMarkers, MarkersWithinTheHundredBytesFromTheStart) {
  const BarCase cases[] = {
      {"markers from 125", Lay(220, '.', {{125, "|N"}, {150, "@"}, {200, "|O"}}), 1021, 1077},
      {"one byte short of the window from 120",
       Lay(219, '.', {{125, "|N"}, {150, "@"}, {200, "|O"}}), 0, 1077},
      {"|O as the last two bytes from 120", Lay(220, '.', {{120, "|N@"}, {218, "|O"}}), 1021, 0},
      {"|O crossing the end of the window from 120",
       Lay(240, '.', {{120, "|N@"}, {219, "|O"}}), 0, 0},
      {"|N at 118 is before the window of 1021",
       Lay(240, '.', {{118, "|N"}, {130, "@|O"}}), 0, 1077},
      {"|O as the last two bytes from 118", Lay(218, '.', {{118, "|N@"}, {216, "|O"}}), 0, 1077},
      {"markers complete, then any bytes", Lay(300, '.', {{130, "|N@|O|N||"}}), 1021, 1077},
      {"bar, bar, N", Lay(240, '.', {{130, "||N@|O"}}), 0, 0},
      {"bar, space, N", Lay(240, '.', {{130, "| N@|O"}}), 0, 0},
      {"bar, bar, O after @", Lay(240, '.', {{130, "|N@||O"}}), 0, 0},
      {"bar, other, O after @", Lay(240, '.', {{130, "|N@|xO|O"}}), 1021, 1077},
      {"|O before @", Lay(240, '.', {{130, "|N|O@"}}), 0, 0},
      {"@ before |N", Lay(240, '.', {{130, "@|N|O"}}), 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunCheck(FICheckBarMarkers1021, c.bytes), c.id1021) << c.what;
    EXPECT_EQ(RunCheck(FICheckBarMarkers1077, c.bytes), c.id1077) << c.what;
  }
}

TEST(BarMarkers, ThroughTheWalk) {
  // Record 306 wants "t" 00 at 0 and "@" 00 at 118 before check 1021.
  std::string markers = Lay(240, '.', {{0, std::string("t\0", 2)}, {118, std::string("@\0", 2)},
                                       {130, "|N"}, {160, "@"}, {190, "|O"}});
  FIMatch m = Walk(markers).first;
  EXPECT_EQ(m.id, 1021);
  EXPECT_EQ(m.check, 1021);
  // Record 307 wants "|N" at 118 before check 1077.
  m = Walk(Lay(240, '.', {{118, "|N"}, {160, "@"}, {190, "|O"}})).first;
  EXPECT_EQ(m.id, 1077);
  EXPECT_EQ(m.check, 1077);
}

TEST(EscapeHeader, EscapeBracketZerosThenOneDollarK) {
  const std::pair<std::string, FormatId> cases[] = {
      {"\x1B[1$K", 1019},
      {"\x1B[0001$K and more", 1019},
      {"\x1B[01$K", 1019},
      {"\x1B[2", 0},
      {"\x1B[0002$K", 0},
      {"\x1B[000", 0},
      {"\x1B[1$", 0},
      {"\x1B[1$k", 0},
      {"\x1B[1 $K", 0},
      {"\x1B]1$K", 0},
      {"[1$K", 0},
      {"\x1B", 0},
      {"", 0},
  };
  for (const auto& [bytes, id] : cases) {
    EXPECT_EQ(RunCheck(FICheckEscapeHeader, bytes), id) << bytes;
    if (id != 0) {
      EXPECT_EQ(Walk(bytes).first.id, id) << bytes;
    }
  }
}

TEST(EscapeHeader, ThroughTheWalk) {
  for (const char* bytes : {"\x1B[1$K", "\x1B[0001$K"}) {
    FIMatch m = Walk(bytes).first;
    EXPECT_EQ(m.id, 1019) << bytes;
    EXPECT_EQ(m.check, 1019) << bytes;
  }
}

TEST(VerStyHeader, LastDigitOfTheVersionLine) {
  const std::pair<std::string, FormatId> cases[] = {
      {"[ver]\r\n4.0\r\n[sty]\r\n", 1056},
      {"[ver]\r\n14\r\n[sty]\r\n", 1057},
      {"[ver]\r\n\r\n[sty]\r\n", 1056},
      {"[ver]\r\nversion 4 beta\r\n[sty]\r\nrest", 1057},
      {"[ver]\r\n41\r\n[sty]\r\n", 1056},
      {"[ver]\r\n4\n\r\n[sty]\r\n", 1057},  // only CR ends the version line
      {"[ver]\n4\r\n[sty]\r\n", 0},
      {"[ver]\r\n4\r\r\n[sty]\r\n", 0},
      {"[ver]\r\n4\r\n[STY]\r\n", 0},
      {"[ver]\r\n4\r\n[sty]\r", 0},
      {"[ver]\r\n4", 0},
      {"[Ver]\r\n4\r\n[sty]\r\n", 0},
  };
  for (const auto& [bytes, id] : cases) EXPECT_EQ(RunCheck(FICheckVerStyHeader, bytes), id) << bytes;
}

TEST(VerStyHeader, RegisteredForRecordsThatNameIt) {
  // A record consisting of SIG_CHECK 1057 reaches the check.
  const uint8_t record[] = {SIG_OP, SIG_CHECK, 0x21, 0x04, SIG_OP, SIG_END};
  FakeHandle file(std::string("[ver]\r\n4.0\r\n[sty]\r\n"));
  FIReader* reader = FIReaderCreate(file.handle());
  const uint8_t ext[3] = {};
  uint16_t check = 0;
  EXPECT_EQ(FISigRun(record, sizeof record, reader, FISigContext{ext, false, nullptr}, &check),
            1056);
  EXPECT_EQ(check, 1057);
  FIReaderDestroy(reader);
}

TEST(VerStyHeader, TheBuiltInTableAnswersTheseFilesWithoutTheCheck) {
  // Record 111 answers 1057 for any file that begins "[ver]" CR LF.
  FIMatch m = Walk("[ver]\r\n4.0\r\n[sty]\r\n").first;
  EXPECT_EQ(m.id, 1057);
  EXPECT_EQ(m.record, 111);
  EXPECT_EQ(m.check, 0);
}

TEST(MarkerChecks, RefusedSeeksGiveZero) {
  const std::pair<FICheckFn, std::string> cases[] = {
      {FICheckBarMarkers1021, Lay(220, '.', {{125, "|N@|O"}})},
      {FICheckBarMarkers1077, Lay(220, '.', {{125, "|N@|O"}})},
      {FICheckEscapeHeader, "\x1B[1$K"},
      {FICheckVerStyHeader, "[ver]\r\n14\r\n[sty]\r\n"},
  };
  for (const auto& [check, bytes] : cases) {
    EXPECT_EQ(RunCheckRefusing(check, bytes, &FakeHandle::refuse_seek), 0);
  }
}

}  // namespace
