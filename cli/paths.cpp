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

#include "cli/listing.h"

namespace {

// Depth-first walk of one directory tree in sorted order. With links followed,
// a directory already on the walk is not entered again. A directory that
// cannot be read (no permission, a path too long to open) is an error line.
void Walk(const std::string& root, Lister& lister, const std::function<void(PathItem)>& emit) {
  struct Level {
    std::shared_ptr<Listing> listing;
    size_t next = 0, subdir = 0;
  };
  std::set<DirectoryId> seen;
  std::vector<Level> stack;
  auto enter = [&](std::shared_ptr<Listing> listing) {
    lister.Await(*listing);
    const bool again = listing->repeats || (listing->known && !seen.insert(listing->id).second);
    if (!again && listing->error != 0) emit(PathItem{listing->dir, false, DT_DIR, listing->error});
    if (again || listing->entries.empty()) {
      lister.Drop(*listing);
      return;
    }
    stack.push_back(Level{std::move(listing)});
  };
  auto top = std::make_shared<Listing>();
  top->dir = root;
  enter(std::move(top));
  while (!stack.empty()) {
    Level& level = stack.back();
    Listing& listing = *level.listing;
    if (level.next == listing.entries.size()) {
      lister.Drop(listing);
      stack.pop_back();
      continue;
    }
    DirEntry& entry = listing.entries[level.next++];
    if (entry.directory)
      enter(lister.Subdir(listing, level.subdir++));  // invalidates level
    else
      emit(PathItem{std::move(entry.path), false, entry.type});
  }
}

void Produce(const Options& o, std::string path, const Producer& producer) {
  if (o.recursive && path != "-" && IsDirectory(path, true)) {
    InlineLister inline_lister(o.follow_links);
    Walk(path, producer.lister != nullptr ? *producer.lister : inline_lister, producer.emit);
  } else {
    producer.emit(PathItem{std::move(path), true});
  }
}

// Reads a list by the descriptor, so that it can tell when the next read
// would wait for input that has not come yet.
class ListReader {
 public:
  ListReader(int fd, const std::function<void()>& waiting) : fd_(fd), waiting_(waiting) {}

  // Appends the bytes up to the next separator to line. Answers 1 where the
  // separator ended them, 0 at the end of the list, -1 on a read error
  // (errno set).
  int Line(char separator, std::string& line) {
    for (;;) {
      if (at_ == size_ && !Fill()) return failed_ ? -1 : 0;
      const char* from = buffer_ + at_;
      const size_t left = size_ - at_;
      const void* end = std::memchr(from, separator, left);
      const size_t length = end != nullptr ? static_cast<const char*>(end) - from : left;
      line.append(from, length);
      at_ += length;
      if (end != nullptr) {
        ++at_;
        return 1;
      }
    }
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

void ProduceLine(const Options& o, std::string& line, const Producer& producer) {
  if (!o.files_from_null && !line.empty() && line.back() == '\r') line.pop_back();
  // A NUL in a newline-separated list is a NUL-separated list read without
  // its option: the line names no path, and is said to.
  if (!o.files_from_null && line.find('\0') != std::string::npos) {
    static const std::string message = std::string("embedded NUL; use ") + kNulListOption;
    producer.emit(PathItem{line, true, 0, EINVAL, message.c_str()});
  } else {
    Produce(o, std::move(line), producer);
  }
  line.clear();
}

}  // namespace

bool ProducePaths(const Options& o, const Producer& producer, std::string& error) {
  for (const std::string& p : o.paths) Produce(o, p, producer);
  if (o.files_from.empty()) return true;
  const bool from_stdin = o.files_from == "-";
  const int fd = from_stdin ? STDIN_FILENO : open(o.files_from.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = o.files_from + ": " + std::strerror(errno);
    return false;
  }
  const char separator = o.files_from_null ? '\0' : '\n';
  std::string line;
  std::unique_ptr<ListReader> reader = std::make_unique<ListReader>(fd, producer.waiting);
  int got;
  while ((got = reader->Line(separator, line)) == 1) ProduceLine(o, line, producer);
  const int read_error = got < 0 ? errno : 0;
  // A last line without its separator.
  if (!line.empty()) ProduceLine(o, line, producer);
  if (!from_stdin) close(fd);
  if (read_error != 0) {
    error = o.files_from + ": " + std::strerror(read_error);
    return false;
  }
  return true;
}
