// Identification of one path for the tool, through the library's public
// calls; special files are named without being opened.
#pragma once

#include <sys/stat.h>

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

// A regular file put aside while a container module it needs loads.
struct Deferral {
  bool deferred = false;  // the result is not the file's: identify it again
  struct stat looked {};  // the file's stat, for that
};

// The item's path moves into the result. With a deferral given, a regular
// file that needs a container module before its load has ended is not
// waited for: the deferral says so.
PathResult IdentifyPath(PathItem item, const Options& options, Deferral* deferral = nullptr);
// Identifies a deferred file again, waiting for the module where it needs it.
void IdentifyDeferred(PathResult& result, const Deferral& deferral, const Options& options);

// Bytes of standard input, and of a device read with -s, that identification
// sees; the rest is not read.
constexpr size_t kStreamBound = 1 << 20;
