#include "cli/identify_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void AddCandidate(void* user, const FIMatch& match) {
  static_cast<std::vector<FIMatch>*>(user)->push_back(match);
}

void Run(IOHandle* handle, uint32_t flags, bool want_all, PathResult& r) {
  FIIdOptions options;
  options.match = &r.match;
  if (want_all) {
    options.candidate = AddCandidate;
    options.user = &r.all;
  }
  FIIdentify(handle, flags, &r.id, options);
  r.kind = PathResult::Identified;
}

bool ReadAll(FILE* in, std::string& data) {
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) data.append(buf, n);
  return !std::ferror(in);
}

void Open(const PathItem& item, uint32_t flags, bool want_all, PathResult& r) {
  IOHandle* handle = nullptr;
  if (IOOpen(&handle, IOSPEC_PATH, item.path.c_str(), 1) != 0) {
    struct stat st;
    if (access(item.path.c_str(), R_OK) != 0)
      r.detail = std::strerror(errno);
    else if (stat(item.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      r.detail = "not a regular file";
    else
      r.detail = "cannot be opened";
    return;
  }
  Run(handle, flags, want_all, r);
  handle->close(handle);
}

}  // namespace

PathResult IdentifyPath(const PathItem& item, uint32_t flags, bool follow_links, bool want_all) {
  PathResult r;
  r.path = item.path;
  if (item.path == "-" && item.top_level) {
    std::string data;
    if (!ReadAll(stdin, data) || data.size() > 0xFFFFFFFFu) {
      r.detail = "cannot read standard input";
      return r;
    }
    IOMemorySpec spec{data.data(), static_cast<uint32_t>(data.size()), "-"};
    IOHandle* handle = nullptr;
    if (IOOpen(&handle, IOSPEC_MEMORY, &spec, 1) != 0) {
      r.detail = "cannot read standard input";
      return r;
    }
    Run(handle, flags, want_all, r);
    handle->close(handle);
    return r;
  }
  // A regular file by its directory entry is opened straight away: the open
  // looks at the file itself and refuses anything else.
  if (item.type == DT_REG) {
    Open(item, flags, want_all, r);
    return r;
  }
  struct stat st;
  bool follow = item.top_level || follow_links;
  if ((follow ? stat(item.path.c_str(), &st) : lstat(item.path.c_str(), &st)) != 0) {
    r.detail = std::strerror(errno);
    return r;
  }
  if (S_ISDIR(st.st_mode)) {
    r.kind = PathResult::Directory;
    return r;
  }
  if (S_ISLNK(st.st_mode)) {
    char target[4096];
    ssize_t n = readlink(item.path.c_str(), target, sizeof target - 1);
    r.kind = PathResult::Symlink;
    r.detail.assign(target, n > 0 ? static_cast<size_t>(n) : 0);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.detail = "not a regular file";
    return r;
  }
  Open(item, flags, want_all, r);
  return r;
}
