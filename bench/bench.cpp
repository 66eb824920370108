// Per-file cost of identification beside libmagic and the I/O floor.
//   zovfi_bench [--files N] [--reps R] [ROOT...]
#include <fcntl.h>
#include <magic.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "reader/reader.h"
#include "zovfi.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Method {
  const char* name;
  std::function<void(const CorpusFile&)> run;
  std::vector<double> nanos;  // one per file and repetition
};

std::atomic<uintptr_t> sink;  // keeps results alive

FormatId IdentifyPath(const CorpusFile& f, uint32_t flags) {
  FormatId id = 0;
  IOHandle* h = nullptr;
  if (IOOpen(&h, IOSPEC_PATH, f.path.c_str(), 1) != 0) return 0;
  FIIdHandle(h, flags, &id);
  h->close(h);
  return id;
}

FormatId IdentifyBlock(const CorpusFile& f) {
  FormatId id = 0;
  IOMemorySpec spec{f.bytes.data(), static_cast<uint32_t>(f.bytes.size()), f.path.c_str()};
  IOHandle* h = nullptr;
  if (IOOpen(&h, IOSPEC_MEMORY, &spec, 1) != 0) return 0;
  FIIdHandle(h, FIFLAG_EXTTEXT, &id);
  h->close(h);
  return id;
}

void Floor(const CorpusFile& f) {
  int fd = open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char buf[4096];
  sink += static_cast<uintptr_t>(read(fd, buf, sizeof buf));
  close(fd);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  size_t files = 3000;
  int reps = 5;
  std::vector<std::string> roots;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--files" && i + 1 < argc) files = std::strtoul(argv[++i], nullptr, 10);
    else if (a == "--reps" && i + 1 < argc) reps = std::atoi(argv[++i]);
    else roots.push_back(a);
  }
  if (roots.empty()) roots = {"/usr/share", "/usr/lib"};
  char dir_template[] = "/tmp/zovfi-bench-XXXXXX";
  std::string sample_dir = mkdtemp(dir_template) ? dir_template : "/tmp/zovfi-bench";
  std::vector<CorpusFile> corpus = BuildCorpus(roots, files, sample_dir);
  size_t synthesized = std::count_if(corpus.begin(), corpus.end(), [](auto& f) { return f.synthesized; });
  std::printf("corpus: %zu files (%zu from this machine, %zu synthesized from records)\n",
              corpus.size(), corpus.size() - synthesized, synthesized);

  magic_t cookie = magic_open(MAGIC_NONE);
  if (cookie == nullptr || magic_load(cookie, nullptr) != 0) {
    std::fprintf(stderr, "libmagic could not load its database\n");
    return 1;
  }

  std::vector<Method> methods = {
      {"zovfi path, text test", [](const CorpusFile& f) { sink += IdentifyPath(f, FIFLAG_EXTTEXT); }, {}},
      {"zovfi path, no text test", [](const CorpusFile& f) { sink += IdentifyPath(f, 0); }, {}},
      {"zovfi memory block", [](const CorpusFile& f) { sink += IdentifyBlock(f); }, {}},
      {"libmagic magic_file",
       [&](const CorpusFile& f) { sink += reinterpret_cast<uintptr_t>(magic_file(cookie, f.path.c_str())); }, {}},
      {"libmagic magic_buffer",
       [&](const CorpusFile& f) {
         sink += reinterpret_cast<uintptr_t>(magic_buffer(cookie, f.bytes.data(), f.bytes.size()));
       }, {}},
      {"floor: open, read 4096, close", Floor, {}},
  };

  // Warm the page cache, then interleave the methods so drift hits all alike.
  for (const CorpusFile& f : corpus) Floor(f);
  for (int rep = 0; rep < reps; ++rep) {
    for (size_t k = 0; k < methods.size(); ++k) {
      Method& m = methods[(k + rep) % methods.size()];
      for (const CorpusFile& f : corpus) {
        auto t0 = Clock::now();
        m.run(f);
        auto t1 = Clock::now();
        m.nanos.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
      }
    }
  }

  std::map<FormatId, int> composition;
  for (const CorpusFile& f : corpus) composition[IdentifyPath(f, FIFLAG_EXTTEXT)]++;
  std::printf("\ncomposition (ID: files):");
  int col = 0;
  for (auto [id, n] : composition) std::printf("%s%u: %d", col++ % 10 ? ", " : "\n  ", id, n);

  const double ours_path = Median(methods[0].nanos), ours_block = Median(methods[2].nanos);
  const double magic_file_ns = Median(methods[3].nanos), magic_buffer_ns = Median(methods[4].nanos);
  const double floor_ns = Median(methods[5].nanos);
  std::printf("\n\nmedian per-file cost over %d repetitions, %ld cores:\n", reps, sysconf(_SC_NPROCESSORS_ONLN));
  for (const Method& m : methods) std::printf("  %-32s %10.2f us\n", m.name, Median(m.nanos) / 1000);
  std::printf("\nratios:\n");
  std::printf("  zovfi path / floor               %8.2f\n", ours_path / floor_ns);
  std::printf("  libmagic file / zovfi path       %8.1f\n", magic_file_ns / ours_path);
  std::printf("  libmagic file / floor            %8.1f\n", magic_file_ns / floor_ns);
  std::printf("  libmagic buffer / zovfi block    %8.1f\n", magic_buffer_ns / ours_block);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("\nmemory: one reader block of %zu bytes per identification; peak RSS %ld KB "
              "(includes the corpus held in memory and libmagic's database)\n",
              sizeof(FIReader), usage.ru_maxrss);
  magic_close(cookie);
  for (const CorpusFile& f : corpus)
    if (f.synthesized) std::remove(f.path.c_str());
  rmdir(sample_dir.c_str());
  return 0;
}
