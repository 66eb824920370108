#include "cli/options.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "zovfi.h"

const char* const kNulListOption = "--files-from0";

const char* const kUsage =
    "Usage: zovfi [OPTION]... PATH...\n"
    "Tells each file's format from its contents. A PATH of '-' is standard input.\n"
    "\n"
    "  -b, --brief             leave out the path\n"
    "  -i, --mime              MIME type (with '; charset=' for text)\n"
    "      --mime-type         MIME type only\n"
    "      --mime-encoding     charset only\n"
    "      --extension         usual file-name extensions ('?\?\?' when none)\n"
    "      --id                add the numeric format ID\n"
    "      --json              one JSON object per line\n"
    "  -k, --keep-going        every answer, not just the first\n"
    "  -z, --uncompress        also tell what compressed data holds\n"
    "  -s, --special-files     read block and character devices\n"
    "  -h, --no-dereference    name symbolic links (the default)\n"
    "  -L, --dereference       follow symbolic links\n"
    "  -r, --recursive         walk directories\n"
    "  -f, --files-from FILE   read paths from FILE, one a line ('-': stdin)\n"
    "      --files-from0 FILE  the same, NUL-separated\n"
    "  -0, --print0            write a NUL after each path\n"
    "  -F, --separator SEP     put SEP after the path instead of ':'\n"
    "  -n, --no-buffer         flush after every line\n"
    "  -N, --no-pad            do not pad paths (never done; for file(1) habits)\n"
    "  -E                      stop at the first path that cannot be read\n"
    "  -e, --exclude TEST      leave out a test: text (also ascii, encoding)\n"
    "  -p, --preserve-date     restore the access time of files read\n"
    "  -j, --jobs N            identify with N threads (default: the cores)\n"
    "      --no-text           no plain-text test\n"
    "      --builtin-only      the built-in table's answers only\n"
    "      --explain, --all    tell what answered; every candidate\n"
    "      --list              every format: ID, label, name, MIME type\n"
    "      --list-records, --dump-table   the built-in records as text, as bytes\n"
    "      --records FILE      load the records of FILE (repeatable); they come first\n"
    "      --dump-records      every record in force, in the notation --records reads\n"
    "      --progress          a progress line on a terminal, also with --json\n"
    "  -v, --version           version and tables\n"
    "      --help              this help; more in zovfi(1)\n"
    "\n"
    "Exit status: 0; 1 if a path could not be read; 2 on bad usage; 3 if the\n"
    "output could not be written.\n";

uint32_t IdentifyFlags(const Options& o) {
  uint32_t flags = o.text ? FIFLAG_EXTTEXT : 0;
  if (!o.builtin_only) flags |= FIFLAG_EXTENDED;
  if (o.uncompress && !o.builtin_only) flags |= FIFLAG_UNCOMPRESS;
  return flags;
}

