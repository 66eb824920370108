#include "cli/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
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
// goes deeper, so the walk holds no descriptors. Answers 0 or the errno of a
// directory that could not be read.
int ListDirectory(const std::string& path, std::vector<Entry>& entries) {
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return errno;
  int error = 0;
  for (;;) {
    errno = 0;
    dirent* e = readdir(dir);
    if (e == nullptr) {
      error = errno;
      break;
    }
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    entries.push_back(Entry{e->d_name, e->d_type});
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end());
  return error;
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
// a directory already on the walk is not entered again. A directory that
// cannot be read (no permission, a path too long to open) is an error line.
void Walk(const std::string& root, bool follow, const std::function<void(PathItem)>& emit) {
  struct Level {
    std::string dir;
    std::vector<Entry> entries;
    size_t next = 0;
  };
  std::set<std::pair<dev_t, ino_t>> seen;
  std::vector<Level> stack;
  auto enter = [&](const std::string& dir) {
    struct stat st;
    if (stat(dir.c_str(), &st) == 0 && !seen.insert({st.st_dev, st.st_ino}).second) return;
    Level level{dir, {}};
    if (int error = ListDirectory(dir, level.entries)) {
      emit(PathItem{dir, false, DT_DIR, error});
      if (level.entries.empty()) return;
    }
    stack.push_back(std::move(level));
  };
  enter(root);
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.next == top.entries.size()) {
      stack.pop_back();
      continue;
    }
    const Entry& entry = top.entries[top.next++];
    std::string path = Join(top.dir, entry.name);
    if (EntryIsDirectory(path, entry.type, follow))
      enter(path);  // invalidates top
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

// Reads a list by the descriptor, so that it can tell when the next read
// would wait for input that has not come yet.
class ListReader {
 public:
  ListReader(int fd, const std::function<void()>& waiting) : fd_(fd), waiting_(waiting) {}

  // The next byte, or -1 at the end; -2 on a read error (errno set).
  int Next() {
    if (at_ == size_) {
      if (!Fill()) return size_ == 0 && failed_ ? -2 : -1;
    }
    return static_cast<unsigned char>(buffer_[at_++]);
  }

 private:
  bool Fill() {
    at_ = size_ = 0;
    pollfd p{fd_, POLLIN, 0};
    if (waiting_ && poll(&p, 1, 0) == 0) waiting_();
    for (;;) {
      ssize_t n = read(fd_, buffer_, sizeof buffer_);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) {
        poll(&p, 1, -1);
        continue;
      }
      if (n < 0) failed_ = true;
      if (n <= 0) return false;
      size_ = static_cast<size_t>(n);
      return true;
    }
  }

  static constexpr size_t kBufferBytes = 65536;
  int fd_;
  const std::function<void()>& waiting_;
  char buffer_[kBufferBytes];
  size_t at_ = 0, size_ = 0;
  bool failed_ = false;
};

void ProduceLine(const Options& o, std::string& line, const std::function<void(PathItem)>& emit) {
  if (!o.files_from_null && !line.empty() && line.back() == '\r') line.pop_back();
  // A NUL in a newline-separated list is a NUL-separated list read without
  // its option: the line names no path, and is said to.
  if (!o.files_from_null && line.find('\0') != std::string::npos) {
    static const std::string message = std::string("embedded NUL; use ") + kNulListOption;
    emit(PathItem{line, true, 0, EINVAL, message.c_str()});
  } else {
    Produce(o, line, emit);
  }
  line.clear();
}

}  // namespace

bool ProducePaths(const Options& o, const Producer& producer, std::string& error) {
  for (const std::string& p : o.paths) Produce(o, p, producer.emit);
  if (o.files_from.empty()) return true;
  const bool from_stdin = o.files_from == "-";
  const int fd = from_stdin ? STDIN_FILENO : open(o.files_from.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = o.files_from + ": " + std::strerror(errno);
    return false;
  }
  const char separator = o.files_from_null ? '\0' : '\n';
  std::string line;
  bool any = false;
  std::unique_ptr<ListReader> reader = std::make_unique<ListReader>(fd, producer.waiting);
  int c;
  while ((c = reader->Next()) >= 0) {
    any = true;
    if (c != separator) {
      line += static_cast<char>(c);
      continue;
    }
    ProduceLine(o, line, producer.emit);
    any = false;
  }
  const int read_error = c == -2 ? errno : 0;
  if (any) ProduceLine(o, line, producer.emit);
  if (!from_stdin) close(fd);
  if (read_error != 0) {
    error = o.files_from + ": " + std::strerror(read_error);
    return false;
  }
  return true;
}
