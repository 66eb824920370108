// Identification of one path for the tool.
#pragma once

#include <string>
#include <vector>

#include "api/identify.h"
#include "cli/paths.h"

struct PathResult {
  enum Kind { Identified, Directory, Symlink, Error } kind = Error;
  std::string path;
  FormatId id = 0;
  FIMatch match;               // which record answered
  std::vector<FIMatch> all;    // every record that answered (--all)
  std::string detail;          // the error's reason, or a link's target
};

PathResult IdentifyPath(const PathItem& item, uint32_t flags, bool follow_links, bool want_all);