namespace {

// One option: its short letter (0 for none), its long name and whether it
// takes a value. Set applies it.
struct Spec {
  char short_name;
  const char* long_name;
  bool takes_value;
};

constexpr Spec kSpecs[] = {
    {'b', "brief", false},
    {'i', "mime", false},
    {0, "mime-type", false},
    {0, "mime-encoding", false},
    {0, "extension", false},
    {0, "id", false},
    {0, "json", false},
    {'k', "keep-going", false},
    {'z', "uncompress", false},
    {'s', "special-files", false},
    {'h', "no-dereference", false},
    {'L', "dereference", false},
    {'r', "recursive", false},
    {'f', "files-from", true},
    {0, "files-from0", true},
    {0, "files0-from", true},
    {0, "null", false},
    {'0', "print0", false},
    {'F', "separator", true},
    {'n', "no-buffer", false},
    {'N', "no-pad", false},
    {'E', "exit-on-error", false},
    {'e', "exclude", true},
    {'p', "preserve-date", false},
    {'j', "jobs", true},
    {0, "no-text", false},
    {0, "builtin-only", false},
    {0, "explain", false},
    {0, "all", false},
    {0, "list", false},
    {0, "list-records", false},
    {0, "dump-table", false},
    {0, "records", true},
    {0, "dump-records", false},
    {0, "progress", false},
    {'v', "version", false},
    {0, "help", false},
};

// file(1)'s test names that -e takes. Only the text tests map onto a test of
// ours; the others name tests this tool does not run apart, and are accepted
// so that scripts written for file(1) run.
constexpr std::string_view kTextTests[] = {"text", "ascii", "encoding"};
constexpr std::string_view kOtherTests[] = {"apptype", "cdf", "compress", "csv", "elf",
                                            "json", "soft", "tar", "tokens"};

bool Apply(Options& o, std::string_view name, const std::string& value, std::string& error) {
  if (name == "brief") o.brief = true;
  else if (name == "mime") o.mime = MimeOutput::TypeAndCharset;
  else if (name == "mime-type") o.mime = MimeOutput::Type;
  else if (name == "mime-encoding") o.mime = MimeOutput::Charset;
  else if (name == "extension") o.extension = true;
  else if (name == "id") o.show_id = true;
  else if (name == "json") o.format = Format::Json;
  else if (name == "keep-going") o.keep_going = true;
  else if (name == "uncompress") o.uncompress = true;
  else if (name == "special-files") o.special = true;
  else if (name == "no-dereference") o.follow_links = false;
  else if (name == "dereference") o.follow_links = true;
  else if (name == "recursive") o.recursive = true;
  else if (name == "files-from" || name == "files-from0" || name == "files0-from") {
    o.files_from = value;
    if (name != "files-from") o.files_from_null = true;
  } else if (name == "null") o.files_from_null = true;
  else if (name == "print0") o.print0 = true;
  else if (name == "separator") o.separator = value;
  else if (name == "no-buffer") o.no_buffer = true;
  else if (name == "no-pad") {
  } else if (name == "exit-on-error") o.exit_on_error = true;
  else if (name == "exclude") {
    bool known = false;
    for (std::string_view t : kTextTests)
      if (value == t) known = true, o.text = false;
    for (std::string_view t : kOtherTests)
      if (value == t) known = true;
    if (value == "compress") o.uncompress = false;
    if (!known) {
      error = "unknown test '" + value + "' for --exclude";
      return false;
    }
  } else if (name == "preserve-date") o.preserve_atime = true;
  else if (name == "jobs") {
    char* end = nullptr;
    long n = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != 0 || n < 1 || n > 1024) {
      error = "-j needs a number of threads from 1 to 1024";
      return false;
    }
    o.jobs = static_cast<unsigned>(n);
  } else if (name == "no-text") o.text = false;
  else if (name == "builtin-only") o.builtin_only = true;
  else if (name == "explain") o.mode = Mode::Explain;
  else if (name == "all") o.mode = Mode::All;
  else if (name == "list") o.mode = Mode::List;
  else if (name == "list-records") o.mode = Mode::ListRecords;
  else if (name == "dump-table") o.mode = Mode::DumpTable;
  else if (name == "records") o.records.push_back(value);
  else if (name == "dump-records") o.mode = Mode::DumpRecords;
  else if (name == "progress") o.progress = true;
  else if (name == "version") o.mode = Mode::Version;
  else if (name == "help") o.mode = Mode::Help;
  return true;
}

const Spec* FindLong(std::string_view name) {
  for (const Spec& s : kSpecs)
    if (name == s.long_name) return &s;
  return nullptr;
}

const Spec* FindShort(char c) {
  for (const Spec& s : kSpecs)
    if (s.short_name == c) return &s;
  return nullptr;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  bool only_paths = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (only_paths || a == "-" || a.empty() || a[0] != '-') {
      o.paths.push_back(a);
      continue;
    }
    if (a == "--") {
      only_paths = true;
      continue;
    }
    if (a[1] == '-') {
      const size_t eq = a.find('=');
      const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      const Spec* spec = FindLong(name);
      if (spec == nullptr) {
        error = "unknown option --" + name;
        return false;
      }
      std::string value;
      if (eq != std::string::npos) {
        if (!spec->takes_value) {
          error = "option --" + name + " takes no value";
          return false;
        }
        value = a.substr(eq + 1);
      } else if (spec->takes_value) {
        if (i + 1 >= argc) {
          error = "option --" + name + " needs a value";
          return false;
        }
        value = argv[++i];
      }
      if (!Apply(o, spec->long_name, value, error)) return false;
      continue;
    }
    // Bundled short options: "-br", "-j8", "-F|", "-f LIST".
    for (size_t k = 1; k < a.size(); ++k) {
      const Spec* spec = FindShort(a[k]);
      if (spec == nullptr) {
        error = std::string("unknown option -") + a[k];
        return false;
      }
      std::string value;
      if (spec->takes_value) {
        if (k + 1 < a.size()) {
          value = a.substr(k + 1);
        } else if (i + 1 < argc) {
          value = argv[++i];
        } else {
          error = std::string("option -") + a[k] + " needs a value";
          return false;
        }
        k = a.size();
      }
      if (!Apply(o, spec->long_name, value, error)) return false;
    }
  }
  bool needs_paths = o.mode == Mode::Identify || o.mode == Mode::Explain || o.mode == Mode::All;
  if (needs_paths && o.paths.empty() && o.files_from.empty()) {
    error = "no path given";
    return false;
  }
  return true;
}
