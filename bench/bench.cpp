// What identification costs, side by side in one interleaved run: the tool
// over a list of paths beside the safe floor program and file(1); libmagic's
// magic_file and magic_buffer beside the library on the same paths and
// memory blocks; one small file as a whole process; the tool's -j curve
// against what the machine gives N CPU-bound processes in the same run; and
// the time per family of compound documents and files over 8 KB.
//   zovfi_bench [--files N] [--list N] [--reps R] [--walk DIR]... [--baseline TOOL] [ROOT...]
// --baseline runs another build of the tool beside this one's, over the same
// list, for start-up and at -j 1 and -j 8.
//   zovfi_bench --spin N   (the capacity probe's CPU-bound child)
#include <fcntl.h>
#include <magic.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "api/identify.h"
#include "bench/corpus.h"
#include "reader/reader.h"
#include "zovfi.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kOverEightKB = 8192;
constexpr int kJobs[] = {1, 2, 4, 8};
constexpr int kStartups = 40;  // processes per method and repetition

std::atomic<uintptr_t> sink;  // keeps results alive

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Runs a command with its output thrown away; answers the wall time in
// seconds, or a negative number when it failed.
pid_t Spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool Reap(pid_t pid) {
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status);
}

double RunCommand(const std::vector<std::string>& argv) {
  const auto t0 = Clock::now();
  if (!Reap(Spawn(argv))) return -1;
  return Seconds(t0);
}

