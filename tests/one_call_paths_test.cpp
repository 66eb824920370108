// The one-call path, block and descriptor entry points: the same answer
// whichever way the bytes arrive, errno-style errors for what cannot be
// read, and special files opened only when asked for.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compound_doc.h"
#include "zovfi.h"

namespace {

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(32, '\0');
const std::string kText = "The quick brown fox jumps over the lazy dog, again and again.\n";

class OneCallPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zovfi-onecall-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    for (const std::string& p : made_) unlink(p.c_str());
    rmdir(dir_.c_str());
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    made_.push_back(path);
    return path;
  }
  std::string Fifo(const std::string& name) {
    const std::string path = dir_ + "/" + name;
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    made_.push_back(path);
    return path;
  }

  std::string dir_;
  std::vector<std::string> made_;
};

void ExpectSame(const zovfi_result& a, const zovfi_result& b, const std::string& what) {
  EXPECT_EQ(a.id, b.id) << what;
  EXPECT_STREQ(a.basis, b.basis) << what;
  EXPECT_STREQ(a.name, b.name) << what;
  EXPECT_EQ(a.encoding == nullptr, b.encoding == nullptr) << what;
}

TEST_F(OneCallPaths, PathBlockAndDescriptorGiveOneAnswer) {
  const std::vector<uint8_t> zero(16, 0);
  const std::vector<uint8_t> doc = BuildCompound(
      zero, {DocItem{"WordDocument", {0xEC, 0xA5, 0xC1, 0x00, 0, 0, 0, 0}, false, {}},
             DocItem{kSummaryName, SummaryStream("Microsoft Word 8.0"), false, {}}});
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"image.png", kPng},
      {"notes.txt", kText},
      {"empty", ""},
      {"letter.doc", std::string(doc.begin(), doc.end())},
  };
  for (unsigned flags : {0u, FIFLAG_EXTTEXT, FIFLAG_EXTENDED | FIFLAG_EXTTEXT}) {
    for (const Case& c : cases) {
      const std::string what = std::string(c.name) + " flags " + std::to_string(flags);
      const std::string path = Write(c.name, c.bytes);
      zovfi_result by_path, by_block, by_fd, by_handle;
      ASSERT_EQ(zovfi_identify_path(path.c_str(), flags, &by_path), 0) << what;
      ASSERT_EQ(zovfi_identify_buffer(c.bytes.data(), c.bytes.size(), path.c_str(), flags, &by_block), 0)
          << what;
      IOHandle* h = nullptr;
      ASSERT_EQ(IOOpen(&h, IOSPEC_PATH, path.c_str(), 1), 0);
      zovfi_identify_handle(h, flags, &by_handle);
      h->close(h);

      const int fd = open(path.c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(lseek(fd, 3, SEEK_SET), 3);
      ASSERT_EQ(zovfi_identify_fd(fd, flags, &by_fd), 0) << what;
      EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 3) << what << ": the descriptor moved";
      close(fd);

      ExpectSame(by_path, by_handle, what + " by path");
      ExpectSame(by_block, by_handle, what + " by block");
      ExpectSame(by_fd, by_handle, what + " by descriptor");
    }
  }
  zovfi_result r;
  ASSERT_EQ(zovfi_identify_path((dir_ + "/image.png").c_str(), 0, &r), 0);
  EXPECT_EQ(r.id, 1574);
  EXPECT_STREQ(r.mime, "image/png");
}

TEST_F(OneCallPaths, ErrorsAnswerNegativeErrnoAndSetErrno) {
  const std::string fifo = Fifo("pipe");
  const std::string file = Write("file", kText);
  struct Case {
    std::string what, path;
    unsigned flags;
    int code;
  } cases[] = {
      {"missing file", dir_ + "/missing", 0, ENOENT},
      {"empty path", "", 0, ENOENT},
      {"under a file", file + "/below", 0, ENOTDIR},
      {"directory", dir_, 0, EISDIR},
      {"directory with special files", dir_, FIFLAG_SPECIAL, EISDIR},
      {"fifo", fifo, FIFLAG_EXTTEXT, EINVAL},
      {"character device", "/dev/null", FIFLAG_EXTTEXT, EINVAL},
  };
  for (const Case& c : cases) {
    zovfi_result r;
    r.id = 77;
    errno = 0;
    EXPECT_EQ(zovfi_identify_path(c.path.c_str(), c.flags, &r), -c.code) << c.what;
    EXPECT_EQ(errno, c.code) << c.what;
    EXPECT_EQ(r.id, 0) << c.what;
    EXPECT_STREQ(r.basis, "none") << c.what;
    EXPECT_STREQ(zovfi_strerror(-c.code), std::strerror(c.code)) << c.what;
  }
  zovfi_result r;
  EXPECT_EQ(zovfi_identify_path(nullptr, 0, &r), -EINVAL);
  EXPECT_EQ(zovfi_identify_path(file.c_str(), 0, nullptr), -EINVAL);
  EXPECT_EQ(zovfi_identify_buffer(nullptr, 4, nullptr, 0, &r), -EINVAL);
  // No bytes at all is an empty block, answered as an empty file is.
  zovfi_result empty_file;
  ASSERT_EQ(zovfi_identify_path(Write("empty", "").c_str(), FIFLAG_EXTTEXT, &empty_file), 0);
  EXPECT_EQ(zovfi_identify_buffer(nullptr, 0, nullptr, FIFLAG_EXTTEXT, &r), 0);
  EXPECT_EQ(r.id, empty_file.id);
  EXPECT_EQ(zovfi_identify_fd(-1, 0, &r), -EBADF);
  const int closed = open(file.c_str(), O_RDONLY);
  close(closed);
  EXPECT_EQ(zovfi_identify_fd(closed, 0, &r), -EBADF);
  EXPECT_EQ(errno, EBADF);
  EXPECT_STREQ(zovfi_strerror(0), std::strerror(0));
}

