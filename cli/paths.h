// The paths to identify, produced one at a time in output order.
#pragma once

#include <functional>
#include <string>

#include "cli/listing.h"
#include "cli/options.h"

struct PathItem {
  std::string path;
  bool top_level = false;  // named by the user, not found by the walk
  // The walk's directory entry type (d_type); DT_UNKNOWN when not known.
  unsigned char type = 0;
  // Set when the path is already known to fail: a directory the walk could
  // not read, a list line that names no path. error is an errno value;
  // message, when set, replaces its text.
  int error = 0;
  const char* message = nullptr;
};

struct Producer {
  std::function<void(PathItem)> emit;
  // Called before the list read waits for input that has not come yet: what
  // is answered so far should reach the reader now.
  std::function<void()> waiting;
  // Lists the directories of a walk; null: each is listed when the walk
  // comes to it.
  Lister* lister = nullptr;
};

// Calls emit for every path: the arguments and the --files-from list in
// order, and with -r the contents of directories, sorted within each
// directory. Answers false if the --files-from list could not be read.
bool ProducePaths(const Options& options, const Producer& producer, std::string& error);
