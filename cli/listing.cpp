#include "cli/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// An entry as read: its path, made once, and its type. The paths of a
// directory share their first part, so that they sort as the names do.
struct Name {
  std::string path;
  unsigned char type;
  bool operator<(const Name& other) const { return path < other.path; }
};

// Directory records read at once: as many as readdir reads, into a block
// on the stack rather than one allocated for each directory.
constexpr size_t kDirectoryBlockBytes = 32768;

// The directory's path as the entries' paths begin: with one separator.
std::string Prefix(const std::string& dir) { return (!dir.empty() && dir.back() == '/') ? dir : dir + "/"; }

// The sorted entries in a directory, by path; the directory is closed before
// the walk goes on, so that listings hold no descriptors. Answers 0 or the
// errno of a directory that could not be read.
int ReadNames(const std::string& path, std::vector<Name>& names) {
  const std::string prefix = Prefix(path);
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  alignas(dirent64) char block[kDirectoryBlockBytes];
  int error = 0;
  for (;;) {
    const ssize_t got = getdents64(fd, block, sizeof block);
    if (got <= 0) {
      error = got < 0 ? errno : 0;
      break;
    }
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const dirent64*>(block + at);
      if (e->d_reclen == 0) break;  // never from the kernel; ends the block rather than loop
      at += e->d_reclen;
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      const size_t length = std::strlen(e->d_name);
      Name& n = names.emplace_back(Name{std::string(), e->d_type});
      n.path.reserve(prefix.size() + length);
      n.path.append(prefix).append(e->d_name, length);
    }
  }
  close(fd);
  std::sort(names.begin(), names.end());
  return error;
}

// Whether an entry is a directory to walk into: the directory entry's type
// where it settles the question, else a stat.
bool EntryIsDirectory(const std::string& path, unsigned char type, bool follow) {
  if (type == DT_DIR) return true;
  if (type == DT_UNKNOWN || (type == DT_LNK && follow)) return IsDirectory(path, follow);
  return false;
}

}  // namespace

bool IsDirectory(const std::string& path, bool follow) {
  struct stat st;
  int rc = follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
  return rc == 0 && S_ISDIR(st.st_mode);
}

void ListDirectory(Listing& l, bool follow) {
  struct stat st;
  if (stat(l.dir.c_str(), &st) == 0) {
    l.known = true;
    l.id = {st.st_dev, st.st_ino};
    // A directory that is one above it is on the walk already: the walk
    // skips it, and a loop of links ends here.
    if (std::find(l.above.begin(), l.above.end(), l.id) != l.above.end()) {
      l.repeats = true;
      return;
    }
  }
  std::vector<Name> names;
  l.error = ReadNames(l.dir, names);
  l.entries.reserve(names.size());
  for (Name& n : names) {
    const bool directory = EntryIsDirectory(n.path, n.type, follow);
    l.entries.push_back(DirEntry{std::move(n.path), n.type, directory});
  }
  for (uint32_t index = 0; index < l.entries.size(); ++index)
    if (l.entries[index].directory) l.subdir_entries.push_back(index);
  l.subdirs.resize(l.subdir_entries.size());
}

std::shared_ptr<Listing> MakeSubdir(const Listing& l, size_t k) {
  auto sub = std::make_shared<Listing>();
  sub->dir = l.entries[l.subdir_entries[k]].path;
  sub->order = l.order;
  sub->order.push_back(static_cast<uint32_t>(k));
  sub->above = l.above;
  if (l.known) sub->above.push_back(l.id);
  return sub;
}

void InlineLister::Await(Listing& l) {
  if (l.state.load(std::memory_order_relaxed) == Listing::Listed) return;
  ListDirectory(l, follow_);
  l.state.store(Listing::Listed, std::memory_order_relaxed);
}
