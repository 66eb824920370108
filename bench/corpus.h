// The benchmark's inputs: real files of this machine plus one synthesized
// sample per fixed-signature record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CorpusFile {
  std::string path;
  std::vector<uint8_t> bytes;  // the whole file
  bool synthesized = false;
};

// Up to system_files regular files (1 byte to 1 MiB) spread evenly over the
// trees under roots, and the samples written into sample_dir.
std::vector<CorpusFile> BuildCorpus(const std::vector<std::string>& roots, size_t system_files,
                                    const std::string& sample_dir);
