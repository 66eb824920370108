// The lines the tool prints.
#pragma once

#include <string>

#include "cli/identify_path.h"
#include "cli/options.h"

// The line for one result (without the newline), for standard output.
std::string FormatResult(const Options& options, const PathResult& result);
// The message for standard error when the path could not be read, else "".
std::string FormatError(const PathResult& result);
