// The paths to identify, produced one at a time in output order.
#pragma once

#include <functional>
#include <string>

#include "cli/options.h"

struct PathItem {
  std::string path;
  bool top_level;  // named by the user (followed if a link), not found by the walk
  // The walk's directory entry type (d_type); DT_UNKNOWN when not known.
  unsigned char type = 0;
};

// Calls emit for every path: the arguments and the --files-from list in
// order, and with -r the contents of directories, sorted within each
// directory. Answers false if the --files-from list could not be read.
bool ProducePaths(const Options& options, const std::function<void(PathItem)>& emit,
                  std::string& error);
