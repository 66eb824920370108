#include "cli/identify_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "cli/escape.h"
#include "zovut.h"

namespace {

constexpr uint32_t kCharsetSample = 4096;
constexpr size_t kUtf8Longest = 4;

bool IsText(const zovfi_result& r) {
  return r.id == FIID_TEXT || (r.mime != nullptr && std::strncmp(r.mime, "text/", 5) == 0);
}

// The charset of a text from its first bytes, as cheaply as it can be told:
// ASCII, UTF-8, else 8-bit text of an unknown charset.
std::string GuessCharset(IOHandle* handle) {
  unsigned char bytes[kCharsetSample];
  uint32_t size = 0, got = 0;
  if (handle->seek(handle, IOSEEK_SET, 0) != 0) return "";
  while (size < sizeof bytes && handle->read(handle, bytes + size, sizeof bytes - size, &got) == 0 &&
         got > 0)
    size += got;
  handle->seek(handle, IOSEEK_SET, 0);
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  bool ascii = true, utf8 = true;
  for (size_t i = 0; i < size && utf8;) {
    if (bytes[i] >= 0x80) ascii = false;
    const size_t n = Utf8Length(text, i);
    // A sequence cut by the sample's end still counts as UTF-8.
    if (n == 0 && size - i >= kUtf8Longest) utf8 = false;
    i += n == 0 ? 1 : n;
  }
  return ascii ? "us-ascii" : utf8 ? "utf-8" : "unknown-8bit";
}

void Run(IOHandle* handle, const Options& o, PathResult& r) {
  const uint32_t flags = IdentifyFlags(o);
  if (o.keep_going || o.mode == Mode::All) {
    zovfi_identify_candidates(
        handle, flags,
        [](void* user, const zovfi_result* answer, int is_final) {
          PathResult& pr = *static_cast<PathResult*>(user);
          if (is_final) pr.result = *answer;
          else pr.candidates.push_back(*answer);
        },
        &r);
  } else {
    zovfi_identify_handle(handle, flags, &r.result);
  }
  r.kind = PathResult::Identified;
  if (r.result.encoding == nullptr && o.mime != MimeOutput::None && o.mime != MimeOutput::Type &&
      IsText(r.result))
    r.charset = GuessCharset(handle);
}

// No bytes are "empty" with the extended answers. Where the library answers
// so, its answer stands, and the MIME type of plain output is file(1)'s: an
// empty file is an inode's kind, an empty stream its data's. Where it gives
// no answer of its own for them (a catalogue without the entry), the tool
// names them.
constexpr const char* kEmptyFileMime = "inode/x-empty";
constexpr const char* kEmptyStreamMime = "application/x-empty";
constexpr const char* kEmptyLabel = "empty";

void NameEmpty(const Options& o, const char* mime, PathResult& r) {
  if (o.builtin_only || r.kind != PathResult::Identified) return;
  if (r.result.label != nullptr && std::strcmp(r.result.label, kEmptyLabel) == 0) {
    r.plain_mime = mime;
  } else if (r.result.id == FIID_UNKNOWN || r.result.id == FIID_TEXT) {
    r.kind = PathResult::Special;
    r.name = "empty";
    r.mime = mime;
  }
}

void Fail(PathResult& r, int error, const char* message = nullptr) {
  r.kind = PathResult::Error;
  r.error = error;
  r.detail = message != nullptr ? message : std::strerror(error);
}

// Identifies bytes held in memory under the path's name; no bytes are named
// as empty, with empty_mime as the plain MIME type.
void RunOnBytes(const void* data, size_t size, const Options& o, PathResult& r, const char* empty_mime) {
  IOMemorySpec spec{data, static_cast<uint32_t>(size), r.path.c_str()};
  IOHandle* handle = nullptr;
  if (IOOpen(&handle, IOSPEC_MEMORY, &spec, 1) != 0) {
    Fail(r, ENOMEM);
    return;
  }
  Run(handle, o, r);
  handle->close(handle);
  if (size == 0) NameEmpty(o, empty_mime, r);
}

// Reads up to kStreamBound bytes of a descriptor and identifies them.
void IdentifyStream(int fd, const Options& o, PathResult& r, bool whole_is_size) {
  std::string data;
  data.resize(kStreamBound);
  size_t size = 0;
  while (size < kStreamBound) {
    ssize_t n = read(fd, data.data() + size, kStreamBound - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;  // a device with nothing to give now
    if (n < 0) {
      Fail(r, errno);
      return;
    }
    if (n == 0) {
      if (whole_is_size) r.size = static_cast<int64_t>(size);
      break;
    }
    size += static_cast<size_t>(n);
  }
  RunOnBytes(data.data(), size, o, r, kEmptyStreamMime);
}

void IdentifyDevice(const Options& o, PathResult& r) {
  int fd = open(r.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    Fail(r, errno);
    return;
  }
  IdentifyStream(fd, o, r, false);
  close(fd);
}

// Why a path the host layer refused could not be opened.
int OpenError(const char* path) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  close(fd);
  return EIO;
}

// An empty file is answered from its size alone, without an open (as file(1)
// does): its answer is that of no bytes under its name.
void IdentifyEmpty(const Options& o, PathResult& r) {
  r.size = 0;
  RunOnBytes("", 0, o, r, kEmptyFileMime);
}

void IdentifyRegular(const Options& o, const struct stat& st, PathResult& r) {
  if (st.st_size == 0) {
    IdentifyEmpty(o, r);
    return;
  }
  // The path was looked at: the handle checks only the descriptor it opens.
  IOHandle* handle = UTOpenLookedPath(r.path.c_str(), &st);
  if (handle == nullptr) {
    Fail(r, OpenError(r.path.c_str()));
    return;
  }
  r.size = st.st_size;
  Run(handle, o, r);
  handle->close(handle);
  if (o.preserve_atime) {
    const timespec times[2] = {st.st_atim, {0, UTIME_OMIT}};
    utimensat(AT_FDCWD, r.path.c_str(), times, 0);
  }
  if (st.st_size == 0) NameEmpty(o, kEmptyFileMime, r);
}

void Name(PathResult& r, const char* name, const char* mime) {
  r.kind = PathResult::Special;
  r.name = name;
  r.mime = mime;
}

void NameDevice(PathResult& r, const char* kind, const char* mime, dev_t device) {
  Name(r, kind, mime);
  r.name += " (" + std::to_string(major(device)) + "/" + std::to_string(minor(device)) + ")";
}

void NameLink(PathResult& r) {
  std::string target(4096, '\0');
  ssize_t n = readlink(r.path.c_str(), target.data(), target.size());
  target.resize(n > 0 ? static_cast<size_t>(n) : 0);
  struct stat st;
  const bool broken = stat(r.path.c_str(), &st) != 0;
  Name(r, broken ? "broken symbolic link to " : "symbolic link to ", "inode/symlink");
  r.name += target;
}

}  // namespace

