// Command-line options of the tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Mode { Identify, List, Explain, All, DumpTable, ListRecords, DumpRecords, Version, Help };
enum class Format { Plain, Json };
// What --mime and its relatives print in place of the name.
enum class MimeOutput { None, Type, TypeAndCharset, Charset };

struct Options {
  Mode mode = Mode::Identify;
  Format format = Format::Plain;
  MimeOutput mime = MimeOutput::None;
  bool show_id = false;
  bool brief = false;
  bool extension = false;
  bool recursive = false;
  bool follow_links = false;    // -L; -h (the default) names links instead
  bool text = true;             // the plain-text test
  bool builtin_only = false;    // the library's built-in answers only
  bool uncompress = false;      // -z
  bool special = false;         // -s: read block and character devices
  bool keep_going = false;      // -k: every answer of the walk
  bool exit_on_error = false;   // -E
  bool no_buffer = false;       // -n
  bool print0 = false;          // -0: a NUL after each path
  bool preserve_atime = false;  // -p
  bool progress = false;        // --progress: also with --json
  std::string separator = ":";  // -F
  unsigned jobs = 0;            // 0: the number of cores
  std::string files_from;       // empty: none; "-": standard input
  bool files_from_null = false; // the list is NUL-separated
  std::vector<std::string> records;  // --records: records files to load, in order
  std::vector<std::string> paths;
};

// The identification flags the options ask for.
uint32_t IdentifyFlags(const Options& options);

// Parses argv into options. On a usage error, answers false with a message.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

// The long option that reads a NUL-separated list, for messages.
extern const char* const kNulListOption;
extern const char* const kUsage;
