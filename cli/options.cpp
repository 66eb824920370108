#include "cli/options.h"

#include <cstdlib>
#include <cstring>

const char* const kUsage =
    "Usage: zovfi [OPTIONS] PATH...\n"
    "Tells each file's format from its contents.\n"
    "\n"
    "  --id               add the numeric format ID\n"
    "  --mime             print the MIME type instead of the name\n"
    "  -b, --brief        leave out the path\n"
    "  --extension        print the usual file-name extensions of the format\n"
    "  --json             one JSON object per line\n"
    "  -r, --recursive    walk directories\n"
    "  -L, --dereference  follow symbolic links while walking\n"
    "  -j N               identify with N threads (default: the number of cores)\n"
    "  --files-from FILE  read paths from FILE, one per line ('-': standard input)\n"
    "  -0, --null         paths in --files-from are NUL-separated\n"
    "  --no-text          do not run the plain-text test\n"
    "  --list             list every format ID with its name and MIME type\n"
    "  --explain PATH     tell which table record (and check) answered\n"
    "  --all PATH         list every record that would answer, in table order\n"
    "  --dump-table       write the raw signature table to standard output\n"
    "  --list-records     list the signature records, one per line\n"
    "  --version          print the version\n"
    "  --help             print this help\n"
    "\n"
    "A PATH of '-' identifies standard input. Exit status: 0, 1 if a path could\n"
    "not be read, 2 on bad usage.\n";

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  bool only_paths = false;
  auto need_value = [&](int& i, const char* name, std::string& value) {
    if (i + 1 >= argc) {
      error = std::string("option ") + name + " needs a value";
      return false;
    }
    value = argv[++i];
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (only_paths || a == "-" || a.empty() || a[0] != '-') {
      o.paths.push_back(a);
      continue;
    }
    std::string value;
    if (a == "--") only_paths = true;
    else if (a == "--id") o.show_id = true;
    else if (a == "--mime") o.mime = true;
    else if (a == "-b" || a == "--brief") o.brief = true;
    else if (a == "--extension") o.extension = true;
    else if (a == "--json") o.format = Format::Json;
    else if (a == "-r" || a == "--recursive") o.recursive = true;
    else if (a == "-L" || a == "--dereference") o.follow_links = true;
    else if (a == "--no-text") o.text = false;
    else if (a == "-0" || a == "--null") o.null_separated = true;
    else if (a == "--list") o.mode = Mode::List;
    else if (a == "--dump-table") o.mode = Mode::DumpTable;
    else if (a == "--list-records") o.mode = Mode::ListRecords;
    else if (a == "--version") o.mode = Mode::Version;
    else if (a == "-h" || a == "--help") o.mode = Mode::Help;
    else if (a == "--explain") o.mode = Mode::Explain;
    else if (a == "--all") o.mode = Mode::All;
    else if (a == "--files-from") {
      if (!need_value(i, "--files-from", o.files_from)) return false;
    } else if (a == "-j" || a.rfind("-j", 0) == 0 || a.rfind("--jobs=", 0) == 0) {
      if (a == "-j") {
        if (!need_value(i, "-j", value)) return false;
      } else {
        value = a.substr(a[1] == 'j' ? 2 : 7);
      }
      char* end = nullptr;
      long n = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != 0 || n < 1 || n > 1024) {
        error = "-j needs a number of threads from 1 to 1024";
        return false;
      }
      o.jobs = static_cast<unsigned>(n);
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  bool needs_paths = o.mode == Mode::Identify || o.mode == Mode::Explain || o.mode == Mode::All;
  if (needs_paths && o.paths.empty() && o.files_from.empty()) {
    error = "no path given";
    return false;
  }
  return true;
}
