// Command-line options of the tool.
#pragma once

#include <string>
#include <vector>

enum class Mode { Identify, List, Explain, All, DumpTable, ListRecords, Version, Help };
enum class Format { Plain, Json };

struct Options {
  Mode mode = Mode::Identify;
  Format format = Format::Plain;
  bool show_id = false;
  bool mime = false;
  bool brief = false;
  bool extension = false;
  bool recursive = false;
  bool follow_links = false;
  bool text = true;
  bool null_separated = false;
  unsigned jobs = 0;  // 0: the number of cores
  std::string files_from;  // empty: none; "-": standard input
  std::vector<std::string> paths;
};

// Parses argv into options. On a usage error, answers false with a message.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

extern const char* const kUsage;
