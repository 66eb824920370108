// The one-call path, block and descriptor entry points on several threads at
// once answer as each call does alone (run under ThreadSanitizer by
// scripts/tsan.sh, which picks the tests named Threads*).
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "compound_doc.h"
#include "zovfi.h"

namespace {

struct Input {
  std::string path;
  std::string bytes;
};

enum class Via { Path, Buffer, Fd, Special };

// The answer as one string, so that any field that differs shows.
std::string Answer(const Input& in, Via via, unsigned flags) {
  zovfi_result r;
  int status = -1;
  switch (via) {
    case Via::Path:
      status = zovfi_identify_path(in.path.c_str(), flags, &r);
      break;
    case Via::Buffer:
      status = zovfi_identify_buffer(in.bytes.data(), in.bytes.size(), in.path.c_str(), flags, &r);
      break;
    case Via::Fd: {
      const int fd = open(in.path.c_str(), O_RDONLY | O_CLOEXEC);
      status = zovfi_identify_fd(fd, flags, &r);
      if (fd >= 0) close(fd);
      break;
    }
    case Via::Special: {
      int ends[2];
      if (pipe(ends) != 0) return "no pipe";
      // Small inputs fit in the pipe's buffer, so one thread writes and reads.
      const bool fits = in.bytes.size() <= 4096;
      if (fits && write(ends[1], in.bytes.data(), in.bytes.size()) < 0) status = -1;
      close(ends[1]);
      status = fits ? zovfi_identify_fd(ends[0], flags | FIFLAG_SPECIAL, &r)
                    : zovfi_identify_buffer(in.bytes.data(), in.bytes.size(), nullptr, flags, &r);
      close(ends[0]);
      break;
    }
  }
  if (status != 0) return std::string("error ") + zovfi_strerror(status);
  auto text = [](const char* s) { return s ? std::string(s) : std::string("-"); };
  return std::to_string(r.id) + "|" + text(r.name) + "|" + text(r.mime) + "|" + text(r.encoding) +
         "|" + text(r.label) + "|" + text(r.basis) + "|" + std::to_string(r.inner);
}

TEST(ThreadsOneCall, PathsBlocksAndDescriptorsAtOnceAnswerAsAlone) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/zovfi-onecall-threads-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::vector<uint8_t> zero(16, 0);
  const std::vector<uint8_t> doc = BuildCompound(
      zero, {DocItem{"Workbook", std::vector<uint8_t>(64, 7), false, {}}});
  std::vector<Input> inputs = {
      {"a.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(24, '\0')},
      {"b.gif", "GIF89a......"},
      {"notes.txt", "plain words on a line, and more words on the next line\n"},
      {"utf8.txt", "caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e, na\xc3\xaf" "ve fa\xc3\xa7" "ade\n"},
      {"empty", ""},
      {"workbook.xls", std::string(doc.begin(), doc.end())},
      {"long.bin", std::string(20000, '\x01')},
      {"missing", ""},
  };
  for (Input& in : inputs) {
    const std::string name = in.path;
    in.path = dir + "/" + name;
    if (name == "missing") continue;
    std::FILE* f = std::fopen(in.path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(in.bytes.data(), 1, in.bytes.size(), f);
    std::fclose(f);
  }

  struct Job {
    size_t input;
    Via via;
    unsigned flags;
  };
  std::vector<Job> jobs;
  std::vector<std::string> alone;
  for (size_t i = 0; i < inputs.size(); ++i)
    for (Via via : {Via::Path, Via::Buffer, Via::Fd, Via::Special})
      for (unsigned flags : {0u, FIFLAG_EXTTEXT | FIFLAG_EXTENDED}) {
        if (i + 1 == inputs.size() && via != Via::Path) continue;  // only a path can be missing
        jobs.push_back({i, via, flags});
        alone.push_back(Answer(inputs[i], via, flags));
      }
  EXPECT_EQ(alone.back(), std::string("error ") + zovfi_strerror(ENOENT));

  constexpr int kThreads = 4, kRounds = 5;
  std::atomic<int> mismatches{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int round = 0; round < kRounds; ++round)
        for (size_t k = 0; k < jobs.size(); ++k) {
          const size_t j = (k * 7 + static_cast<size_t>(t * 5 + round)) % jobs.size();
          if (Answer(inputs[jobs[j].input], jobs[j].via, jobs[j].flags) != alone[j]) ++mismatches;
        }
    });
  go = true;
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);

  for (const Input& in : inputs) unlink(in.path.c_str());
  rmdir(dir.c_str());
}

}  // namespace