void IdentifyDeferred(PathResult& r, const Deferral& deferral, const Options& o) {
  PathResult again;
  again.path = std::move(r.path);
  IdentifyRegular(o, deferral.looked, again);
  r = std::move(again);
}

PathResult IdentifyPath(PathItem item, const Options& o, Deferral* deferral) {
  PathResult r;
  r.path = std::move(item.path);
  if (item.error != 0) {
    Fail(r, item.error, item.message);
    return r;
  }
  if (r.path == "-" && item.top_level) {
    IdentifyStream(STDIN_FILENO, o, r, true);
    return r;
  }
  struct stat st;
  if ((o.follow_links ? stat(r.path.c_str(), &st) : lstat(r.path.c_str(), &st)) != 0) {
    Fail(r, errno);
    return r;
  }
  switch (st.st_mode & S_IFMT) {
    case S_IFREG:
      if (deferral != nullptr) {
        UTSetModuleDeferral(1);
        IdentifyRegular(o, st, r);
        UTSetModuleDeferral(0);
        deferral->deferred = UTTakeModuleDeferral() != 0;
        deferral->looked = st;
      } else {
        IdentifyRegular(o, st, r);
      }
      break;
    case S_IFDIR:
      Name(r, "directory", "inode/directory");
      break;
    case S_IFLNK:
      NameLink(r);
      break;
    case S_IFIFO:
      Name(r, "fifo (named pipe)", "inode/fifo");
      break;
    case S_IFSOCK:
      Name(r, "socket", "inode/socket");
      break;
    case S_IFCHR:
      if (o.special) IdentifyDevice(o, r);
      else NameDevice(r, "character special", "inode/chardevice", st.st_rdev);
      break;
    case S_IFBLK:
      if (o.special) IdentifyDevice(o, r);
      else NameDevice(r, "block special", "inode/blockdevice", st.st_rdev);
      break;
    default:
      Name(r, "unknown file type", "application/octet-stream");
      break;
  }
  return r;
}
