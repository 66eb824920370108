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

// Regular files (1 byte to 1 MiB, not symbolic links) under roots, sorted.
std::vector<std::string> FindFiles(const std::vector<std::string>& roots);

// Up to count paths spread evenly over files.
std::vector<std::string> Spread(const std::vector<std::string>& files, size_t count);

// The listed files that could be read, whole.
std::vector<CorpusFile> LoadFiles(const std::vector<std::string>& paths);

// The listed files loaded, plus the samples written into sample_dir.
std::vector<CorpusFile> BuildCorpus(const std::vector<std::string>& paths, const std::string& sample_dir);
