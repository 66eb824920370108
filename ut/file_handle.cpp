// Handles over regular files. Identification re-reads the start of a file
// hundreds of times and its end several times, so its start and its end are
// each read from the kernel once, when first needed, and then served from
// memory: its first 8 KB in one read, as the checks that scan a file's start
// look at 4 KB of it and then one byte or more past them, and its last 4 KB.
// A file of up to 12 KB, the two together, is read whole in that first read.
// Reads between those go through one more block of 8 KB that moves with
// them, so that reading on through the middle of a file costs one kernel read
// per 8 KB, not one per read, and a check that looks at two places a few KB
// apart (a header at 12784 and at 15512, read a reader's window at a time)
// costs one.
//
// Each thread keeps the memory of one closed handle for its next open: a
// tool opens and closes one file after another, and the handle's blocks are
// too large for the allocator's per-thread caches.
//
// The file's size is taken when it is opened and clamped to 32 bits, the
// width of positions: bytes past 4 GiB - 1 are out of reach, and a file that
// grows later shows only its old length. A file that shrinks delivers less.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "ut/compound.h"
#include "ut/own_handles.h"

namespace {

constexpr uint32_t kMaxRead = 4096;
constexpr uint32_t kBlockBytes = 4096;
constexpr uint32_t kHeadBytes = 2 * kBlockBytes;
constexpr uint32_t kTailBytes = kBlockBytes;
constexpr uint32_t kWholeBytes = kHeadBytes + kTailBytes;
constexpr uint32_t kPassingBytes = 2 * kBlockBytes;
constexpr uint64_t kMaxPosition = 0xFFFFFFFFu;

// One cached range of the file, loaded on first use.
struct CacheBlock {
  uint32_t start;   // file offset of the first byte
  uint32_t length;  // bytes of the file the block covers
  uint32_t loaded;  // bytes actually read (fewer when the file shrank)
  bool ready;
};

struct FileHandle {
  UTHandle head;  // first: the IOHandle* is the FileHandle*
  int fd;
  uint32_t size;
  uint32_t position;
  uint32_t kernel_reads;
  int read_error;  // errno of the last kernel read that failed
  UTName name;
  CacheBlock blocks[2];  // the start and the end, disjoint
  uint8_t first_bytes[kWholeBytes];
  uint8_t last_bytes[kTailBytes];
  CacheBlock passing;    // between the blocks above; moves, so never shown in place
  uint8_t passing_bytes[kPassingBytes];
};

int32_t FileRead(IOHandle* handle, void* buffer, uint32_t size, uint32_t* count);

FileHandle* Own(IOHandle* handle) {
  return (handle != nullptr && handle->read == FileRead) ? reinterpret_cast<FileHandle*>(handle)
                                                         : nullptr;
}

// The memory of the last handle this thread closed, for its next open, kept
// under a thread-specific key that frees it when the thread ends. (A
// thread-local object with a destructor would register that destructor at
// the thread's first open, under the dynamic loader's lock: a thread's first
// open would then wait for whatever library another thread is loading.)
void FreeSpare(void* handle) { delete static_cast<FileHandle*>(handle); }

struct SpareKey {
  pthread_key_t key{};
  bool made = pthread_key_create(&key, FreeSpare) == 0;
};

const SpareKey& Spare() {
  static const SpareKey spare;
  return spare;
}

FileHandle* NewHandle() {
  const SpareKey& spare = Spare();
  if (spare.made) {
    if (auto* f = static_cast<FileHandle*>(pthread_getspecific(spare.key))) {
      pthread_setspecific(spare.key, nullptr);
      return f;
    }
  }
  return new (std::nothrow) FileHandle;
}

void DeleteHandle(FileHandle* f) {
  const SpareKey& spare = Spare();
  if (spare.made && pthread_getspecific(spare.key) == nullptr && pthread_setspecific(spare.key, f) == 0) return;
  delete f;
}

// Reads up to length bytes at offset, retrying interrupted and short reads;
// -1 when the kernel failed before delivering anything.
int64_t ReadAt(FileHandle* f, uint8_t* out, uint32_t length, uint32_t offset) {
  uint32_t done = 0;
  while (done < length) {
    ++f->kernel_reads;
    ssize_t got = pread(f->fd, out + done, length - done, static_cast<off_t>(offset) + done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) f->read_error = errno;
    if (got < 0) return done > 0 ? done : -1;
    if (got == 0) break;
    done += static_cast<uint32_t>(got);
  }
  return done;
}

// The cached block that holds position, or -1.
int BlockAt(const FileHandle* f, uint32_t position) {
  for (int b = 0; b < 2; ++b) {
    const CacheBlock& block = f->blocks[b];
    if (position >= block.start && position - block.start < block.length) return b;
  }
  return -1;
}

// The bytes of cached block b, read from the kernel on first use; null when
// that read failed.
const uint8_t* BlockBytes(FileHandle* f, int b) {
  CacheBlock& block = f->blocks[b];
  uint8_t* bytes = b == 0 ? f->first_bytes : f->last_bytes;
  if (!block.ready) {
    int64_t got = ReadAt(f, bytes, block.length, block.start);
    if (got < 0) return nullptr;
    block.loaded = static_cast<uint32_t>(got);
    block.ready = true;
  }
  return bytes;
}

// Copies up to want bytes at position from a block whose bytes are loaded
// (null: its read failed, -1); 0 past what it holds.
int64_t CopyFrom(const CacheBlock& block, const uint8_t* bytes, uint32_t position, uint8_t* out,
                 uint32_t want) {
  if (bytes == nullptr) return -1;
  const uint32_t at = position - block.start;
  if (at >= block.loaded) return 0;
  const uint32_t n = std::min(want, block.loaded - at);
  std::memcpy(out, bytes + at, n);
  return n;
}

int32_t FileRead(IOHandle* handle, void* buffer, uint32_t size, uint32_t* count) {
  FileHandle* f = Own(handle);
  if (f == nullptr || count == nullptr) return -1;
  *count = 0;
  if (size > kMaxRead || (size > 0 && buffer == nullptr)) return -1;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < size && f->position < f->size) {
    uint32_t want = std::min(size - done, f->size - f->position);
    int64_t got;
    if (int b = BlockAt(f, f->position); b >= 0) {
      got = CopyFrom(f->blocks[b], BlockBytes(f, b), f->position, out + done, want);
    } else {
      // Between the cached blocks: through the passing block, up to the tail.
      CacheBlock& pass = f->passing;
      if (!pass.ready || f->position < pass.start || f->position - pass.start >= pass.loaded) {
        const uint32_t until = f->blocks[1].length > 0 ? f->blocks[1].start : f->size;
        const uint32_t length = std::min(kPassingBytes, until - f->position);
        const int64_t read = ReadAt(f, f->passing_bytes, length, f->position);
        pass = CacheBlock{f->position, length, read < 0 ? 0 : static_cast<uint32_t>(read), read >= 0};
      }
      got = CopyFrom(pass, pass.ready ? f->passing_bytes : nullptr, f->position, out + done, want);
    }
    if (got < 0 && done == 0) return -1;
    if (got <= 0) break;
    done += static_cast<uint32_t>(got);
    f->position += static_cast<uint32_t>(got);
  }
  *count = done;
  return 0;
}

