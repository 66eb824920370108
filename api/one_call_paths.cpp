// One-call identification of a path, a memory block or an open descriptor,
// with errno-style errors. Paths are looked at (stat) before anything is
// opened, so that a device or FIFO is opened only when the caller asks for
// special files; those, and descriptors that are not regular files, are read
// once up to a bound and identified from memory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "zovfi.h"

namespace {

// Bytes read from a device, FIFO or pipe: as many as a file of that size
// would have looked at, and a bound on the memory one call takes.
constexpr size_t kSpecialReadBytes = size_t{1} << 20;
// Positions are 32 bits wide: a block longer than this is identified from its
// first bytes, as a file over 4 GiB is.
constexpr size_t kMaxBlockBytes = 0xFFFFFFFFu;

int Fail(int code, zovfi_result* out) {
  if (out != nullptr) zovfi_describe(0, out);
  errno = code;
  return -code;
}

bool IsSpecial(mode_t mode) {
  return S_ISFIFO(mode) || S_ISCHR(mode) || S_ISBLK(mode) || S_ISSOCK(mode);
}

// The error for a file that is not regular, or 0 when it may be read.
int RefusalFor(mode_t mode, unsigned flags) {
  if (S_ISDIR(mode)) return EISDIR;
  if (S_ISREG(mode)) return 0;
  if (IsSpecial(mode) && (flags & FIFLAG_SPECIAL)) return 0;
  return EINVAL;
}

int IdentifyOpened(IOHandle* handle, unsigned flags, zovfi_result* out) {
  const int status = zovfi_identify_handle(handle, flags & ~FIFLAG_SPECIAL, out);
  handle->close(handle);
  return status;
}

int IdentifyBlock(const void* data, size_t size, const char* name, unsigned flags,
                  zovfi_result* out) {
  static constexpr unsigned char kNothing[1] = {0};
  IOMemorySpec spec{size > 0 ? data : kNothing,
                    static_cast<uint32_t>(size < kMaxBlockBytes ? size : kMaxBlockBytes), name};
  IOHandle* handle = nullptr;
  if (IOOpen(&handle, IOSPEC_MEMORY, &spec, 1) != 0) return Fail(ENOMEM, out);
  return IdentifyOpened(handle, flags, out);
}

// Reads up to kSpecialReadBytes from fd, from where it stands, and identifies
// them. Blocks as a read of the descriptor blocks.
int IdentifyStream(int fd, const char* name, unsigned flags, zovfi_result* out) {
  std::vector<unsigned char> data;
  try {
    data.resize(kSpecialReadBytes);
  } catch (const std::bad_alloc&) {
    return Fail(ENOMEM, out);
  }
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t got = read(fd, data.data() + done, data.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      if (done > 0) break;  // identify what arrived
      return Fail(errno, out);
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return IdentifyBlock(data.data(), done, name, flags, out);
}

// Opens a special file the caller asked to read: without waiting for a
// writer or a carrier, then in blocking mode, so that reads wait for data.
int IdentifySpecialPath(const char* path, unsigned flags, zovfi_result* out) {
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Fail(errno, out);
  struct stat info;
  int refused = fstat(fd, &info) != 0 ? errno : RefusalFor(info.st_mode, flags);
  if (refused == 0) {
    const int mode = fcntl(fd, F_GETFL);
    if (mode >= 0) fcntl(fd, F_SETFL, mode & ~O_NONBLOCK);
  }
  const int status = refused != 0 ? Fail(refused, out) : IdentifyStream(fd, path, flags, out);
  const int saved = errno;
  close(fd);
  errno = saved;
  return status;
}

// Opens the file an open descriptor reads, through its name under /proc, so
// that the file handle's caching serves it; the descriptor's own position is
// left as it is. Named by its path where that path still leads to the same
// file, so that the answer is the path's.
int IdentifyRegularDescriptor(int fd, const struct stat& info, unsigned flags, zovfi_result* out) {
  char proc_path[64];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t length = readlink(proc_path, target, sizeof target - 1);
  const char* open_path = proc_path;
  if (length > 0 && target[0] == '/') {
    target[length] = 0;
    struct stat named;
    if (stat(target, &named) == 0 && named.st_dev == info.st_dev && named.st_ino == info.st_ino)
      open_path = target;
  }
  errno = 0;
  IOHandle* handle = nullptr;
  if (IOOpen(&handle, IOSPEC_PATH, open_path, 1) != 0) return Fail(errno != 0 ? errno : EIO, out);
  return IdentifyOpened(handle, flags, out);
}

}  // namespace

extern "C" int zovfi_identify_path(const char* path, unsigned flags, zovfi_result* out) {
  if (path == nullptr || out == nullptr) return Fail(EINVAL, out);
  if (*path == 0) return Fail(ENOENT, out);
  struct stat info;
  if (stat(path, &info) != 0) return Fail(errno, out);
  if (const int refused = RefusalFor(info.st_mode, flags)) return Fail(refused, out);
  if (!S_ISREG(info.st_mode)) return IdentifySpecialPath(path, flags, out);
  // An empty file is answered from its size alone, without an open: its
  // answer is that of no bytes under its name.
  if (info.st_size == 0) return IdentifyBlock(nullptr, 0, path, flags, out);
  // Looked at once: the handle only checks what it opened.
  IOHandle* handle = UTOpenLookedPath(path, &info);
  if (handle == nullptr) {
    // The open says why through errno; when it does not, the file changed
    // kind since it was looked at, or could not be held.
    int code = errno;
    if (code == 0) {
      const bool changed = stat(path, &info) == 0 && !S_ISREG(info.st_mode);
      code = !changed ? EIO : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    }
    return Fail(code, out);
  }
  return IdentifyOpened(handle, flags, out);
}

extern "C" int zovfi_identify_buffer(const void* data, size_t size, const char* name_or_null,
                                     unsigned flags, zovfi_result* out) {
  if (out == nullptr || (data == nullptr && size > 0)) return Fail(EINVAL, out);
  return IdentifyBlock(data, size, name_or_null, flags, out);
}

extern "C" int zovfi_identify_fd(int fd, unsigned flags, zovfi_result* out) {
  if (out == nullptr) return Fail(EINVAL, out);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) return Fail(fd < 0 ? EBADF : errno, out);
  if (const int refused = RefusalFor(info.st_mode, flags)) return Fail(refused, out);
  if (S_ISREG(info.st_mode)) return IdentifyRegularDescriptor(fd, info, flags, out);
  return IdentifyStream(fd, nullptr, flags, out);
}

extern "C" const char* zovfi_strerror(int code) {
  const int e = code < 0 ? -code : code;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
  if (const char* text = strerrordesc_np(e)) return text;
  return "Unknown error";
#else
  switch (e) {
    case 0: return "Success";
    case ENOENT: return "No such file or directory";
    case EACCES: return "Permission denied";
    case EISDIR: return "Is a directory";
    case EINVAL: return "Invalid argument";
    case EBADF: return "Bad file descriptor";
    case ENOMEM: return "Cannot allocate memory";
    case EIO: return "Input/output error";
    default: return "Unknown error";
  }
#endif
}
