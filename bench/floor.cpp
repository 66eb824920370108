// The safe floor a path costs a tool that never opens a device: look at the
// path, open it without waiting or taking a terminal, check the descriptor,
// read its first 4 KB and, for a file over 8 KB, its last 4 KB, close. One
// line per path, as a tool prints.
//   zovfi_floor LIST   (one path a line)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr size_t kBlock = 4096;
constexpr off_t kTailFrom = 2 * kBlock;

long Visit(const char* path) {
  struct stat info;
  if (lstat(path, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  const int fd = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  char buf[kBlock];
  long got = -1;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    got = read(fd, buf, sizeof buf);
    if (info.st_size > kTailFrom) got += pread(fd, buf, sizeof buf, info.st_size - static_cast<off_t>(kBlock));
  }
  close(fd);
  return got;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zovfi_floor LIST\n");
    return 2;
  }
  FILE* list = std::fopen(argv[1], "r");
  if (list == nullptr) return 1;
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t n;
  while ((n = getline(&line, &capacity, list)) > 0) {
    if (line[n - 1] == '\n') line[n - 1] = 0;
    std::printf("%s: %ld\n", line, Visit(line));
  }
  std::free(line);
  std::fclose(list);
  return 0;
}