// The cached bytes at view->offset, up to the end of their block; -1 where
// the offset lies between the cached blocks or its block cannot be read.
int32_t FileView(FileHandle* f, IOView* view) {
  const uint32_t at = view->offset;
  view->data = nullptr;
  view->length = 0;
  if (at >= f->size) return 0;
  const int b = BlockAt(f, at);
  const uint8_t* bytes = b >= 0 ? BlockBytes(f, b) : nullptr;
  if (bytes == nullptr) return -1;
  const CacheBlock& block = f->blocks[b];
  if (at - block.start < block.loaded) {
    view->data = bytes + (at - block.start);
    view->length = block.loaded - (at - block.start);
  }
  return 0;
}

// The reader a compound document of this file reads through: a cached block
// where it holds the whole range, the kernel otherwise.
int64_t CompoundReadAt(void* context, uint64_t offset, uint8_t* out, size_t length) {
  FileHandle* f = static_cast<FileHandle*>(context);
  if (offset >= f->size) return 0;
  const uint32_t at = static_cast<uint32_t>(offset);
  const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(length, f->size - at));
  if (const int b = BlockAt(f, at); b >= 0 && want <= f->blocks[b].length - (at - f->blocks[b].start))
    return CopyFrom(f->blocks[b], BlockBytes(f, b), at, out, want);
  return ReadAt(f, out, want, at);
}

