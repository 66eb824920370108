// Identifications running side by side on several threads must answer as they
// do one at a time: nothing an identification uses is shared.
#include <atomic>
#include <cstring>
#include <thread>

#include "check_walk.h"

namespace {


Bytes TarLike() {
  Bytes h(512, 0);
  std::memcpy(h.data(), "notes.txt", 9);
  std::memcpy(h.data() + 100, "0000644", 7);
  std::memcpy(h.data() + 108, "0001750", 7);
  std::memcpy(h.data() + 116, "0001750", 7);
  std::memcpy(h.data() + 124, "00000000014", 11);
  std::memcpy(h.data() + 136, "14371573244", 11);
  h[156] = '0';
  std::memcpy(h.data() + 257, "ustar\0" "00", 8);
  uint32_t sum = 0;
  for (size_t i = 0; i < 512; ++i) sum += (i >= 148 && i < 156) ? ' ' : h[i];
  char field[8];
  std::snprintf(field, sizeof field, "%06o", static_cast<unsigned>(sum));
  std::memcpy(h.data() + 148, field, 6);
  h[155] = ' ';
  return h;
}

std::string IgesLine(char section, int n) {
  std::string line(72, ' ');
  line[0] = 'x';
  std::string number = std::to_string(n);
  return line + section + std::string(7 - number.size(), ' ') + number + "\r\n";
}

struct Sample {
  const char* what;
  Bytes bytes;
  FormatId id;  // what a single identification answers
};

std::vector<Sample> Samples() {
  Bytes lha = Fill(3000, 0);
  lha[0] = 'M';
  lha[1] = 'Z';
  std::memcpy(lha.data() + 702, "-lh5-", 5);
  lha[720] = 1;
  Bytes tar = TarLike();
  Bytes tar_prefix(tar.begin(), tar.begin() + 100);
  // Two all-white fax lines, stored least significant bit first.
  const char* codes = "000000000001010011011001" "000000000001010011011001";
  Bytes fax(64, 0xFF);
  for (size_t i = 0; i < 48; ++i)
    if (codes[i] == '0') fax[i / 8] &= static_cast<uint8_t>(~(1 << (i % 8)));
  Bytes paint = Cat({B({0, 0, 0, 2}), Fill(508, 0)});
  for (int r = 0; r < 11; ++r) paint = Cat({paint, B({0xB9, 0x00})});
  return {
      {"png", T("\x89PNG\r\n\x1A\n"), 1574},
      {"tar", Cat({tar, Fill(512, 0)}), 1807},
      {"tar prefix", tar_prefix, FIID_UNKNOWN},
      {"lha in an executable", lha, 1814},
      {"item groups", B({0x02, 0x02, 0x02, 0x7E}), 1570},
      {"fax", fax, 1505},
      {"xbm", T("#define a_width 8\n#define a_height 8\nstatic char a_bits[] = { 0, 1, 2, 3 };\n"),
       1571},
      {"xpm", T("/* XPM */\nstatic char * a[] = {\n"), 1572},
      {"iges", T(IgesLine('S', 1) + IgesLine('S', 2) + IgesLine('G', 1)), 1569},
      {"progressive jpeg",
       Cat({B({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}), T("JFIF"), Fill(10, 1), B({0xFF, 0xC2})}), 1599},
      {"pgm", T("P5\n# hand made\n3 2\n255\n\x01\x02\x03\x04\x05\x06"), 1589},
      {"macpaint", paint, 1518},
      {"nothing", T(std::string(300, '\x01')), FIID_UNKNOWN},
  };
}

FormatId IdentifyOnce(const Bytes& bytes) {
  FakeHandle file(bytes, "sample");
  FormatId id = 0;
  FIIdHandle(file.handle(), 0, &id);
  return id;
}

TEST(Reentrancy, ThreadsAnswerAsOneThreadDoes) {
  const std::vector<Sample> samples = Samples();
  std::vector<FormatId> single;
  for (const Sample& s : samples) {
    single.push_back(IdentifyOnce(s.bytes));
    EXPECT_EQ(single.back(), s.id) << s.what;
  }

  constexpr int kThreads = 4, kRounds = 25;
  std::atomic<int> mismatches{0}, runs{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        // Each thread walks the samples in its own order.
        for (size_t k = 0; k < samples.size(); ++k) {
          size_t i = (k * (2 * t + 1) + static_cast<size_t>(round)) % samples.size();
          if (IdentifyOnce(samples[i].bytes) != single[i]) ++mismatches;
          ++runs;
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(runs.load(), kThreads * kRounds * static_cast<int>(samples.size()));
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(Reentrancy, RawScansOfShortAndLongFilesSideBySide) {
  // A short file's scan must never see a long file's block scanned at the
  // same time on another thread.
  const Bytes tar = TarLike();
  const Bytes prefix(tar.begin(), tar.begin() + 100);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const Bytes& mine = (t % 2) ? tar : prefix;
      const FormatId expected = (t % 2) ? 1807 : 0;
      FakeHandle file(mine);
      FIReader* reader = FIReaderCreate(file.handle());
      for (int i = 0; i < 2000; ++i) {
        if (FICheckTarHeader(reader) != expected) ++wrong;
        if (FICheckLhaHeader(reader) != 0) ++wrong;
      }
      FIReaderDestroy(reader);
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
