#include <gtest/gtest.h>

#include "fake_handle.h"
#include "reader/reader.h"
#include "text/ext_text.h"
#include "zovut.h"

namespace {

FormatId TextId(const std::string& bytes) {
  FakeHandle file(bytes);
  FIReader* r = FIReaderCreate(file.handle());
  FormatId id = 0;
  EXPECT_EQ(FIExtTextID(r, &id), 0);
  FIReaderDestroy(r);
  return id;
}

std::string Lines(const std::string& line, const std::string& end, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += line + end;
  return out;
}

struct TextCase {
  const char* what;
  std::string bytes;
  FormatId expected;
};

TEST(ExtText, Cases) {
  const std::string nul(1, '\0');
  const std::string hi = "\xE9";
  const TextCase cases[] = {
      {"empty", "", FIID_TEXT},
      {"one byte, whatever it is", nul, FIID_TEXT},
      {"3 bytes starting with NUL: withdrawn", nul + "ab", FIID_UNKNOWN},
      {"4 bytes starting with NUL", nul + "abc", FIID_TEXT},
      {"301 bytes starting with NUL", nul + std::string(300, 'a'), FIID_TEXT},
      {"4096 bytes starting with NUL: no line end counted", nul + std::string(4095, 'a'),
       FIID_UNKNOWN},
      {"7-bit without line ends", std::string(5000, 'a'), FIID_TEXT},
      {"CR LF text", Lines("The quick brown fox jumps", "\r\n", 200), FIID_TEXT},
      {"LF text", Lines("The quick brown fox jumps", "\n", 200), FIID_TEXT},
      {"CR text", Lines("The quick brown fox jumps", "\r", 200), FIID_TEXT},
      {"CR LF text with high bytes now and then",
       Lines("caf" + hi + " au lait, s'il vous pla" + hi + "t", "\r\n", 150), FIID_TEXT},
      {"one high byte per three low bytes (CR counted)",
       Lines("a" + hi, "\r\n", 2000), FIID_UNKNOWN},
      {"form feed after enough lines",
       Lines("The quick brown fox jumps", "\n", 150) + "\x0C" + "tail", FIID_TEXT},
      {"0x1A stops the scan at once, long sample", "\x1A" + std::string(5000, 'a'), FIID_UNKNOWN},
      {"mixed LF and CR LF with a high byte",
       hi + Lines("line of text", "\n", 100) + Lines("other line", "\r\n", 100), FIID_UNKNOWN},
      {"mixed LF and CR LF, pure 7-bit", Lines("line of text", "\n", 100) +
       Lines("other line", "\r\n", 100), FIID_TEXT},
      {"CR LF with a few CR CR LF: the larger count decides",
       hi + Lines("The quick brown fox jumps", "\r\n", 100) + Lines("x", "\r\r\n", 2), FIID_TEXT},
      {"six CR LF and six CR CR LF lines are not ten line ends",
       hi + Lines(std::string(250, 'w'), "\r\n", 6) + Lines(std::string(250, 'w'), "\r\r\n", 6),
       FIID_UNKNOWN},
  };
  for (const TextCase& c : cases) EXPECT_EQ(TextId(c.bytes), c.expected) << c.what;
}

TEST(ExtText, AtSignsOutnumberingSpaces) {
  // Consistent line ends (T = 0), at signs > spaces.
  const std::string hi = "\xE9";
  // 3 at signs, 2 other low bytes, 4 high bytes: high >= 2 * (low - at) -> unknown.
  EXPECT_EQ(TextId("@@@ab" + hi + hi + hi + hi + "x"), FIID_UNKNOWN);
  // 2 at signs: needs 6 low bytes per high byte. 12 low, 2 high -> text; 11 low -> unknown.
  EXPECT_EQ(TextId("@@abcdefghij" + hi + hi + "x"), FIID_TEXT);
  EXPECT_EQ(TextId("@@abcdefghi" + hi + hi + "x"), FIID_UNKNOWN);
}

TEST(ExtText, CarriageReturnLookAheadSkipsNoByte) {
  // CR CR X: the first CR is lone and the second is looked at with X and the
  // byte after it. A NUL there must still be examined and stop the scan;
  // were it skipped, the high bytes after it would make the sample unknown.
  const std::string tail(50, '\xE9');
  EXPECT_EQ(TextId(std::string("ab\r\r", 4) + std::string(1, '\0') + tail), FIID_TEXT);
  EXPECT_EQ(TextId(std::string("ab\r\r", 4) + "X" + tail), FIID_UNKNOWN);
}

struct WindowedCase {
  const char* what;
  std::string bytes;
  FormatId expected;
  uint32_t tell;  // reader position afterwards
};

FormatId TextIdWindowed(const std::string& bytes, uint32_t max_read, uint32_t* tell) {
  FakeHandle file(bytes);
  file.max_read = max_read;
  FIReader* r = FIReaderCreate(file.handle());
  FormatId id = 0;
  EXPECT_EQ(FIExtTextID(r, &id), 0);
  *tell = FIReaderTell(r);
  FIReaderDestroy(r);
  return id;
}

// Window sizes: whole, single bytes, and sizes around a sixteen-byte group.
constexpr uint32_t kMaxReads[] = {0xFFFFFFFF, 1, 2, 3, 15, 16, 17, 100, 1000};

TEST(ExtText, SameAnswerAndPositionWhateverTheWindow) {
  const std::string hi = "\xE9";
  // 1000 high bytes, each followed by a lone CR, after 2096 low bytes: 3095
  // low bytes are fewer than four per high one.
  std::string cr_hi(2096, 'a');
  for (int i = 0; i < 1000; ++i) cr_hi += hi + "\r";
  std::string nul_last(5000, 'a');
  nul_last[4095] = '\0';  // the 4096th byte is not examined
  std::string nul_before_last(5000, 'a');
  nul_before_last[4094] = '\0';
  std::string cr_ahead(5000, 'a');
  cr_ahead[4094] = '\r';  // its two look-ahead bytes lie past the sample
  std::string cr_ahead_held(5000, 'a');
  cr_ahead_held[4093] = '\r';
  const WindowedCase cases[] = {
      {"7-bit, the whole sample", std::string(5000, 'a'), FIID_TEXT, 4095},
      {"a NUL stops the scan just past it", std::string(100, 'a') + '\0' + std::string(900, 'a'),
       FIID_UNKNOWN, 101},
      {"NUL as the 4096th byte", nul_last, FIID_TEXT, 4095},
      {"NUL as the 4095th byte", nul_before_last, FIID_UNKNOWN, 4095},
      {"CR as the 4095th byte takes two more", cr_ahead, FIID_TEXT, 4097},
      {"CR as the 4094th byte", cr_ahead_held, FIID_TEXT, 4096},
      {"every high byte counted, however many short runs", cr_hi, FIID_UNKNOWN, 4096},
      {"CR CR LF lines with a high byte",
       hi + Lines("The quick brown fox jumps", "\r\r\n", 150), FIID_TEXT, 4095},
      {"at signs outnumber spaces: 5 low bytes per high one is too few",
       Lines("@@\t" + hi + "a", "\n", 700), FIID_UNKNOWN, 4095},
      {"spaces outnumber at signs: 5 low bytes per high one will do",
       Lines("  \t" + hi + "a", "\n", 700), FIID_TEXT, 4095},
  };
  for (const WindowedCase& c : cases) {
    for (uint32_t max_read : kMaxReads) {
      uint32_t tell = 0;
      EXPECT_EQ(TextIdWindowed(c.bytes, max_read, &tell), c.expected) << c.what << ", reads of " << max_read;
      EXPECT_EQ(tell, c.tell) << c.what << ", reads of " << max_read;
    }
  }
}

TEST(ExtText, LineEndsSplitByTheWindowsEnd) {
  // Each window of w bytes ends with the first one or two bytes of a line end
  // and the next begins with the rest; one high byte in ten keeps the line
  // ends decisive. Were a split pair counted as a lone CR and a lone LF, the
  // line ends would be inconsistent and the sample unknown.
  struct Split {
    const char* what;
    std::string end, start;  // last bytes of each window, first bytes of the next
  };
  const Split splits[] = {
      {"CR | LF", "\r", "\n"},
      {"CR LF | x", "\r\n", ""},
      {"CR CR | LF", "\r\r", "\n"},
      {"CR | CR LF", "\r", "\r\n"},
      {"lone CR | x", "\r", ""},
  };
  for (const Split& split : splits) {
    for (uint32_t w : {17u, 64u, 100u}) {
      std::string bytes;
      while (bytes.size() < 5000) {
        std::string window = split.start;
        while (window.size() + split.end.size() < w) window += window.size() % 10 == 5 ? '\xE9' : 'x';
        bytes += window + split.end;
      }
      uint32_t tell = 0;
      EXPECT_EQ(TextIdWindowed(bytes, w, &tell), FIID_TEXT) << split.what << ", windows of " << w;
    }
  }
}

TEST(ExtText, AFailedReadInsideTheSampleCountsAsHigh) {
  // The handle promises 4096 bytes but reads fail: every get is -1 = 0xFFFF.
  FakeHandle file(std::string(4096, 'a'));
  file.refuse_read = true;
  FIReader* r = FIReaderCreate(file.handle());
  FormatId id = 0;
  FIExtTextID(r, &id);
  EXPECT_EQ(id, FIID_UNKNOWN);
  FIReaderDestroy(r);
}

// An identification's text test, on a reader whose walk learned how far the
// data's start is plain text, answers what the scan of a fresh reader does:
// at the edges of the bytes the scan examines (all but the sample's last), and
// whether the walk learned nothing, a little or the whole sample.
TEST(ExtText, AfterTheWalkAnswersAsTheScan) {
  const std::string nul(1, '\0');
  const TextCase cases[] = {
      {"empty", "", FIID_TEXT},
      {"one control byte", "\x01", FIID_TEXT},
      {"short plain text", "ab", FIID_TEXT},
      {"plain past the sample", std::string(5000, 'a'), FIID_TEXT},
      {"CR LF plain text", Lines("The quick brown fox jumps", "\r\n", 200), FIID_TEXT},
      {"a forbidden byte the last examined", std::string(4094, 'a') + "\x1A" + "b", FIID_UNKNOWN},
      {"a forbidden byte the sample's last, not examined", std::string(4095, 'a') + "\x1A", FIID_TEXT},
      {"a NUL amid plain text", std::string(2000, 'a') + nul + std::string(2000, 'a'), FIID_UNKNOWN},
      {"high bytes the last examined", std::string(4092, 'a') + "\xE9\xE9\xE9" + "b", FIID_UNKNOWN},
      {"mostly high bytes after plain lines", Lines("plain", "\n", 20) + std::string(3000, '\xE9'),
       FIID_UNKNOWN},
  };
  for (const TextCase& c : cases) {
    ASSERT_EQ(TextId(c.bytes), c.expected) << c.what;
    for (uint32_t learned : {0u, 10u, 4096u}) {
      IOMemorySpec spec{c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), "sample"};
      IOHandle* h = nullptr;
      ASSERT_EQ(IOOpen(&h, IOSPEC_MEMORY, &spec, 1), 0);
      FIReader* r = FIReaderCreate(h);
      FIStartIsPlainText(r, learned);
      EXPECT_EQ(FIExtTextAfterWalk(r), c.expected) << c.what << ", learned " << learned;
      FIReaderDestroy(r);
      h->close(h);
    }
  }
}

}  // namespace