int32_t FileSeek(IOHandle* handle, int32_t origin, int32_t offset) {
  FileHandle* f = Own(handle);
  if (f == nullptr) return -1;
  const int64_t target = UTSeekTarget(origin, offset, f->position, f->size);
  if (target < 0) return -1;
  f->position = static_cast<uint32_t>(target);
  return 0;
}

int32_t FileTell(IOHandle* handle, uint32_t* position) {
  FileHandle* f = Own(handle);
  if (f == nullptr || position == nullptr) return -1;
  *position = f->position;
  return 0;
}

int32_t FileGetInfo(IOHandle* handle, uint32_t code, void* buffer) {
  FileHandle* f = Own(handle);
  if (f == nullptr) return -1;
  if (code == IOINFO_VIEW) return buffer != nullptr ? FileView(f, static_cast<IOView*>(buffer)) : -1;
  return UTCommonInfo(&f->head, f->name, code, buffer);
}

int32_t FileClose(IOHandle* handle) {
  FileHandle* f = Own(handle);
  if (f == nullptr) return -1;
  if (f->head.compound != nullptr) UTCompoundClose(f->head.compound);
  close(f->fd);
  DeleteHandle(f);
  return 0;
}

}  // namespace

namespace {

// The status of an open descriptor. The C library's fstat asks the kernel
// through fstatat with an empty path, which the kernel answers by a longer way
// than its own fstat call (about 50 ns more here, once per file opened); where
// the kernel's stat structure is the C library's, the kernel's call is made.
int StatDescriptor(int fd, struct stat* info) {
#if defined(__linux__) && defined(SYS_fstat) && defined(__LP64__) && (defined(__x86_64__) || defined(__aarch64__))
  return static_cast<int>(syscall(SYS_fstat, fd, info));
#else
  return fstat(fd, info);
#endif
}

// Opens a path that was looked at and found to be a regular file; the
// descriptor itself is checked, in case the path changed in between.
IOHandle* OpenRegular(const char* path, const UTName& name) {
  struct stat info;
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  if (StatDescriptor(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    close(fd);
    return nullptr;
  }
  // Non-blocking mode only guards the open: reads of a regular file ignore it.
  // The handle is not zero-filled: its cache blocks are written before use.
  FileHandle* f = NewHandle();
  if (f == nullptr) {
    close(fd);
    return nullptr;
  }
  f->head.ops = IOHandle{FileClose, FileRead, nullptr, FileSeek, FileTell, FileGetInfo,
                         UTOpenSubObject};
  f->head.compound = nullptr;
  f->fd = fd;
  f->position = 0;
  f->kernel_reads = 0;
  f->read_error = 0;
  f->size = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(info.st_size),
                                                     kMaxPosition));
  f->name = name;
  const uint32_t head = f->size <= kWholeBytes ? f->size : kHeadBytes;
  const uint32_t tail = std::max(head, f->size > kTailBytes ? f->size - kTailBytes : 0);
  f->blocks[0] = CacheBlock{0, head, 0, false};
  f->blocks[1] = CacheBlock{tail, f->size - tail, 0, false};
  f->passing = CacheBlock{0, 0, 0, false};

  // A compound document is read through this handle, never opened again by
  // its path; a read that fails while it is looked at fails the open.
  uint8_t signature[8];
  uint32_t got = 0;
  if (f->size >= sizeof signature && FileRead(&f->head.ops, signature, sizeof signature, &got) == 0 &&
      UTIsCompoundSignature(signature, got)) {
    const UTCompoundBytes bytes{CompoundReadAt, f, f->size};
    if (UTCompoundOpen(bytes, &f->head.compound) == UTCompoundStatus::kReadFailed) {
      const int error = f->read_error != 0 ? f->read_error : EIO;
      FileClose(&f->head.ops);
      errno = error;
      return nullptr;
    }
  }
  f->position = 0;
  return &f->head.ops;
}

}  // namespace

IOHandle* UTOpenFile(const char* path, const UTName& name) {
  // Look before opening, so that devices and FIFOs are never opened.
  struct stat info;
  if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  return OpenRegular(path, name);
}

extern "C" IOHandle* UTOpenLookedPath(const char* path, const struct stat* looked) {
  if (path == nullptr || looked == nullptr || !S_ISREG(looked->st_mode)) {
    errno = EINVAL;
    return nullptr;
  }
  errno = 0;
  return OpenRegular(path, UTNameNarrow(path));
}

uint32_t UTFileKernelReads(IOHandle* handle) {
  FileHandle* f = Own(handle);
  return f != nullptr ? f->kernel_reads : 0;
}
