// Writes the fuzzers' seed corpora: one synthesized sample per record.
//   fuzz_seeds DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "sig/table.h"
#include "tests/record_sample.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir + "/identify");
  std::filesystem::create_directories(dir + "/checks");
  int number = 1;
  for (size_t at = 0, next; at < SigTableSize; at = next, ++number) {
    next = FINextRecord(at);
    RecordSample s = SynthesizeRecord(SigTable + at, next - at);
    std::string bytes(s.data.begin(), s.data.end());
    // identify: control, extension index, class-ID byte, then the file.
    std::ofstream(dir + "/identify/record" + std::to_string(number), std::ios::binary)
        << static_cast<char>(1) << static_cast<char>(0) << static_cast<char>(0) << bytes;
    if (s.check != 0) {
      size_t index = 0;
      while (index < FICheckRegistrySize && FICheckRegistry[index].id != s.check) ++index;
      std::ofstream(dir + "/checks/record" + std::to_string(number), std::ios::binary)
          << static_cast<char>(index) << static_cast<char>(0) << bytes;
    }
  }
  return 0;
}
