/*
 * Exercises the handle layer beneath format identification: IOOpen on paths, wide paths and memory
 * blocks, then the read, seek, tell, getinfo and close functions that a handle carries, with
 * FIIdFile and FIIdHandle run on top. The tests write known bytes to a scratch directory, open
 * them and compare what the handle delivers with the same bytes in memory. Counts of kernel reads
 * and open descriptors show caching and leaks that the delivered bytes would not. The last tests
 * cover option sets, whose global set is process-wide and must be uninstalled again, and the
 * string lookup.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gsf/gsf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reader/reader.h"
#include "ut/own_handles.h"
#include "zovfi.h"
#include "zovut.h"

namespace {

// The low byte of i * 131 repeats after 256 bytes, so the higher bytes of the index are mixed in:
// offset 0 holds 0, offset 256 holds 1. A read from the wrong block therefore fails the
// comparison. The values do not depend on n, so a shorter pattern is a prefix of a longer one.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 131) ^ (i >> 8) ^ (i >> 16));
  return v;
}

// The count takes in "." and ".." and the descriptor that opendir holds itself, so it means
// something only when compared with another call. Without /proc each call gives -1, and such a
// comparison passes without having tested anything.
int OpenDescriptors() {
  int n = 0;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (readdir(dir) != nullptr) ++n;
  closedir(dir);
  return n;
}

// Expects well-formed UTF-8: the lead byte alone decides how many bytes follow, and they are read
// without a check for the end of the string.
std::u16string Utf16(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp;
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if (c < 0xE0) { cp = c & 0x1F; extra = 1; }
    else if (c < 0xF0) { cp = c & 0x0F; extra = 2; }
    else { cp = c & 0x07; extra = 3; }
    // Each continuation byte adds six bits. For E2 82 AC the lead leaves 2, then 0x82, then
    // 0x20AC.
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += 1 + extra;
    // Code points above 0xFFFF become a surrogate pair. 0x1F600 less 0x10000 is 0xF600, whose
    // upper ten bits give 0xD83D and whose lower ten give 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// A scratch directory with files of our own, removed afterwards.
class HostLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zovfi-host-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // mkdtemp makes the directory with mode 0700. Others need to pass through it, since the
    // permission test opens a file here as an ordinary user; otherwise the directory would refuse
    // that user and the mode of the file would go untested.
    chmod(dir_.c_str(), 0755);
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // Replaces a file of the same name. Directories within the name must exist already, as fopen
  // creates none. The path comes back even when writing failed; the failure is recorded by the
  // expectations.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr) << path;
    if (f == nullptr) return path;
    // An empty vector may have a null data pointer, so nothing is passed to fwrite; the file is
    // still created, with length 0.
    if (!bytes.empty()) {
      EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    std::fclose(f);
    return path;
  }
  // A failed expectation here does not end the calling test, so callers check the result for null
  // before they use it.
  IOHandle* Open(const std::string& path) {
    IOHandle* h = nullptr;
    EXPECT_EQ(IOOpen(&h, IOSPEC_PATH, path.c_str(), 1), 0) << path;
    return h;
  }
  std::string dir_;
};

// Starts at the handle's current position and does not rewind. chunk must not exceed the 4096
// bytes of buf. An error ends the loop just as the end of the data does, so it shows up as a
// result that is too short.
std::vector<uint8_t> ReadAll(IOHandle* h, uint32_t chunk) {
  std::vector<uint8_t> out;
  uint8_t buf[4096];
  uint32_t count = 0;
  while (h->read(h, buf, chunk, &count) == 0 && count > 0) out.insert(out.end(), buf, buf + count);
  return out;
}

TEST_F(HostLayer, RefusesWhatIsNotAReadableRegularFile) {
  std::string missing = dir_ + "/missing";
  std::string fifo = dir_ + "/fifo";  // nobody writes to it: opening must not block
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::string sock = dir_ + "/sock";
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(sock.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
  // Binding is what creates the socket's entry in the file system. The socket stays open until the
  // end of the test, so it counts in both descriptor totals.
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  std::string to_device = dir_ + "/null-link";
  ASSERT_EQ(symlink("/dev/null", to_device.c_str()), 0);
  std::string dangling = dir_ + "/dangling";
  ASSERT_EQ(symlink(missing.c_str(), dangling.c_str()), 0);

  const std::string paths[] = {missing, "", dir_, fifo, sock, "/dev/null", "/dev/zero", to_device,
                               dangling, dir_ + "/missing/below"};
  int before = OpenDescriptors();
  for (const std::string& path : paths) {
    std::u16string wide = Utf16(path);
    IOHandle* narrow = reinterpret_cast<IOHandle*>(&narrow);  // must be overwritten with null
    IOHandle* wide_handle = reinterpret_cast<IOHandle*>(&wide_handle);
    // A value other than 0, so that the check below proves the refused call stored an id of 0.
    FormatId id = 7;
    // The results are kept in variables and checked after the capture has ended; a failure message
    // printed in between would be taken for output of the library.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int32_t narrow_result = IOOpen(&narrow, IOSPEC_PATH, path.c_str(), 1);
    int32_t wide_result = IOOpen(&wide_handle, IOSPEC_WIDEPATH, wide.c_str(), 1);
    int16_t file_result = FIIdFile(IOSPEC_PATH, path.c_str(), 0, &id);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(narrow_result, 0) << path;
    EXPECT_EQ(narrow, nullptr) << path;
    EXPECT_NE(wide_result, 0) << path;
    EXPECT_EQ(wide_handle, nullptr) << path;
    EXPECT_EQ(file_result, -1) << path;
    EXPECT_EQ(id, 0) << path;
    EXPECT_EQ(out, "") << path;
    EXPECT_EQ(err, "") << path;
  }
  EXPECT_EQ(OpenDescriptors(), before) << "a refused open leaked a descriptor";
  close(s);
}

// A path looked at once: what was found there when it was looked at is
// taken, but what the open finds is checked, so a FIFO or device put there
// since is refused without waiting, and a look that found no regular file
// opens nothing.
TEST_F(HostLayer, APathLookedAtOnceIsCheckedByItsDescriptor) {
  const std::vector<uint8_t> bytes = Pattern(5000);
  const std::string path = Write("looked", bytes);
  struct stat looked;
  ASSERT_EQ(lstat(path.c_str(), &looked), 0);
  // The caller's lstat result is handed over with the path. While the file is still the one looked
  // at, the handle reads and names itself like one from IOOpen.
  IOHandle* h = UTOpenLookedPath(path.c_str(), &looked);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(ReadAll(h, 4096), bytes);
  uint8_t name[256] = {};
  ASSERT_EQ(h->getinfo(h, IOINFO_NAME, name), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(name), path.c_str());
  h->close(h);

  const int before = OpenDescriptors();
  ASSERT_EQ(unlink(path.c_str()), 0);
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);  // nobody writes to it: opening must not block
  errno = 0;
  // The look still describes a regular file, but the path now leads to a FIFO, so the refusal has
  // to come from what the open finds.
  EXPECT_EQ(UTOpenLookedPath(path.c_str(), &looked), nullptr);
  struct stat fifo;
  ASSERT_EQ(lstat(path.c_str(), &fifo), 0);
  errno = 0;
  // Here the look itself shows a FIFO. errno is cleared beforehand so that EINVAL can only stem
  // from this call.
  EXPECT_EQ(UTOpenLookedPath(path.c_str(), &fifo), nullptr);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(UTOpenLookedPath(nullptr, &looked), nullptr);
  EXPECT_EQ(UTOpenLookedPath(path.c_str(), nullptr), nullptr);
  EXPECT_EQ(OpenDescriptors(), before) << "a refused open leaked a descriptor";
}

TEST_F(HostLayer, RefusesAFileWithoutReadPermission) {
  std::string path = Write("secret", Pattern(100));
  // Write permission for the owner and nothing else, so even the owner is refused unless it is the
  // superuser.
  ASSERT_EQ(chmod(path.c_str(), 0200), 0);
  if (geteuid() != 0) {
    IOHandle* h = nullptr;
    EXPECT_NE(IOOpen(&h, IOSPEC_PATH, path.c_str(), 1), 0);
    EXPECT_EQ(h, nullptr);
    return;
  }
  // Permissions do not bind the superuser: try as an ordinary user in a child.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // Assertions made in the child would not reach the parent's results, so the exit code carries
  // the answer: 0 for refused, 1 for opened, 2 when the change of user failed. _exit skips the
  // exit handlers and the flushing of stdio buffers inherited from the parent.
  if (child == 0) {
    // The group goes first: once the user ID is given up, the process may no longer change its
    // group.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    IOHandle* h = nullptr;
    int32_t result = IOOpen(&h, IOSPEC_PATH, path.c_str(), 1);
    _exit(result != 0 && h == nullptr ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 2) << "could not become an ordinary user";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "opened a file the user may not read";
}

TEST_F(HostLayer, RefusesBadOpenArguments) {
  std::string path = Write("plain", Pattern(10));
  IOHandle* h = nullptr;
  EXPECT_NE(IOOpen(nullptr, IOSPEC_PATH, path.c_str(), 1), 0);
  EXPECT_NE(IOOpen(&h, IOSPEC_PATH, nullptr, 1), 0);
  EXPECT_EQ(h, nullptr);
  EXPECT_NE(IOOpen(&h, 0, path.c_str(), 1), 0);
  EXPECT_NE(IOOpen(&h, 99, path.c_str(), 1), 0);
  EXPECT_EQ(h, nullptr);
  // A null block is refused because its length is 10; with length 0 it is accepted, as
  // MemoryBlocksAreOnlyRead shows.
  IOMemorySpec no_data{nullptr, 10, "x"};
  EXPECT_NE(IOOpen(&h, IOSPEC_MEMORY, &no_data, 1), 0);
  EXPECT_EQ(h, nullptr);
  // An unpaired surrogate names no file.
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  // A low surrogate with no high one before it, the reverse of the case above, where a high one is
  // followed by an ordinary unit.
  const char16_t trailing[] = {u'a', 0xDC00, 0};
  EXPECT_NE(IOOpen(&h, IOSPEC_WIDEPATH, lone, 1), 0);
  EXPECT_NE(IOOpen(&h, IOSPEC_WIDEPATH, trailing, 1), 0);
  EXPECT_EQ(h, nullptr);
}

// The same read, seek and tell semantics hold for a file and a memory block.
class HandleKinds : public HostLayer, public ::testing::WithParamInterface<bool> {
 protected:
  // The spec points into data_, a fixture member, so the block outlives this method. A second call
  // replaces those bytes; a test that opens several sizes closes the earlier handle first.
  IOHandle* OpenKind(const std::vector<uint8_t>& bytes) {
    data_ = bytes;
    if (GetParam()) return Open(Write("data.bin", bytes));
    IOMemorySpec spec{data_.data(), static_cast<uint32_t>(data_.size()), "data.bin"};
    IOHandle* h = nullptr;
    EXPECT_EQ(IOOpen(&h, IOSPEC_MEMORY, &spec, 1), 0);
    return h;
  }
  // The expected content for both kinds of handle, and for the memory kind also the block that is
  // opened.
  std::vector<uint8_t> data_;
};

TEST_P(HandleKinds, ReadSeekAndTell) {
  IOHandle* h = OpenKind(Pattern(10000));
  ASSERT_NE(h, nullptr);
  uint8_t buf[4096];
  // Both start at 99, a value no check here expects, so a call that reports success without
  // storing its result is noticed.
  uint32_t count = 99, pos = 99;
  ASSERT_EQ(h->tell(h, &pos), 0);
  EXPECT_EQ(pos, 0u);
  ASSERT_EQ(h->read(h, buf, 4096, &count), 0);
  ASSERT_EQ(count, 4096u);
  EXPECT_EQ(std::memcmp(buf, data_.data(), 4096), 0);
  ASSERT_EQ(h->tell(h, &pos), 0);
  EXPECT_EQ(pos, 4096u);

  // From the current position, forwards and back.
  ASSERT_EQ(h->seek(h, IOSEEK_CUR, -96), 0);
  // The position was 4096 and is now 4096 - 96 = 4000.
  ASSERT_EQ(h->read(h, buf, 10, &count), 0);
  ASSERT_EQ(count, 10u);
  EXPECT_EQ(std::memcmp(buf, data_.data() + 4000, 10), 0);
  // From the end: a short read delivers what is left, then 0 at the end.
  ASSERT_EQ(h->seek(h, IOSEEK_END, -5), 0);
  ASSERT_EQ(h->read(h, buf, 100, &count), 0);
  ASSERT_EQ(count, 5u);
  EXPECT_EQ(std::memcmp(buf, data_.data() + 9995, 5), 0);
  count = 99;
  ASSERT_EQ(h->read(h, buf, 100, &count), 0);
  EXPECT_EQ(count, 0u);

  // Past the end: the seek succeeds, tell says where, reads deliver nothing.
  ASSERT_EQ(h->seek(h, IOSEEK_SET, 20000), 0);
  ASSERT_EQ(h->tell(h, &pos), 0);
  EXPECT_EQ(pos, 20000u);
  count = 99;
  ASSERT_EQ(h->read(h, buf, 100, &count), 0);
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(h->seek(h, IOSEEK_END, 1), 0);

  // Before the start, or an unknown origin: refused, and the position stays.
  ASSERT_EQ(h->seek(h, IOSEEK_SET, 300), 0);
  // Each of these three would land on -1: 0 - 1, 300 - 301 and 10000 - 10001. Had one of them
  // moved the handle, the tell below would not give 300.
  EXPECT_NE(h->seek(h, IOSEEK_SET, -1), 0);
  EXPECT_NE(h->seek(h, IOSEEK_CUR, -301), 0);
  EXPECT_NE(h->seek(h, IOSEEK_END, -10001), 0);
  EXPECT_NE(h->seek(h, 3, 0), 0);
  EXPECT_NE(h->seek(h, -1, 0), 0);
  ASSERT_EQ(h->tell(h, &pos), 0);
  EXPECT_EQ(pos, 300u);
  ASSERT_EQ(h->seek(h, IOSEEK_CUR, -300), 0);
  ASSERT_EQ(h->read(h, buf, 1, &count), 0);
  EXPECT_EQ(buf[0], data_[0]);
  // Positions are 32-bit: a seek beyond them is refused.
  ASSERT_EQ(h->seek(h, IOSEEK_SET, 0x7FFFFFFF), 0);
  // Offsets are signed, so the upper half of the range takes two steps: 0x7FFFFFFF twice makes
  // 0xFFFFFFFE. Two more would be 0x100000000, which no longer fits.
  ASSERT_EQ(h->seek(h, IOSEEK_CUR, 0x7FFFFFFF), 0);
  EXPECT_NE(h->seek(h, IOSEEK_CUR, 2), 0);
  ASSERT_EQ(h->tell(h, &pos), 0);
  EXPECT_EQ(pos, 0xFFFFFFFEu);
  EXPECT_EQ(h->close(h), 0);
}

TEST_P(HandleKinds, RandomReadsDeliverTheBytesAtThePosition) {
  // Sizes around the edges of the ranges a file handle keeps in memory.
  for (size_t size : {0, 1, 4095, 4096, 8191, 8192, 8193, 12288, 12289, 13000, 70001}) {
    IOHandle* h = OpenKind(Pattern(size));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ReadAll(h, 1000), data_) << size;
    // The sequence depends on the size alone, so a failing case repeats on the next run.
    uint32_t seed = static_cast<uint32_t>(size) + 1;
    for (int i = 0; i < 400; ++i) {
      seed = seed * 1103515245u + 12345u;
      // Positions run up to 99 past the end, so reads there are tried too, and the added 100 keeps
      // the divisor from being 0 for an empty file. The shift drops the lowest bits, which repeat
      // quickly in a generator of this kind.
      uint32_t at = (seed >> 8) % static_cast<uint32_t>(size + 100);
      // From 0 to 4096, so both an empty read and the largest permitted one can occur.
      uint32_t want = (seed >> 3) % 4097;
      uint8_t buf[4096];
      uint32_t count = 0, pos = 0;
      ASSERT_EQ(h->seek(h, IOSEEK_SET, static_cast<int32_t>(at)), 0);
      ASSERT_EQ(h->read(h, buf, want, &count), 0);
      // What is left after the position limits the count: with size 8192, at 8000 and want 500, it
      // is 192. At or past the end it is 0.
      uint32_t expect = at < size ? std::min<uint32_t>(want, static_cast<uint32_t>(size) - at) : 0;
      ASSERT_EQ(count, expect) << "size " << size << " at " << at << " want " << want;
      if (count > 0) {
        ASSERT_EQ(std::memcmp(buf, data_.data() + at, count), 0) << "size " << size << " at " << at;
      }
      ASSERT_EQ(h->tell(h, &pos), 0);
      // The position moves by what was delivered, not by what was asked for, and stays put when
      // the read began past the end.
      ASSERT_EQ(pos, at + count);
    }
    h->close(h);
  }
}

// A view shows what a read at its offset would deliver, in place; where a
// handle cannot show the bytes (a file between its cached ranges) it says so.
TEST_P(HandleKinds, ViewsShowWhatAReadWouldDeliver) {
  for (size_t size : {0, 1, 4095, 4096, 8192, 8193, 13000, 70001}) {
    IOHandle* h = OpenKind(Pattern(size));
    ASSERT_NE(h, nullptr);
    int shown = 0;
    for (uint32_t at : {0u, 1u, 2047u, 4095u, 4096u, 8191u, 8192u, 9000u, 12999u, 66000u, 69999u,
                        70000u, 70001u, 80000u}) {
      IOView view{at, nullptr, 99};
      if (h->getinfo(h, IOINFO_VIEW, &view) != 0) {
        // A file handle may decline when the offset lies past the first 8 KB and more than 4 KB
        // before the end. With size 13000, offset 8192 may be declined (12288 < 13000), but 9000
        // may not (13096 is past the end). A memory block has to show every offset.
        EXPECT_TRUE(GetParam() && at >= 8192 && at + 4096 < size) << size << " at " << at;
        continue;
      }
      ++shown;
      uint8_t buf[4096];
      uint32_t count = 0;
      ASSERT_EQ(h->seek(h, IOSEEK_SET, static_cast<int32_t>(at)), 0);
      ASSERT_EQ(h->read(h, buf, 4096, &count), 0);
      // An empty view and an empty read must go together, so a view cannot hide bytes that a read
      // would deliver.
      EXPECT_EQ(view.length == 0, count == 0) << size << " at " << at;
      // The view may be longer or shorter than the 4096 bytes read, so the part they share is
      // compared.
      const uint32_t common = std::min(view.length, count);
      if (common > 0) {
        EXPECT_EQ(std::memcmp(view.data, buf, common), 0) << size << " at " << at;
      }
      // No view reaches past the end of the data. For an offset already beyond it the limit is the
      // offset itself, which leaves a length of 0.
      EXPECT_LE(at + view.length, std::max<uint32_t>(at, static_cast<uint32_t>(size)));
    }
    // Without this the test would also pass if every view were declined.
    EXPECT_GT(shown, 0);
    h->close(h);
  }
}

TEST_P(HandleKinds, BadArgumentsAreAnsweredWithAnError) {
  IOHandle* h = OpenKind(Pattern(100));
  ASSERT_NE(h, nullptr);
  // Larger than the limit of 4096, so that the request for 4097 bytes below would still fit if it
  // were carried out.
  uint8_t buf[8192];
  uint32_t count = 99, pos = 0;
  EXPECT_NE(h->read(h, buf, 4097, &count), 0) << "reads are at most 4096 bytes";
  EXPECT_EQ(count, 0u);
  EXPECT_NE(h->read(h, buf, 10, nullptr), 0);
  EXPECT_NE(h->read(h, nullptr, 10, &count), 0);
  // A null buffer is accepted when nothing is to be stored in it.
  EXPECT_EQ(h->read(h, nullptr, 0, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_NE(h->read(nullptr, buf, 10, &count), 0);
  EXPECT_NE(h->tell(h, nullptr), 0);
  EXPECT_NE(h->tell(nullptr, &pos), 0);
  EXPECT_NE(h->seek(nullptr, IOSEEK_SET, 0), 0);
  EXPECT_NE(h->getinfo(h, IOINFO_NAME, nullptr), 0);
  EXPECT_NE(h->getinfo(h, IOINFO_NAMEKIND, nullptr), 0);
  EXPECT_NE(h->getinfo(h, IOINFO_CLASSID, nullptr), 0);
  EXPECT_NE(h->getinfo(h, 0, buf), 0);
  EXPECT_NE(h->getinfo(h, 999, buf), 0);
  EXPECT_NE(h->getinfo(nullptr, IOINFO_NAME, buf), 0);
  EXPECT_NE(h->close(nullptr), 0);
  // Nothing above moved the handle or spoiled it.
  ASSERT_EQ(h->tell(h, &pos), 0);
  EXPECT_EQ(pos, 0u);
  ASSERT_EQ(h->read(h, buf, 100, &count), 0);
  EXPECT_EQ(count, 100u);
  EXPECT_EQ(std::memcmp(buf, data_.data(), 100), 0);
  EXPECT_EQ(h->close(h), 0);
}

TEST_P(HandleKinds, NameAndNotACompoundDocument) {
  // Begins like a compound document but is none: the handle says so.
  std::vector<uint8_t> bytes = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0, 0, 0, 0};
  IOHandle* h = OpenKind(bytes);
  ASSERT_NE(h, nullptr);
  uint8_t name[256];
  // Filled with a non-zero byte, so the terminator found below must have been written by the
  // handle.
  std::memset(name, 0xAA, sizeof name);
  ASSERT_EQ(h->getinfo(h, IOINFO_NAME, name), 0);
  // A file reports the path it was opened with, a memory block the name given in its spec.
  std::string expect = GetParam() ? dir_ + "/data.bin" : "data.bin";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name)), expect);
  uint32_t kind = 99;
  ASSERT_EQ(h->getinfo(h, IOINFO_NAMEKIND, &kind), 0);
  EXPECT_NE(kind, IONAME_WIDE);
  EXPECT_NE(h->getinfo(h, IOINFO_COMPOUND, nullptr), 0);
  uint8_t class_id[16];
  EXPECT_NE(h->getinfo(h, IOINFO_CLASSID, class_id), 0);
  uint32_t pos = 99;
  ASSERT_EQ(h->tell(h, &pos), 0);
  EXPECT_EQ(pos, 0u) << "looking for the signature leaves the handle at 0";
  h->close(h);
}

// Each TEST_P above runs twice, with GetParam() true for a file and false for a memory block, and
// the test's name says which.
INSTANTIATE_TEST_SUITE_P(FileAndMemory, HandleKinds, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

// Writes a compound document with one stream and the given root class ID.
bool WriteCompound(const std::string& path, const uint8_t class_id[16]) {
  gsf_init();
  GError* error = nullptr;
  GsfOutput* out = gsf_output_stdio_new(path.c_str(), &error);
  if (out == nullptr) {
    g_clear_error(&error);
    return false;
  }
  GsfOutfile* doc = gsf_outfile_msole_new(out);
  bool ok = gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(doc), class_id);
  GsfOutput* stream = gsf_outfile_new_child(doc, "Contents", FALSE);
  ok = ok && stream != nullptr && gsf_output_write(stream, 5, reinterpret_cast<const guint8*>("hello"));
  // The stream is closed before the document that contains it, and both steps happen even if an
  // earlier one failed.
  if (stream != nullptr) {
    gsf_output_close(stream);
    g_object_unref(stream);
  }
  // The close stands on the left of &&, so it is carried out even when ok is already false.
  ok = gsf_output_close(GSF_OUTPUT(doc)) && ok;
  g_object_unref(doc);
  g_object_unref(out);
  return ok;
}

TEST_F(HostLayer, ACompoundDocumentAnswersWithItsClassId) {
  // All sixteen bytes differ, so a swapped or shifted byte in the answer fails the comparison.
  const uint8_t class_id[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  std::string path = dir_ + "/doc.bin";
  ASSERT_TRUE(WriteCompound(path, class_id));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Room for 1 MiB, cut down to the count that fread returned.
  std::vector<uint8_t> bytes(1 << 20);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);

  int descriptors = OpenDescriptors();
  IOHandle* from_file = Open(path);
  IOMemorySpec spec{bytes.data(), static_cast<uint32_t>(bytes.size()), "doc.bin"};
  IOHandle* from_memory = nullptr;
  ASSERT_EQ(IOOpen(&from_memory, IOSPEC_MEMORY, &spec, 1), 0);
  for (IOHandle* h : {from_file, from_memory}) {
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->getinfo(h, IOINFO_COMPOUND, nullptr), 0);
    uint8_t got[16] = {};
    ASSERT_EQ(h->getinfo(h, IOINFO_CLASSID, got), 0);
    EXPECT_EQ(std::memcmp(got, class_id, 16), 0);
    // ReadAll does not rewind, so equality also shows that asking for the class ID left the handle
    // at 0.
    EXPECT_EQ(ReadAll(h, 4096), bytes) << "the bytes read are the document's own";
    h->close(h);
  }
  EXPECT_EQ(OpenDescriptors(), descriptors) << "closing the handles closes the document";
}

TEST_F(HostLayer, RepeatedReadsOfTheStartAndEndComeFromMemory) {
  // A small file costs one kernel read however often it is read.
  IOHandle* small = Open(Write("small.txt", Pattern(6000)));
  ASSERT_NE(small, nullptr);
  FormatId id = 0;
  EXPECT_EQ(FIIdHandle(small, FIFLAG_EXTTEXT, &id), 0);
  FIReader* r = FIReaderCreate(small);
  ASSERT_NE(r, nullptr);
  uint8_t* scratch = FIScratchBuffer(r);
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(FIReaderSeek(r, 0, FI_SEEK_SET), 0);
    ASSERT_EQ(FIGetByte(r), Pattern(1)[0]);
    ASSERT_EQ(FIReaderSeek(r, -8, FI_SEEK_END), 0);
    ASSERT_GE(FIGetByte(r), 0);
    uint16_t count = 0;
    ASSERT_EQ(FIRawSeek(small, 0, FI_SEEK_SET), 0);
    ASSERT_EQ(FIRawRead(small, scratch, 4096, &count), 0);
    ASSERT_EQ(count, 4096);
  }
  FIReaderDestroy(r);
  // The count includes the identification run above as well as the 300 rounds through the reader
  // and the raw calls.
  EXPECT_EQ(UTFileKernelReads(small), 1u);
  small->close(small);

  // A large file: its first 8 KB and its last 4 KB are each read once.
  std::vector<uint8_t> bytes = Pattern(100000);
  IOHandle* large = Open(Write("large.bin", bytes));
  ASSERT_NE(large, nullptr);
  uint8_t buf[4096];
  uint32_t count = 0;
  // Leaves the bytes in buf and their number in count for the checks that follow. Origin 0 counts
  // from the start and 2 from the end.
  auto read_at = [&](int32_t origin, int32_t offset, uint32_t size) {
    EXPECT_EQ(large->seek(large, origin, offset), 0);
    EXPECT_EQ(large->read(large, buf, size, &count), 0);
  };
  read_at(0, 0, 4096);
  read_at(2, -4096, 4096);
  uint32_t after_first_pass = UTFileKernelReads(large);
  EXPECT_EQ(after_first_pass, 2u);
  // The reads begin at 0 to 3980 and reach 6028 at most, inside the first 8 KB; the single bytes
  // lie within the last 200 of the file.
  for (int i = 0; i < 200; ++i) {
    read_at(0, i * 20, 2048);
    ASSERT_EQ(count, 2048u);
    ASSERT_EQ(std::memcmp(buf, bytes.data() + i * 20, 2048), 0);
    read_at(2, -(i % 4096) - 1, 1);
    ASSERT_EQ(count, 1u);
    ASSERT_EQ(buf[0], bytes[bytes.size() - (i % 4096) - 1]);
  }
  // Ends exactly at offset 8192, the last read that the kept start can serve whole.
  read_at(0, 8192 - 2048, 2048);
  EXPECT_EQ(UTFileKernelReads(large), after_first_pass);
  // The middle is not kept: reading it asks the kernel.
  read_at(0, 50000, 100);
  ASSERT_EQ(count, 100u);
  EXPECT_EQ(std::memcmp(buf, bytes.data() + 50000, 100), 0);
  EXPECT_GT(UTFileKernelReads(large), after_first_pass);
  // Reading on through the middle in small pieces costs one kernel read per
  // 4 KB, and every piece holds the bytes at its position.
  after_first_pass = UTFileKernelReads(large);
  ASSERT_EQ(large->seek(large, IOSEEK_SET, 10000), 0);
  // 82 does not divide 4096 or 8192, so some pieces lie across the edges of what one kernel read
  // fetched.
  for (uint32_t at = 10000; at + 82 <= 60000; at += 82) {
    ASSERT_EQ(large->read(large, buf, 82, &count), 0);
    ASSERT_EQ(count, 82u);
    ASSERT_EQ(std::memcmp(buf, bytes.data() + at, 82), 0) << at;
  }
  // The division gives 6, so at most 8 kernel reads are allowed for the 609 pieces.
  EXPECT_LE(UTFileKernelReads(large) - after_first_pass, (60000u - 10000u) / 8192u + 2u);
  // Two places a few KB apart, the second read a reader's window at a time:
  // one kernel read.
  after_first_pass = UTFileKernelReads(large);
  // The second read ends at 74776, so the kernel read made for these four bytes must fetch at
  // least 4776 bytes from 70000 on.
  read_at(0, 70000, 4);
  read_at(0, 72728, 2048);
  ASSERT_EQ(count, 2048u);
  EXPECT_EQ(std::memcmp(buf, bytes.data() + 72728, 2048), 0);
  EXPECT_EQ(UTFileKernelReads(large) - after_first_pass, 1u);
  // Up to the last 4 KB, which stay cached apart.
  read_at(0, 95000, 2000);
  // The last 4 KB begin at 95904, so this read from 95000 to 97000 takes bytes from both sides of
  // that edge and still delivers them in one call.
  ASSERT_EQ(count, 2000u);
  EXPECT_EQ(std::memcmp(buf, bytes.data() + 95000, 2000), 0);
  large->close(large);
  EXPECT_EQ(UTFileKernelReads(nullptr), 0u);
}

// A file of up to 12 KB is read whole at once; one past that, its start and
// its end apart. Each file is opened after the one before was closed, so
// that a handle's memory taken over from a larger file shows none of its bytes.
TEST_F(HostLayer, AFileOfTwelveKilobytesOrLessIsReadInOneGo) {
  struct Case {
    size_t size;
    uint32_t kernel_reads;
  };
  // 12288 is 8 KB plus 4 KB, the size at which the kept start and end just meet; one byte more
  // takes a second read. The sizes fall so that each file follows a larger one, as the reuse check
  // needs.
  for (const Case& c : {Case{30000, 2}, Case{12289, 2}, Case{12288, 1}, Case{9000, 1}, Case{100, 1}}) {
    std::vector<uint8_t> bytes = Pattern(c.size);
    // Patterns of different lengths begin with the same bytes, so stale content could pass
    // unnoticed. The low bytes of the five sizes, 0x30, 0x01, 0x00, 0x28 and 0x64, all differ.
    bytes[0] = static_cast<uint8_t>(c.size);  // no two files start alike
    IOHandle* h = Open(Write("sized.bin", bytes));
    ASSERT_NE(h, nullptr);
    uint8_t buf[4096];
    uint32_t count = 0;
    ASSERT_EQ(h->read(h, buf, 4096, &count), 0);
    ASSERT_EQ(count, std::min<size_t>(c.size, 4096)) << c.size;
    EXPECT_EQ(std::memcmp(buf, bytes.data(), count), 0) << c.size;
    const uint32_t tail = static_cast<uint32_t>(std::min<size_t>(c.size, 4096));
    ASSERT_EQ(h->seek(h, IOSEEK_END, -static_cast<int32_t>(tail)), 0);
    ASSERT_EQ(h->read(h, buf, 4096, &count), 0);
    ASSERT_EQ(count, tail) << c.size;
    EXPECT_EQ(std::memcmp(buf, bytes.data() + c.size - tail, tail), 0) << c.size;
    EXPECT_EQ(UTFileKernelReads(h), c.kernel_reads) << c.size;
    h->close(h);
  }
}

TEST_F(HostLayer, AFileThatShrinksOrGrowsAfterOpening) {
  std::vector<uint8_t> bytes = Pattern(20000);
  std::string path = Write("changing.bin", bytes);
  IOHandle* h = Open(path);
  ASSERT_NE(h, nullptr);
  // Cut after opening and before the first read, so the handle still goes by 20000 bytes while the
  // file holds 10000.
  ASSERT_EQ(truncate(path.c_str(), 10000), 0);
  uint8_t buf[4096];
  uint32_t count = 99;
  ASSERT_EQ(h->seek(h, IOSEEK_SET, 9000), 0);
  ASSERT_EQ(h->read(h, buf, 4096, &count), 0);
  EXPECT_EQ(count, 1000u) << "delivers what the file still holds";
  EXPECT_EQ(std::memcmp(buf, bytes.data() + 9000, count), 0);
  // The end is still that of the opening: 20000 - 100 = 19900, where the file now has nothing.
  // Counted from the new end, 100 bytes would have come back.
  ASSERT_EQ(h->seek(h, IOSEEK_END, -100), 0);
  ASSERT_EQ(h->read(h, buf, 100, &count), 0);
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(h->seek(h, IOSEEK_SET, 12000), 0);
  ASSERT_EQ(h->read(h, buf, 100, &count), 0);
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(truncate(path.c_str(), 0), 0);
  // The offset that gave 1000 bytes before the second cut now gives none.
  ASSERT_EQ(h->seek(h, IOSEEK_SET, 9000), 0);
  ASSERT_EQ(h->read(h, buf, 100, &count), 0);
  EXPECT_EQ(count, 0u);
  FormatId id = 0;
  EXPECT_EQ(FIIdHandle(h, 0, &id), 0);
  h->close(h);

  // Growth after opening: the handle keeps to the length it was opened with.
  std::string grows = Write("grows.bin", Pattern(100));
  h = Open(grows);
  ASSERT_NE(h, nullptr);
  FILE* f = std::fopen(grows.c_str(), "ab");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, 5000, f);
  std::fclose(f);
  // The file holds 5100 bytes by now.
  EXPECT_EQ(ReadAll(h, 4096), Pattern(100));
  h->close(h);
}

TEST_F(HostLayer, PositionsOfAFileLargerThan4GiBStayWithin32Bits) {
  std::string path = Write("huge.bin", {});
  int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // The low 32 bits of this size are 0x4000007B. A size that was cut off instead of clamped would
  // put the end there, and the checks below would fail.
  const off_t size = (off_t{5} << 30) + 123;
  if (ftruncate(fd, size) != 0) {
    close(fd);
    GTEST_SKIP() << "no sparse file of 5 GiB here";
  }
  const uint8_t marker[8] = {'m', 'a', 'r', 'k', 'e', 'r', '!', '!'};
  // Fills offsets 0xFFFFFFF7 to 0xFFFFFFFE, the last eight bytes before the clamped end at
  // 0xFFFFFFFF.
  ASSERT_EQ(pwrite(fd, marker, 8, 0xFFFFFFFFll - 8), 8);
  ASSERT_EQ(pwrite(fd, marker, 8, 0), 8);
  close(fd);

  IOHandle* h = Open(path);
  ASSERT_NE(h, nullptr);
  uint32_t pos = 0, count = 99;
  uint8_t buf[64];
  ASSERT_EQ(h->seek(h, IOSEEK_END, 0), 0);
  ASSERT_EQ(h->tell(h, &pos), 0);
  EXPECT_EQ(pos, 0xFFFFFFFFu) << "the size is clamped to the largest position";
  ASSERT_EQ(h->read(h, buf, 64, &count), 0);
  EXPECT_EQ(count, 0u);
  // One step further would wrap round to 0.
  EXPECT_NE(h->seek(h, IOSEEK_CUR, 1), 0);
  ASSERT_EQ(h->seek(h, IOSEEK_END, -8), 0);
  ASSERT_EQ(h->read(h, buf, 64, &count), 0);
  // Eight of the 64 bytes asked for, although the file goes on for more than a gigabyte: reads
  // stop at the clamped end too.
  ASSERT_EQ(count, 8u);
  EXPECT_EQ(std::memcmp(buf, marker, 8), 0);
  // The 64 bytes lie across offset 0x80000000, where a position held in a signed 32-bit number
  // would turn negative.
  ASSERT_EQ(h->seek(h, IOSEEK_SET, 0x7FFFFFFF), 0);
  ASSERT_EQ(h->read(h, buf, 64, &count), 0);
  EXPECT_EQ(count, 64u);
  FormatId id = 0;
  EXPECT_EQ(FIIdHandle(h, FIFLAG_EXTTEXT, &id), 0);
  ASSERT_EQ(h->tell(h, &pos), 0);
  EXPECT_EQ(pos, 0u);
  h->close(h);
}

TEST_F(HostLayer, WidePathsOpenAndReportTheirNameInSixteenBitUnits) {
  // The literal is split after \xA9 because the following "e" is a hex digit and would be taken
  // into the escape.
  const std::string file = "donn\xC3\xA9" "es-\xE2\x82\xAC-\xF0\x9F\x98\x80.Pwp";  // é, €, an emoji
  std::vector<uint8_t> bytes = Pattern(3000);
  std::string path = Write(file, bytes);
  std::u16string wide = Utf16(path);
  IOHandle* h = nullptr;
  ASSERT_EQ(IOOpen(&h, IOSPEC_WIDEPATH, wide.c_str(), 1), 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(ReadAll(h, 4096), bytes);
  uint32_t kind = 0;
  ASSERT_EQ(h->getinfo(h, IOINFO_NAMEKIND, &kind), 0);
  EXPECT_EQ(kind, IONAME_WIDE);
  uint8_t name[256];
  std::memset(name, 0xAA, sizeof name);
  ASSERT_EQ(h->getinfo(h, IOINFO_NAME, name), 0);
  std::u16string got;
  // The units are put together low byte first, whatever the byte order of the host. The loop ends
  // at a zero unit, or after the 128 units that fit into the buffer.
  for (size_t i = 0; i < 128 && (name[2 * i] | name[2 * i + 1]) != 0; ++i)
    got += static_cast<char16_t>(name[2 * i] | (name[2 * i + 1] << 8));
  EXPECT_EQ(got, wide);
  h->close(h);

  // The extension of a wide name reaches the signature records.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::u16string png_path = Utf16(Write("\xE2\x82\xAC.png", png));
  FormatId id = 0;
  EXPECT_EQ(FIIdFile(IOSPEC_WIDEPATH, png_path.c_str(), 0, &id), 0);
  EXPECT_EQ(id, 1574);
}

TEST_F(HostLayer, LongNamesKeepTheirEndAndAreTerminated) {
  std::string deep = dir_;
  // File systems commonly limit a single name to 255 bytes, so the long path is built from nested
  // directories. Each is created here because Write makes none.
  for (int i = 0; i < 4; ++i) {
    deep += "/" + std::string(80, static_cast<char>('a' + i));
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  }
  // Write puts the scratch directory and a slash in front, so both are taken off here.
  std::string path = Write(deep.substr(dir_.size() + 1) + "/file.txt", Pattern(10));
  ASSERT_GT(path.size(), 255u);

  IOHandle* h = Open(path);
  ASSERT_NE(h, nullptr);
  char name[256];
  std::memset(name, 'X', sizeof name);
  ASSERT_EQ(h->getinfo(h, IOINFO_NAME, name), 0);
  EXPECT_EQ(name[255], 0);
  // The buffer holds 255 bytes and a terminator. The end of the path is kept, and with it the file
  // name and its extension.
  EXPECT_EQ(std::string(name), path.substr(path.size() - 255));
  h->close(h);

  std::u16string wide = Utf16(path);
  ASSERT_EQ(IOOpen(&h, IOSPEC_WIDEPATH, wide.c_str(), 1), 0);
  uint8_t units[256];
  std::memset(units, 'X', sizeof units);
  ASSERT_EQ(h->getinfo(h, IOINFO_NAME, units), 0);
  // The same 256 bytes hold 128 units: the last 127 of the path, then a zero unit.
  EXPECT_EQ(units[254] | units[255], 0);
  for (size_t i = 0; i < 127; ++i)
    ASSERT_EQ(units[2 * i] | (units[2 * i + 1] << 8), wide[wide.size() - 127 + i]) << i;
  h->close(h);
}

TEST_F(HostLayer, MemoryBlocksAreOnlyRead) {
  // The block lies in a read-only page: any write into it would fault.
  long page = sysconf(_SC_PAGESIZE);
  // Mapped writable so that the signature can be copied in, then protected before the library sees
  // it.
  void* mem = mmap(nullptr, static_cast<size_t>(page), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mem, MAP_FAILED);
  const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::memcpy(mem, png, sizeof png);
  ASSERT_EQ(mprotect(mem, static_cast<size_t>(page), PROT_READ), 0);

  IOMemorySpec spec{mem, static_cast<uint32_t>(page), nullptr};
  FormatId id = 0;
  EXPECT_EQ(FIIdFile(IOSPEC_MEMORY, &spec, FIFLAG_EXTTEXT, &id), 0);
  EXPECT_EQ(id, 1574);

  IOHandle* h = nullptr;
  ASSERT_EQ(IOOpen(&h, IOSPEC_MEMORY, &spec, 1), 0);
  uint8_t name[256];
  std::memset(name, 'X', sizeof name);
  // The call fails, but it still replaces the filler with an empty string.
  EXPECT_NE(h->getinfo(h, IOINFO_NAME, name), 0) << "a block without a name has none";
  EXPECT_EQ(name[0], 0);
  h->close(h);
  munmap(mem, static_cast<size_t>(page));

  IOMemorySpec empty{nullptr, 0, "empty"};
  ASSERT_EQ(IOOpen(&h, IOSPEC_MEMORY, &empty, 1), 0);
  uint8_t buf[16];
  uint32_t count = 99;
  ASSERT_EQ(h->read(h, buf, 16, &count), 0);
  EXPECT_EQ(count, 0u);
  h->close(h);
}

TEST_F(HostLayer, IdentifiesAFileByPath) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  std::string path = Write("photo.png", png);
  // FIIdFile gives no handle back to the caller, so a descriptor it left open would show only in
  // this count.
  int before = OpenDescriptors();
  FormatId id = 0;
  EXPECT_EQ(FIIdFile(IOSPEC_PATH, path.c_str(), 0, &id), 0);
  EXPECT_EQ(id, 1574);
  EXPECT_EQ(OpenDescriptors(), before) << "the handle's descriptor is closed with it";
}

TEST(Options, SetGetAndSizes) {
  UTOptionSet* set = UTCreateOptionSet();
  ASSERT_NE(set, nullptr);
  // size works both ways: it gives the room on entry and the length of the stored value on return.
  uint32_t value = 0x12345678, got = 0, size = 4;
  EXPECT_NE(UTGetOption(set, FIOPT_IDFLAGS, &got, &size), 0) << "not set yet";
  ASSERT_EQ(UTSetOption(set, FIOPT_IDFLAGS, &value, 4), 0);
  // Fifteen characters and the terminator make 16 bytes, the longest value accepted; 17 are
  // refused below.
  ASSERT_EQ(UTSetOption(set, 7, "sixteen bytes!!", 16), 0);
  ASSERT_EQ(UTGetOption(set, FIOPT_IDFLAGS, &got, &size), 0);
  EXPECT_EQ(got, value);
  EXPECT_EQ(size, 4u);

  // Room for more than the value: its own size comes back.
  char text[32] = {};
  size = sizeof text;
  ASSERT_EQ(UTGetOption(set, 7, text, &size), 0);
  EXPECT_EQ(size, 16u);
  EXPECT_STREQ(text, "sixteen bytes!!");
  // Too little room: refused, nothing stored, the needed size reported.
  char small[8];
  std::memset(small, 'X', sizeof small);
  size = sizeof small;
  EXPECT_NE(UTGetOption(set, 7, small, &size), 0);
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(small[0], 'X');

  // Setting again replaces, also with a shorter value.
  uint16_t two = 3;
  ASSERT_EQ(UTSetOption(set, FIOPT_IDFLAGS, &two, 2), 0);
  // Cleared because only two bytes are stored now; the upper half would otherwise keep 0x1234 from
  // the earlier value. The comparison with 3 relies on a little-endian host.
  got = 0;
  size = 4;
  ASSERT_EQ(UTGetOption(set, FIOPT_IDFLAGS, &got, &size), 0);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(got, 3u);

  // Bad arguments.
  char big[17] = {};
  EXPECT_NE(UTSetOption(set, 8, big, 17), 0);
  EXPECT_NE(UTSetOption(set, 8, nullptr, 4), 0);
  EXPECT_NE(UTSetOption(nullptr, 8, big, 4), 0);
  // Number 8 was never set, since each attempt above was refused.
  EXPECT_NE(UTGetOption(set, 8, big, &size), 0);
  EXPECT_NE(UTGetOption(set, FIOPT_IDFLAGS, &got, nullptr), 0);
  size = 4;
  EXPECT_NE(UTGetOption(nullptr, FIOPT_IDFLAGS, &got, &size), 0);
  // Set again before the call, because a refused get may change it, as the case with too little
  // room shows.
  size = 4;
  EXPECT_NE(UTGetOption(set, FIOPT_IDFLAGS, nullptr, &size), 0);
  UTDestroyOptionSet(set);
  UTDestroyOptionSet(nullptr);
}

TEST(Options, TheGlobalSet) {
  // Holds only if no earlier test in the process left a set installed. This test ends with none
  // installed either.
  ASSERT_EQ(UTGetGlobalOptionSet(), nullptr);
  UTOptionSet* set = UTCreateOptionSet();
  UTOptionSet* other = UTCreateOptionSet();
  ASSERT_NE(set, nullptr);
  ASSERT_NE(other, nullptr);
  UTSetGlobalOptionSet(set);
  EXPECT_EQ(UTGetGlobalOptionSet(), set);

  // The driver reads the installed set's option: text identification on.
  uint32_t on = 1;
  // The option is set after the installation and still takes effect, so the driver works with the
  // installed set itself.
  ASSERT_EQ(UTSetOption(set, FIOPT_IDFLAGS, &on, 4), 0);
  const char text[] = "zq zq zq zq zq zq zq zq zq zq zq zq\n";
  // The length leaves out the terminating zero, which is not part of the text.
  IOMemorySpec spec{text, sizeof text - 1, "notes"};
  FormatId id = 0;
  ASSERT_EQ(FIIdFile(IOSPEC_MEMORY, &spec, 0, &id), 0);
  EXPECT_EQ(id, FIID_TEXT);

  // Destroying a set that is not installed leaves the installed one.
  UTDestroyOptionSet(other);
  EXPECT_EQ(UTGetGlobalOptionSet(), set);
  // Destroying the installed set uninstalls it.
  UTDestroyOptionSet(set);
  EXPECT_EQ(UTGetGlobalOptionSet(), nullptr);
  // The same block with the same flags argument of 0 is unknown again, so the answer FIID_TEXT
  // came from the option.
  ASSERT_EQ(FIIdFile(IOSPEC_MEMORY, &spec, 0, &id), 0);
  EXPECT_EQ(id, FIID_UNKNOWN);
}

TEST(Strings, AnUnknownNumberLeavesAnEmptyString) {
  char name[32];
  std::memset(name, 'X', sizeof name);
  EXPECT_NE(UTGetString(5, name, sizeof name, 0), 0);
  EXPECT_EQ(name[0], 0);
  EXPECT_NE(UTGetString(5, nullptr, 0, 0), 0);
}

}  // namespace
