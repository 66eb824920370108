#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "check_walk.h"

namespace {

std::string Atom(const std::string& type, size_t body) {
  return Be32(static_cast<uint32_t>(8 + body)) + type + std::string(body, 'b');
}

const TextCase kMovieCases[] = {
    {"mdat then moov", Atom("mdat", 8) + Atom("moov", 4), 1705},
    {"wide then mdat", Atom("wide", 0) + Atom("mdat", 8), 1705},
    {"free then skip", Atom("free", 0) + Atom("skip", 0), 1705},
    {"pnot then wide then moov", Atom("pnot", 4) + Atom("wide", 0) + Atom("moov", 0), 1705},
    {"moov then free", Atom("moov", 20) + Atom("free", 0), 1705},
    {"first type not accepted", Atom("ftyp", 8) + Atom("moov", 4), 0},
    {"second type not accepted", Atom("mdat", 8) + Atom("trak", 4), 0},
    {"types are case-sensitive", Atom("MDAT", 8) + Atom("moov", 4), 0},
    {"wide is never the final type", Atom("wide", 0) + Atom("wide", 0) + Atom("mdat", 0), 0},
    {"wide at the end of the data", Atom("wide", 0), 0},
    // The second type field ends at size + 8.
    {"one byte short of the second type", Atom("mdat", 8) + Be32(8) + "moo", 0},
    {"second type at the end of the data", Atom("mdat", 8) + Be32(8) + "moov", 1705},
    {"size past the end", Be32(0x7FFFFFF0) + "mdat" + Atom("moov", 0), 0},
    {"end of data in the first type", Be32(16) + "md", 0},
    {"empty file", "", 0},
};

TEST(QuickTime, Cases) { ExpectCheck(FICheckQuickTime, kMovieCases); }

TEST(QuickTime, ThroughTheWalk) { ExpectWalkThrough(1705, kMovieCases); }

// An executable of size bytes, zero-filled, with the pieces laid over it.
std::string Executable(size_t size, std::initializer_list<std::pair<size_t, std::string>> pieces) {
  std::string s = Lay(size, '\0', pieces);
  s.replace(0, 2, "MZ");
  return s;
}

const std::string kLocal = "PK\x03\x04";

// An executable with an archive appended: a local header at 16000, the
// central directory at 16100 and the end record after it, with a comment of
// the given length.
std::string WithCentralDirectory(size_t comment) {
  std::string s = Executable(16100, {{16000, kLocal + "local"}});
  s += "PK\x01\x02" + std::string(38, '\0') + Le32(16000) + "name";
  s += "PK\x05\x06" + std::string(12, '\0') + Le32(16100) + Le16(static_cast<uint16_t>(comment));
  s += std::string(comment, 'c');
  return s;
}

const TextCase kSfxCases[] = {
    {"at 12784", Executable(16000, {{12784, kLocal}}), 1803},
    {"other bytes at 12784, the header at 15512",
     Executable(16000, {{12784, "PK\x05\x06"}, {15512, kLocal}}), 1803},
    {"at the offset in the word at 100", Executable(16200, {{100, Le16(16100)}, {16100, kLocal}}),
     1803},
    {"through the central directory", WithCentralDirectory(0), 1803},
    {"central directory behind a comment", WithCentralDirectory(5), 0},
    {"no header anywhere", Executable(16200, {}), 0},
    // The first read fails: nothing else is tried.
    {"shorter than 12788 with a header at the word's offset",
     Executable(12787, {{100, Le16(200)}, {200, kLocal}}), 0},
    {"shorter than 12788 with a header at 0", kLocal + Lay(12783, '\0', {}), 0},
    {"exactly 12788 with the header at its end", Executable(12784, {{12784, kLocal}}), 1803},
    // Between the places: the read at 15512 fails before the word at 100.
    {"ends before 15516", Executable(15515, {{100, Le16(200)}, {200, kLocal}}), 0},
    {"the word points past the end", Executable(16000, {{100, Le16(0xFFF0)}}), 0},
    {"the central directory offset points past the end",
     Executable(16000, {{15994, Le32(0x7FFF0000)}}), 0},
    {"empty file", "", 0},
};

TEST(ZipSfx, Cases) { ExpectCheck(FICheckZipSfx, kSfxCases); }

TEST(ZipSfx, ThroughTheWalk) {
  ExpectWalkThrough(1803, kSfxCases);
  // A plain archive is answered before the check (which would take it too,
  // through the word 0 at offset 100); an executable without one after it.
  WalkResult zip = Walk(kLocal + Lay(16000, '\0', {}));
  EXPECT_EQ(zip.first.id, 1802);
  EXPECT_TRUE(zip.CheckAnswers(1803));
  EXPECT_EQ(Walk(Executable(16200, {})).first.id, 1800);
}

// Records laid one after another, each framed by its length; filler between.
std::string Framed(std::initializer_list<uint16_t> lengths, size_t size = 0) {
  std::string s;
  for (uint16_t length : lengths) {
    std::string record = Be16(length) + std::string(length - 4, 'x') + Be16(length);
    s += record;
  }
  if (s.size() < size) s.resize(size, 'x');
  return s;
}

const TextCase kFramedCases[] = {
    {"10, 20, 30, 40", Framed({10, 20, 30, 40}), 1018},
    {"fourth trailing word changed",
     [] {
       std::string s = Framed({10, 20, 30, 40});
       s[99] = 0x29;
       return s;
     }(),
     0},
    {"first record of length 0", Chars({0, 0}) + Lay(100, 'x', {}), 0},
    // Trailing word of the fourth record at 2048, then one byte further.
    {"fourth trailing word at 2048", Framed({10, 20, 30, 1990}), 1018},
    {"fourth trailing word at 2049", Framed({10, 20, 30, 1991}), 0},
    {"fourth record starting at 2048", Framed({10, 20, 2018}) + Chars({0, 2}), 1018},
    {"fourth record starting at 2050", Framed({10, 20, 2020}) + Chars({0, 2}), 0},
    // The second record is 0xFFFA long: its trailing word wraps to offset 2,
    // and the third record starts at (10 + 0xFFFA) mod 65536 = 4.
    {"positions wrap at 65536",
     Lay(18, 'x',
         {{0, Be16(10)}, {2, Be16(0xFFFA)}, {4, Be16(4)}, {6, Be16(4)}, {8, Be16(10)},
          {10, Be16(0xFFFA)}, {16, Be16(10)}}),
     1018},
    {"ends inside the fourth trailing word", Framed({10, 20, 30, 40}).substr(0, 99), 0},
    {"three records only", Framed({10, 20, 30}), 0},
    {"empty file", "", 0},
};

TEST(FramedRecords, Cases) { ExpectCheck(FICheckFramedRecords, kFramedCases); }

TEST(FramedRecords, ThroughTheWalk) { ExpectWalkThrough(1018, kFramedCases); }

TEST(LengthChecks, RefusedSeekGivesNothing) {
  for (FICheckFn check : {FICheckQuickTime, FICheckZipSfx, FICheckFramedRecords}) {
    EXPECT_EQ(RunCheckRefusing(check, Framed({10, 20, 30, 40}, 20000), &FakeHandle::refuse_seek),
              0);
  }
}

}  // namespace