TEST_F(OneCallPaths, UnreadableFileIsEacces) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string path = Write("locked", kText);
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  zovfi_result r;
  EXPECT_EQ(zovfi_identify_path(path.c_str(), 0, &r), -EACCES);
  EXPECT_EQ(errno, EACCES);
}

// An empty file is answered from its size: with no descriptor left to open
// it still answers, where a file with bytes cannot.
TEST_F(OneCallPaths, EmptyFilesAreAnsweredWithoutAnOpen) {
  const std::string empty = Write("empty.txt", ""), full = Write("full.txt", kText);
  zovfi_result opened;
  ASSERT_EQ(zovfi_identify_path(empty.c_str(), 0, &opened), 0);
  const int lowest_free = dup(0);
  ASSERT_GE(lowest_free, 0);
  close(lowest_free);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit none = before;
  none.rlim_cur = static_cast<rlim_t>(lowest_free);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  zovfi_result builtin, extended, with_bytes;
  const int empty_rc = zovfi_identify_path(empty.c_str(), 0, &builtin);
  const int extended_rc = zovfi_identify_path(empty.c_str(), FIFLAG_EXTENDED, &extended);
  const int full_rc = zovfi_identify_path(full.c_str(), 0, &with_bytes);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
  EXPECT_EQ(empty_rc, 0);
  EXPECT_EQ(builtin.id, opened.id);  // the answer of the built-in table, as when it was opened
  EXPECT_EQ(extended_rc, 0);
  EXPECT_STREQ(extended.label, "empty");
  EXPECT_EQ(full_rc, -EMFILE);
}

TEST_F(OneCallPaths, SpecialFilesAreReadOnlyWhenAskedFor) {
  zovfi_result r;
  // /dev/zero never ends: the read stops at its bound.
  ASSERT_EQ(zovfi_identify_path("/dev/zero", FIFLAG_SPECIAL, &r), 0);
  EXPECT_NE(r.id, 0);
  // A FIFO with no writer is empty at once; one with a writer gives its bytes.
  const std::string fifo = Fifo("pipe");
  ASSERT_EQ(zovfi_identify_path(fifo.c_str(), FIFLAG_SPECIAL | FIFLAG_EXTTEXT, &r), 0);
  zovfi_result empty;
  zovfi_identify_buffer("", 0, nullptr, FIFLAG_EXTTEXT, &empty);
  EXPECT_EQ(r.id, empty.id);

  // A pipe through a descriptor: refused without the flag, read with it.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], kPng.data(), kPng.size()), static_cast<ssize_t>(kPng.size()));
  close(ends[1]);
  EXPECT_EQ(zovfi_identify_fd(ends[0], 0, &r), -EINVAL);
  ASSERT_EQ(zovfi_identify_fd(ends[0], FIFLAG_SPECIAL, &r), 0);
  EXPECT_EQ(r.id, 1574);
  close(ends[0]);

  // A socket path cannot be opened, even when asked for.
  const std::string sock = dir_ + "/sock";
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(sock.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  made_.push_back(sock);
  EXPECT_EQ(zovfi_identify_path(sock.c_str(), 0, &r), -EINVAL);
  EXPECT_LT(zovfi_identify_path(sock.c_str(), FIFLAG_SPECIAL, &r), 0);
  close(s);
}

TEST_F(OneCallPaths, BlocksOver4GiBAreIdentifiedFromTheirFirst4GiB) {
  // Untouched anonymous pages cost no memory: only the start and the end of
  // the 4 GiB are read.
  const size_t size = (size_t{1} << 32) + 4096;
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                   -1, 0);
  if (map == MAP_FAILED) GTEST_SKIP() << "no 4 GiB of address space";
  std::memcpy(map, kPng.data(), kPng.size());
  zovfi_result whole, first;
  EXPECT_EQ(zovfi_identify_buffer(map, size, "big", FIFLAG_EXTENDED, &whole), 0);
  EXPECT_EQ(zovfi_identify_buffer(map, 0xFFFFFFFFu, "big", FIFLAG_EXTENDED, &first), 0);
  EXPECT_EQ(whole.id, 1574);
  ExpectSame(whole, first, "4 GiB + 4 KiB against 4 GiB - 1");
  munmap(map, size);
}

}  // namespace
