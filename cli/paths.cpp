#include "cli/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

bool IsDirectory(const std::string& path, bool follow) {
  struct stat st;
  int rc = follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
  return rc == 0 && S_ISDIR(st.st_mode);
}

struct Entry {
  std::string name;
  unsigned char type;  // d_type: DT_UNKNOWN when the file system does not say
  bool operator<(const Entry& other) const { return name < other.name; }
};

// The sorted entries of a directory; the directory is closed before the walk
// goes deeper, so the walk holds no descriptors.
std::vector<Entry> ListDirectory(const std::string& path) {
  std::vector<Entry> entries;
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return entries;
  while (dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    entries.push_back(Entry{e->d_name, e->d_type});
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Whether an entry is a directory to walk into: the directory entry's type
// where it settles the question, else a stat.
bool EntryIsDirectory(const std::string& path, unsigned char type, bool follow) {
  if (type == DT_DIR) return true;
  if (type == DT_UNKNOWN || (type == DT_LNK && follow)) return IsDirectory(path, follow);
  return false;
}

std::string Join(const std::string& dir, const std::string& name) {
  return (!dir.empty() && dir.back() == '/') ? dir + name : dir + "/" + name;
}

// Depth-first walk of one directory tree in sorted order. With links followed,
// a directory already on the walk is not entered again.
void Walk(const std::string& root, bool follow, const std::function<void(PathItem)>& emit) {
  struct Level {
    std::string dir;
    std::vector<Entry> entries;
    size_t next = 0;
  };
  std::set<std::pair<dev_t, ino_t>> seen;
  auto enter = [&](const std::string& dir, std::vector<Level>& stack) {
    struct stat st;
    if (stat(dir.c_str(), &st) == 0 && !seen.insert({st.st_dev, st.st_ino}).second) return;
    stack.push_back(Level{dir, ListDirectory(dir)});
  };
  std::vector<Level> stack;
  enter(root, stack);
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.next == top.entries.size()) {
      stack.pop_back();
      continue;
    }
    const Entry& entry = top.entries[top.next++];
    std::string path = Join(top.dir, entry.name);
    if (EntryIsDirectory(path, entry.type, follow))
      enter(path, stack);  // invalidates top
    else
      emit(PathItem{path, false, entry.type});
  }
}

void Produce(const Options& o, const std::string& path, const std::function<void(PathItem)>& emit) {
  if (o.recursive && path != "-" && IsDirectory(path, true))
    Walk(path, o.follow_links, emit);
  else
    emit(PathItem{path, true});
}

}  // namespace

bool ProducePaths(const Options& o, const std::function<void(PathItem)>& emit, std::string& error) {
  for (const std::string& p : o.paths) Produce(o, p, emit);
  if (o.files_from.empty()) return true;
  FILE* in = o.files_from == "-" ? stdin : std::fopen(o.files_from.c_str(), "rb");
  if (in == nullptr) {
    error = o.files_from + ": " + std::strerror(errno);
    return false;
  }
  const int separator = o.null_separated ? '\0' : '\n';
  std::string line;
  for (int c; (c = std::getc(in)) != EOF;) {
    if (c != separator) {
      line += static_cast<char>(c);
      continue;
    }
    if (!o.null_separated && !line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) Produce(o, line, emit);
    line.clear();
  }
  if (!line.empty()) Produce(o, line, emit);
  if (in != stdin) std::fclose(in);
  return true;
}
