#include <cstring>

#include "check_walk.h"
#include "checks/raw_block.h"

namespace {

// ---- X bitmaps --------------------------------------------------------------

const std::string kBitmap =
    "#define a_width 8\n#define a_height 8\nstatic char a_bits[] = {\n"
    "  0x00, 0x18, 0x3c, 0x7e, 0x7e, 0x3c, 0x18, 0x00};\n";
const std::string kHotSpot =
    "#define b_width 16\n#define b_height 2\n#define b_x_hot 1\n#define b_y_hot 1\n"
    "static unsigned char b_bits[] = {\n 0x01, 0x80, 0x01, 0x80 };\n";

TEST(XBitmap, DefinitionsThenStatic) {
  // The smallest block that passes: 14 tokens, the cut ones six bytes long,
  // every token followed by one byte.
  const std::string tight = "#defin w 8\n#defin h 8\nstatic c b = { 0 1 2 ";
  ASSERT_EQ(tight.size(), 43u);
  const std::string name48(48, 'n'), name49(49, 'n');
  const std::string kTail = " 8\n#define h 8\nstatic char a[] = { 0, 1, 2, 3 };\n";
  ExpectCheck(FICheckXBitmap, {
      {"width and height", T(kBitmap), 1571},
      {"with the hot spot", T(kHotSpot), 1571},
      {"leading comment", T("/* a small arrow */\n" + kBitmap), 1571},
      {"leading C++ comment", T("// arrow\n" + kBitmap), 1571},
      {"leading blank line", T("\n" + kBitmap), 0},
      {"leading space", T(" " + kBitmap), 0},
      {"43 bytes", T(tight), 1571},
      {"14th token ends the data", T(tight.substr(0, 42)), 0},
      {"41 bytes", T(kBitmap.substr(0, 41)), 0},
      {"#ifdef first", T("#ifdef X\n" + kBitmap), 0},
      {"upper-case DEFINE", T("#DEFINE a_width 8\n#DEFINE a_height 8\nstatic char a[] = {0};\n"), 0},
      {"a token beginning static", T("#define a_w 8\n#define a_h 8\nstatically char a[] = { 0, 1, 2 };\n"),
       1571},
      {"#definitely counts as #defin", T("#definitely a_w 8\n#define a_h 8\nstatic char a[] = { 0, 1, 2 };\n"),
       1571},
      {"no static", T("#define a 8\n#define b 8\n#define c 8\nint d[] = { 0, 1, 2 };\n"), 0},
      {"neither static nor a third definition", T("#define a 8\n#define b 8\nchar c[] = { 0, 1, 2, 3 };\n"),
       0},
      {"hot spot, then no static", T("#define a 8\n#define b 8\n#define c 1\n#define d 1\nint e[] = {0};\n"),
       0},
      {"48-byte name", T("#define " + name48 + kTail),
       1571},
      {"49-byte name splits", T("#define " + name49 + kTail),
       0},
      {"comment never closed", T("/* " + std::string(60, '*')), 0},
      {"no # after the comment", T("/* x */ static char a[] = { 0, 1, 2, 3, 4, 5, 6 };\n"), 0},
      {"empty", Bytes{}, 0},
  });
}

// ---- X pixmaps --------------------------------------------------------------

TEST(XPixmap, OpeningComment) {
  ExpectCheck(FICheckXPixmap, {
      {"the comment", T("/* XPM */\nstatic char * a_xpm[] = {\n\"8 8 2 1\",\n"), 1572},
      {"tabs and CR LF", T("/*\tXPM\r\n*/"), 1572},
      {"XPM2", T("/* XPM2 */\n"), 1572},
      {"closing glued to more", T("/* XPM */static"), 1572},
      {"one leading space", T(" /* XPM */\n"), 0},
      {"no spaces", T("/*XPM*/\n"), 0},
      {"lower case", T("/* xpm */\n"), 0},
      {"ends after XPM", T("/* XPM"), 0},
      {"only the opening", T("/*"), 0},
      // A 48-byte first token ends there, and the next one goes on at once.
      {"opening cut at 48 bytes, then XPM", T("/*" + std::string(46, '=') + "XPM */"), 1572},
      {"opening cut at 48 bytes inside XPM", T("/*" + std::string(45, '=') + "XPM */"), 0},
      {"empty", Bytes{}, 0},
  });
}

// ---- IGES -------------------------------------------------------------------

// An 80-column line: text, the section letter in column 73, the number right
// justified in columns 74..80 (or the seven characters given).
std::string Line(char section, const std::string& number, const std::string& text = "x") {
  std::string line = text;
  line.resize(72, ' ');
  line += section;
  line += std::string(7 - std::min<size_t>(7, number.size()), ' ') + number.substr(0, 7);
  return line;
}
std::string Line(char section, int number) { return Line(section, std::to_string(number)); }

std::string Lines(std::initializer_list<std::string> lines, const std::string& end) {
  std::string all;
  for (const std::string& l : lines) all += l + end;
  return all;
}

TEST(Iges, StartLinesThenGlobal) {
  const auto s1 = Line('S', 1), s2 = Line('S', 2), s3 = Line('S', 3), g1 = Line('G', 1);
  ExpectCheck(FICheckIges, {
      {"CR LF", T(Lines({s1, s2, g1}, "\r\n")), 1569},
      {"LF", T(Lines({s1, s2, g1}, "\n")), 1569},
      {"CR", T(Lines({s1, s2, g1}, "\r")), 1569},
      {"LF CR", T(Lines({s1, s2, g1}, "\n\r")), 1569},
      {"no separator", T(Lines({s1, s2, g1}, "")), 1569},
      {"S 1, S 3", T(Lines({s1, s3, g1}, "\r\n")), 0},
      {"S 1, G 2", T(Lines({s1, Line('G', 2)}, "\r\n")), 0},
      {"S 1, then D", T(Lines({s1, Line('D', 1)}, "\r\n")), 0},
      {"G 1 first", T(Lines({g1}, "\r\n")), 1569},
      {"S 2 first", T(Lines({s2, g1}, "\r\n")), 0},
      {"one Start line", T(Lines({s1}, "\r\n")), 1569},
      {"one Start line, no line end", T(s1), 1569},
      {"zeros in the number", T(Lines({Line('S', "0000001"), g1}, "\n")), 1569},
      {"digit then spaces is a million", T(Lines({Line('S', "1      "), g1}, "\n")), 0},
      {"NUL ends the number", T(Lines({Line('S', std::string("1\0\0\0\0\0\0", 7)), g1}, "\n")), 1569},
      {"not IGES", T(std::string(200, 'S')), 0},
      {"empty", Bytes{}, 0},
  });
}

TEST(Iges, ShortLastLineReadsAsZeroPadded) {
  const auto s1 = Line('S', 1);
  // 73 bytes: the letter G arrives, its number columns read as zeros, not as
  // the previous line's "      1".
  std::string g_only = Line('G', 1).substr(0, 73);
  // 74 bytes: the number is the single digit 1.
  std::string g_one = Line('G', "1      ").substr(0, 74);
  ExpectCheck(FICheckIges, {
      {"G without its number", T(s1 + "\r\n" + g_only), 0},
      {"G and one digit", T(s1 + "\r\n" + g_one), 1569},
      {"72 bytes, no letter", T(s1 + "\r\n" + std::string(72, 'x')), 0},
  });
}

TEST(Iges, LineEndsAndWhatIsGivenBack) {
  const std::string line = Line('S', 42);
  struct {
    const char* what;
    std::string after;
    uint32_t position;  // of the handle after the line
  } cases[] = {
      {"CR LF", "\r\nA", 82}, {"LF CR", "\n\rA", 82}, {"CR CR", "\r\rA", 81},
      {"LF", "\nA", 81},      {"none", "AB", 80},     {"CR at the end", "\r", 81},
      {"one byte at the end", "A", 80}, {"nothing after", "", 80},
  };
  for (const auto& c : cases) {
    FakeHandle file(T(line + c.after));
    uint8_t buffer[80];
    uint32_t sequence = 0;
    ASSERT_EQ(FIReadIgesLine(file.handle(), buffer, &sequence), 1) << c.what;
    EXPECT_EQ(sequence, 42u) << c.what;
    EXPECT_EQ(buffer[72], 'S') << c.what;
    EXPECT_EQ(file.pos, c.position) << c.what;
  }
  FakeHandle empty(Bytes{});
  uint8_t buffer[80];
  uint32_t sequence = 0;
  EXPECT_EQ(FIReadIgesLine(empty.handle(), buffer, &sequence), 0);
}

TEST(Iges, SequenceDigitsAsTheyStand) {
  struct {
    std::string columns;
    uint32_t value;
  } cases[] = {
      {"      7", 7}, {"7      ", 7000000}, {"0000123", 123}, {"  1 2  ", 10200},
      // Any byte stands for a digit: ':' counts ten, '/' minus one.
      {"     1:", 20}, {"      /", static_cast<uint32_t>(-1)},
  };
  for (const auto& c : cases) {
    FakeHandle file(T(Line('S', c.columns)));
    uint8_t buffer[80];
    uint32_t sequence = 0;
    ASSERT_EQ(FIReadIgesLine(file.handle(), buffer, &sequence), 1);
    EXPECT_EQ(sequence, c.value) << c.columns;
  }
}

TEST(Iges, LongStartSectionIsReadToItsEnd) {
  // The answer stays open until the Start section ends, so it is read line by
  // line; it stops at the first line out of sequence.
  constexpr int kLines = 100000;
  std::string text;
  text.reserve((kLines + 1) * 82);
  for (int i = 1; i <= kLines; ++i) text += Line('S', i) + "\r\n";
  text += Line('G', 1) + "\r\n";
  FakeHandle file(T(text));
  EXPECT_EQ(RunCheckOn(FICheckIges, file), 1569);

  std::string broken = text;
  const size_t at = 49999 * 82;  // line 50000
  ASSERT_EQ(broken.substr(at + 72, 8), Line('S', 50000).substr(72));
  broken.replace(at + 72, 8, Line('S', 50001).substr(72));
  FakeHandle file2(T(broken));
  EXPECT_EQ(RunCheckOn(FICheckIges, file2), 0);
  EXPECT_LE(file2.reads, 2 * 50000 + 2) << "no line after the break is read";
}

// ---- What the raw text scanners share -----------------------------------------

std::vector<ScanCase> RawTextCases() {
  return {
      {"xbm", FICheckXBitmap, T(kBitmap), 1571},
      {"xpm", FICheckXPixmap, T("/* XPM */\nstatic char * a[] = {\n"), 1572},
      {"iges", FICheckIges, T(Lines({Line('S', 1), Line('G', 1)}, "\r\n")), 1569},
  };
}

TEST(RawTextScanners, FromTheStartAndNeverOnFailedRawAccess) {
  for (const ScanCase& c : RawTextCases()) {
    EXPECT_EQ(RunCheck(c.check, c.bytes), c.id) << c.what;
    EXPECT_EQ(RunCheckFrom(c.check, c.bytes, 5), c.id) << c.what << " with the reader at 5";
    EXPECT_EQ(RunCheckRefusing(c.check, c.bytes, &FakeHandle::refuse_seek), 0) << c.what;
    EXPECT_EQ(RunCheckRefusing(c.check, c.bytes, &FakeHandle::refuse_read), 0) << c.what;
  }
}

TEST(RawTextScanners, EarlierBlockContentsAreNotSeen) {
  // One reader; its handle first holds a long bitmap source, then a short
  // prefix of it. A scan that looked past the delivered bytes would still find
  // 14 tokens.
  FakeHandle file(T(kHotSpot));
  FIReader* reader = FIReaderCreate(file.handle());
  EXPECT_EQ(FICheckXBitmap(reader), 1571);
  file.data.resize(60);
  EXPECT_EQ(FICheckXBitmap(reader), 0);
  // And an IGES line read after a raw block sees zeros past its own bytes.
  file.data = T(Line('S', 1) + "\r\n" + Line('G', 1));
  EXPECT_EQ(FICheckIges(reader), 1569);
  file.data = T(Line('S', 1) + "\r\n" + Line('G', 1).substr(0, 73));
  EXPECT_EQ(FICheckIges(reader), 0);
  FIReaderDestroy(reader);
}

// ---- Through the table walk -------------------------------------------------------

TEST(RawTextScannersWalk, AnswersThroughTheTable) {
  struct {
    const char* what;
    Bytes bytes;
    FormatId id;
    uint16_t check;
  } cases[] = {
      {"xbm", T(kBitmap), 1571, 1571},
      {"xbm with hot spot", T(kHotSpot), 1571, 1571},
      {"xbm after a comment", T("/* arrow */\n" + kBitmap), 1571, 1571},
      {"xpm", T("/* XPM */\nstatic char * a_xpm[] = {\n\"8 8 2 1\",\n"), 1572, 1572},
      {"iges", T(Lines({Line('S', 1), Line('S', 2), Line('G', 1)}, "\r\n")), 1569, 1569},
      {"iges, no separator", T(Lines({Line('S', 1), Line('G', 1)}, "")), 1569, 1569},
  };
  for (const auto& c : cases) {
    const FIMatch match = Walk(c.bytes, "sample").first;
    EXPECT_EQ(match.id, c.id) << c.what;
    EXPECT_EQ(match.check, c.check) << c.what;
  }
}

}  // namespace
