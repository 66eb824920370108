// Identification of one path for the tool, through the library's public
// calls; special files are named without being opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/paths.h"
#include "zovfi.h"

struct PathResult {
  enum Kind {
    Identified,  // result holds the answer
    Special,     // a directory, link, device, FIFO or socket, or an empty file: name and mime
    Error        // error and detail
  } kind = Error;
  std::string path;
  zovfi_result result{};
  std::vector<zovfi_result> candidates;  // -k and --all: every answer of the walk
  std::string name, mime;                // Special
  std::string charset;                   // the text's charset when the library gives none
  std::string plain_mime;                // in plain output, file(1)'s MIME type for the answer
  int64_t size = -1;                     // bytes, when known
  int error = 0;                         // errno
  std::string detail;                    // the error's text
};

// The item's path moves into the result.
PathResult IdentifyPath(PathItem item, const Options& options);

// Bytes of standard input, and of a device read with -s, that identification
// sees; the rest is not read.
constexpr size_t kStreamBound = 1 << 20;
