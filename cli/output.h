// The lines the tool prints.
#pragma once

#include <string>

#include "cli/identify_path.h"
#include "cli/options.h"

// The line for one result, without the line end: on standard output for
// every path, errors included.
std::string FormatResult(const Options& options, const PathResult& result);
// The same line, appended to out (which a caller may reuse from line to line).
void AppendResult(const Options& options, const PathResult& result, std::string& out);