// N copies of a command at once: the wall time until all have ended.
double RunTogether(const std::vector<std::string>& argv, int copies) {
  const auto t0 = Clock::now();
  std::vector<pid_t> pids;
  for (int i = 0; i < copies; ++i) pids.push_back(Spawn(argv));
  bool ok = true;
  for (pid_t pid : pids) ok = Reap(pid) && ok;
  return ok ? Seconds(t0) : -1;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The capacity probe's work: a fixed amount of arithmetic.
int Spin(uint64_t rounds) {
  uint64_t x = 88172645463325252ull;
  for (uint64_t i = 0; i < rounds; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
  }
  return static_cast<int>(x & 1);
}

FormatId BuiltinBlock(const CorpusFile& f) {
  FormatId id = 0;
  IOMemorySpec spec{f.bytes.data(), static_cast<uint32_t>(f.bytes.size()), f.path.c_str()};
  IOHandle* h = nullptr;
  if (IOOpen(&h, IOSPEC_MEMORY, &spec, 1) != 0) return 0;
  FIIdHandle(h, FIFLAG_EXTTEXT, &id);
  h->close(h);
  return id;
}

FormatId ExtendedBlock(const CorpusFile& f) {
  zovfi_result r{};
  zovfi_identify_buffer(f.bytes.data(), f.bytes.size(), f.path.c_str(), FIFLAG_EXTENDED | FIFLAG_EXTTEXT, &r);
  return r.id;
}

FormatId ExtendedPath(const std::string& path) {
  zovfi_result r{};
  zovfi_identify_path(path.c_str(), FIFLAG_EXTENDED | FIFLAG_EXTTEXT, &r);
  return r.id;
}

FormatId BuiltinPath(const std::string& path) {
  zovfi_result r{};
  zovfi_identify_path(path.c_str(), FIFLAG_EXTTEXT, &r);
  return r.id;
}

// The built-in table through a path's handle, or the tables with the
// extended one but none of the refiners: what the extended table alone adds.
FormatId HandlePath(const std::string& path, bool tables) {
  IOHandle* h = nullptr;
  if (IOOpen(&h, IOSPEC_PATH, path.c_str(), 1) != 0) return 0;
  FormatId id = 0;
  FIIdOptions options;
  options.refine = false;
  FIIdentify(h, tables ? FIFLAG_EXTENDED | FIFLAG_EXTTEXT : FIFLAG_EXTTEXT, &id, options);
  h->close(h);
  return id;
}

FormatId TablesBlock(const CorpusFile& f) {
  FormatId id = 0;
  IOMemorySpec spec{f.bytes.data(), static_cast<uint32_t>(f.bytes.size()), f.path.c_str()};
  IOHandle* h = nullptr;
  if (IOOpen(&h, IOSPEC_MEMORY, &spec, 1) != 0) return 0;
  FIIdOptions options;
  options.refine = false;
  FIIdentify(h, FIFLAG_EXTENDED | FIFLAG_EXTTEXT, &id, options);
  h->close(h);
  return id;
}

// What the floor program does for one path, in this process.
void Floor(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  char buf[4096];
  if (fstat(fd, &info) == 0) {
    sink += static_cast<uintptr_t>(read(fd, buf, sizeof buf));
    if (info.st_size > kOverEightKB) sink += static_cast<uintptr_t>(pread(fd, buf, sizeof buf, info.st_size - 4096));
  }
  close(fd);
}

// A pass over the whole corpus, timed as one: the per-file cost amortised.
struct Pass {
  const char* name;
  std::function<void()> run;
  std::vector<double> seconds;  // one per repetition
};

bool IsCompound(const std::string& path) {
  IOHandle* h = nullptr;
  if (IOOpen(&h, IOSPEC_PATH, path.c_str(), 1) != 0) return false;
  const bool compound = h->getinfo(h, IOINFO_COMPOUND, nullptr) == 0;
  h->close(h);
  return compound;
}

std::string Sibling(const char* argv0, const std::string& relative) {
  std::string self = argv0;
  const size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/" + relative;
}

void PrintLoad(const char* when) {
  double load[3] = {};
  getloadavg(load, 3);
  std::printf("%s: %ld cores online, load average %.2f %.2f %.2f\n", when, sysconf(_SC_NPROCESSORS_ONLN),
              load[0], load[1], load[2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--spin") == 0) return Spin(std::strtoull(argv[2], nullptr, 10));
  size_t files = 3000, listed = 15000;
  int reps = 5;
  std::vector<std::string> roots;
  // -r walks fixed trees: one of a few thousand files in small directories,
  // whose run is short enough that the start of a process and of its threads
  // weighs, and one of tens of thousands, where the walk's own throughput
  // does. --walk (repeatable) names others instead.
  std::vector<std::string> walk_roots;
  const std::vector<std::string> kDefaultWalks = {"/usr/share/doc", "/usr/include"};
  std::string baseline;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--files" && i + 1 < argc) files = std::strtoul(argv[++i], nullptr, 10);
    else if (a == "--list" && i + 1 < argc) listed = std::strtoul(argv[++i], nullptr, 10);
    else if (a == "--reps" && i + 1 < argc) reps = std::atoi(argv[++i]);
    else if (a == "--walk" && i + 1 < argc) walk_roots.push_back(argv[++i]);
    else if (a == "--baseline" && i + 1 < argc) baseline = argv[++i];
    else roots.push_back(a);
  }
  if (roots.empty()) roots = {"/usr/share", "/usr/lib"};
  if (walk_roots.empty())
    for (const std::string& root : kDefaultWalks)
      if (IsDirectory(root)) walk_roots.push_back(root);
  const std::string tool = Sibling(argv[0], "../zovfi"), floor_tool = Sibling(argv[0], "zovfi_floor");
  const std::string self = argv[0];
  PrintLoad("start");

  char dir_template[] = "/tmp/zovfi-bench-XXXXXX";
  const std::string work_dir = mkdtemp(dir_template) ? dir_template : "/tmp/zovfi-bench";
  const std::vector<std::string> all = FindFiles(roots);
  std::vector<CorpusFile> corpus = BuildCorpus(Spread(all, files), work_dir);
  const size_t synthesized = std::count_if(corpus.begin(), corpus.end(), [](auto& f) { return f.synthesized; });
  std::printf("in-process corpus: %zu files (%zu from this machine, %zu synthesized from records)\n",
              corpus.size(), corpus.size() - synthesized, synthesized);
  const std::vector<std::string> long_list = Spread(all, listed);
  const std::string list_path = work_dir + "/list";
  {
    std::ofstream out(list_path);
    for (const std::string& p : long_list) out << p << '\n';
  }
  std::printf("process runs: a list of %zu paths; -r over", long_list.size());
  for (const std::string& root : walk_roots) std::printf(" %s (%zu files)", root.c_str(), FindFiles({root}).size());
  std::printf("\n");

  magic_t cookie = magic_open(MAGIC_NONE);
  if (cookie == nullptr || magic_load(cookie, nullptr) != 0) {
    std::fprintf(stderr, "libmagic could not load its database\n");
    return 1;
  }

  // Files that are compound documents or over 8 KB, by the family named:
  // the corpus's, and the test fixtures', which hold compound documents this
  // machine may not have.
  std::vector<CorpusFile> fixtures = LoadFiles(FindFiles({ZOVFI_FIXTURES_DIR}));
  const size_t own_files = corpus.size();
  for (CorpusFile& f : fixtures) corpus.push_back(std::move(f));
  std::map<std::string, std::vector<size_t>> families;
  for (size_t i = 0; i < corpus.size(); ++i) {
    const CorpusFile& f = corpus[i];
    zovfi_result r{};
    zovfi_identify_path(f.path.c_str(), FIFLAG_EXTENDED | FIFLAG_EXTTEXT, &r);
    const bool compound = IsCompound(f.path);
    if (!compound && f.bytes.size() <= kOverEightKB) continue;
    if (!compound && i >= own_files) continue;
    std::string family = compound ? "compound: " : "over 8 KB: ";
    family.append(r.name != nullptr ? r.name : "?");
    families[family].push_back(i);
  }
  std::vector<std::vector<double>> family_nanos(corpus.size());
  std::vector<std::string> family_paths;
  for (const CorpusFile& f : corpus) family_paths.push_back(f.path);
  corpus.resize(own_files);  // the fixtures stay apart from the other passes

  // In-process passes, in the order they run in a repetition; each pair
  // whose ratio is shown stands side by side, so that both see the machine
  // alike.
  enum InProcessPass : size_t {
    kPathPass, kPathBuiltinPass, kHandlePathPass, kTablesPathPass, kFloorInPass, kMagicFilePass,
    kExtBlockPass, kBuiltinBlockPass, kTablesBlockPass, kMagicBufferPass, kFamiliesPass
  };
  std::vector<Pass> passes = {
      {"zovfi_identify_path, extended", [&] { for (auto& f : corpus) sink += ExtendedPath(f.path); }, {}},
      {"zovfi_identify_path, built-in", [&] { for (auto& f : corpus) sink += BuiltinPath(f.path); }, {}},
      {"path: FIIdHandle, built-in", [&] { for (auto& f : corpus) sink += HandlePath(f.path, false); }, {}},
      {"path: the tables alone, extended", [&] { for (auto& f : corpus) sink += HandlePath(f.path, true); }, {}},
      {"floor, in process", [&] { for (auto& f : corpus) Floor(f.path); }, {}},
      {"magic_file", [&] { for (auto& f : corpus) sink += reinterpret_cast<uintptr_t>(magic_file(cookie, f.path.c_str())); }, {}},
      {"block: zovfi_identify_buffer, extended", [&] { for (auto& f : corpus) sink += ExtendedBlock(f); }, {}},
      {"block: FIIdHandle, built-in", [&] { for (auto& f : corpus) sink += BuiltinBlock(f); }, {}},
      {"block: the tables alone, extended", [&] { for (auto& f : corpus) sink += TablesBlock(f); }, {}},
      {"block: magic_buffer",
       [&] {
         for (auto& f : corpus) sink += reinterpret_cast<uintptr_t>(magic_buffer(cookie, f.bytes.data(), f.bytes.size()));
       }, {}},
      {"families (per file)",
       [&] {
         for (auto& [name, members] : families)
           for (size_t i : members) {
             const auto t0 = Clock::now();
             sink += ExtendedPath(family_paths[i]);
             family_nanos[i].push_back(Seconds(t0) * 1e9);
           }
       }, {}},
  };
  // The passes over the list are process runs, each with its command. The
  // tool without the extended answers runs right after the tool, so that
  // the two see the machine alike.
  const size_t first_list_pass = passes.size();
  std::map<size_t, std::vector<std::string>> commands;
  auto add_run = [&](const char* name, std::vector<std::string> command) {
    commands[passes.size()] = std::move(command);
    passes.push_back({name, [] {}, {}});
    return passes.size() - 1;
  };
  const size_t tool_pass = add_run("tool --files-from -j 1", {tool, "-j", "1", "--files-from", list_path});
  const size_t builtin_tool_pass =
      add_run("tool --builtin-only --files-from -j 1", {tool, "--builtin-only", "-j", "1", "--files-from", list_path});
  const size_t floor_pass = add_run("floor program", {floor_tool, list_path});
  const size_t file_pass = add_run("file -f", {"/usr/bin/file", "-f", list_path});
  size_t baseline_pass = 0, baseline_j8_pass = 0, tool_j8_pass = 0;
  if (!baseline.empty()) {
    baseline_pass = add_run("baseline tool --files-from -j 1", {baseline, "-j", "1", "--files-from", list_path});
    baseline_j8_pass = add_run("baseline tool --files-from -j 8", {baseline, "-j", "8", "--files-from", list_path});
    tool_j8_pass = add_run("tool --files-from -j 8", {tool, "-j", "8", "--files-from", list_path});
  }

  // The -j curve and the probe: run after each other in every repetition.
  std::map<int, std::vector<double>> list_curve, probe;
  std::vector<std::map<int, std::vector<double>>> walk_curves(walk_roots.size());
  // The probe's work takes about as long as one thread of the tool over the list.
  uint64_t spin_rounds = 50'000'000;
  {
    const auto t0 = Clock::now();
    sink += static_cast<uintptr_t>(Spin(spin_rounds));
    const double one = std::max(Seconds(t0), 1e-3);
    const double tool_one = RunCommand({tool, "-j", "1", "--files-from", list_path});
    spin_rounds = static_cast<uint64_t>(static_cast<double>(spin_rounds) * std::max(tool_one, 0.05) / one);
  }
  std::vector<double> start_ours, start_file, start_baseline;
  const std::string small = corpus.front().path;

  for (const auto& f : corpus) Floor(f.path);  // warm the page cache
  for (int rep = 0; rep < reps; ++rep) {
    for (size_t k = 0; k < passes.size(); ++k) {
      const size_t at = (k + static_cast<size_t>(rep)) % passes.size();
      Pass& p = passes[at];
      const auto t0 = Clock::now();
      if (auto c = commands.find(at); c != commands.end()) {
        const double s = RunCommand(c->second);
        p.seconds.push_back(s < 0 ? 0 : s);
      } else {
        p.run();
        p.seconds.push_back(Seconds(t0));
      }
    }
    for (int j : kJobs) {
      const std::string n = std::to_string(j);
      list_curve[j].push_back(RunCommand({tool, "-j", n, "--files-from", list_path}));
      for (size_t w = 0; w < walk_roots.size(); ++w)
        walk_curves[w][j].push_back(RunCommand({tool, "-j", n, "-r", walk_roots[w]}));
      probe[j].push_back(RunTogether({self, "--spin", std::to_string(spin_rounds)}, j));
    }
    for (int i = 0; i < kStartups; ++i) {
      start_ours.push_back(RunCommand({tool, small}));
      start_file.push_back(RunCommand({"/usr/bin/file", small}));
      if (!baseline.empty()) start_baseline.push_back(RunCommand({baseline, small}));
    }
  }
  PrintLoad("end");

  auto per_file_us = [&](size_t index, size_t count) { return Median(passes[index].seconds) / count * 1e6; };
  std::printf("\nper file, amortised over a pass (median of %d interleaved repetitions):\n", reps);
  for (size_t i = 0; i < passes.size(); ++i) {
    if (i == kFamiliesPass) continue;
    std::printf("  %-40s %9.2f us\n", passes[i].name, per_file_us(i, i >= first_list_pass ? long_list.size() : corpus.size()));
  }
  // A ratio two ways: of the passes' medians, and the median of each
  // repetition's own ratio with their spread. Both passes of a pair go over
  // the same files.
  auto ratio = [&](const char* name, size_t a, size_t b) {
    std::vector<double> own;
    for (size_t r = 0; r < passes[a].seconds.size() && r < passes[b].seconds.size(); ++r)
      if (passes[b].seconds[r] > 0) own.push_back(passes[a].seconds[r] / passes[b].seconds[r]);
    const auto [low, high] = std::minmax_element(own.begin(), own.end());
    std::printf("  %-40s %8.2f %8.2f  (%.2f..%.2f)\n", name, Median(passes[a].seconds) / Median(passes[b].seconds),
                Median(own), own.empty() ? 0 : *low, own.empty() ? 0 : *high);
  };
  std::printf("\nratios (of the medians; the median of the repetitions' own, and their range):\n");
  if (!baseline.empty()) {
    std::printf("  baseline: %s\n", baseline.c_str());
    ratio("tool -j 1 / baseline -j 1", tool_pass, baseline_pass);
    ratio("tool -j 8 / baseline -j 8", tool_j8_pass, baseline_j8_pass);
  }
  ratio("tool -j 1 / floor program", tool_pass, floor_pass);
  ratio("tool -j 1 / tool --builtin-only -j 1", tool_pass, builtin_tool_pass);
  ratio("file(1) / tool -j 1", file_pass, tool_pass);
  ratio("zovfi_identify_path / floor in process", kPathPass, kFloorInPass);
  ratio("zovfi_identify_path, extended / built-in", kPathPass, kPathBuiltinPass);
  ratio("path: tables alone / built-in", kTablesPathPass, kHandlePathPass);
  ratio("magic_file / zovfi_identify_path", kMagicFilePass, kPathPass);
  ratio("magic_buffer / block, extended", kMagicBufferPass, kExtBlockPass);
  ratio("magic_buffer / block, built-in", kMagicBufferPass, kBuiltinBlockPass);
  ratio("magic_buffer / block, tables alone", kMagicBufferPass, kTablesBlockPass);
  ratio("block: extended / built-in", kExtBlockPass, kBuiltinBlockPass);
  ratio("block: tables alone / built-in", kTablesBlockPass, kBuiltinBlockPass);

  const double ours_start = Median(start_ours) * 1e3, file_start = Median(start_file) * 1e3;
  std::printf("\none small file, whole process (median of %zu): zovfi %.2f ms, file(1) %.2f ms, ratio %.2f\n",
              start_ours.size(), ours_start, file_start, ours_start / file_start);
  if (!baseline.empty())
    std::printf("  baseline %.2f ms; zovfi / baseline %.2f\n", Median(start_baseline) * 1e3,
                ours_start / (Median(start_baseline) * 1e3));

  std::printf("\n-j curve (median wall time; speed-up over -j 1; capacity: N CPU-bound processes "
              "against one; share = speed-up / capacity):\n");
  std::printf("  %3s %9s %12s %8s %8s", "N", "capacity", "list ms", "speedup", "share");
  for (const std::string& root : walk_roots) std::printf(" | -r %-22s %8s %8s", root.c_str(), "speedup", "share");
  std::printf("\n");
  const double list1 = Median(list_curve[1]), probe1 = Median(probe[1]);
  for (int j : kJobs) {
    const double ls = list1 / Median(list_curve[j]);
    const double capacity = j * probe1 / Median(probe[j]);
    std::printf("  %3d %9.2f %12.1f %8.2f %8.2f", j, capacity, Median(list_curve[j]) * 1e3, ls, ls / capacity);
    for (auto& curve : walk_curves) {
      const double ws = Median(curve[1]) / Median(curve[j]);
      std::printf(" | %22.1f ms %8.2f %8.2f", Median(curve[j]) * 1e3, ws, ws / capacity);
    }
    std::printf("\n");
  }

  std::printf("\nper family (zovfi_identify_path, extended; median per file; over 8 KB: families of 3 or more):\n");
  for (auto& [name, members] : families) {
    if (name.rfind("over", 0) == 0 && members.size() < 3) continue;
    std::vector<double> all_nanos;
    for (size_t i : members) all_nanos.insert(all_nanos.end(), family_nanos[i].begin(), family_nanos[i].end());
    std::printf("  %-60s %5zu files %9.2f us\n", name.c_str(), members.size(), Median(all_nanos) / 1000);
  }

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("\nmemory: one reader of %zu bytes per identification, on its stack; peak RSS %ld KB "
              "(includes the corpus held in memory and libmagic's database)\n",
              sizeof(FIReader), usage.ru_maxrss);
  magic_close(cookie);
  for (const CorpusFile& f : corpus)
    if (f.synthesized) std::remove(f.path.c_str());
  std::remove(list_path.c_str());
  rmdir(work_dir.c_str());
  return 0;
}
