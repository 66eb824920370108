// zovfi: tells each file's format from its contents.
#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/identify_path.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/paths.h"
#include "cli/records.h"
#include "sig/table.h"
#include "zovfi.h"
#include "zovut_formats.h"

namespace {

constexpr const char* kVersion = "0.1.0";

// One path's output: its line for standard output and, when it could not be
// read, its message for standard error.
struct Printed {
  std::string out, err;
};

Printed Format(const Options& options, const PathResult& r) {
  Printed p{FormatResult(options, r) + '\n', ""};
  if (r.kind == PathResult::Error) p.err = FormatError(r) + '\n';
  return p;
}

struct Printer {
  bool failed = false;
  void Print(const Printed& p) {
    std::fwrite(p.out.data(), 1, p.out.size(), stdout);
    if (!p.err.empty()) {
      failed = true;
      std::fflush(stdout);
      std::fwrite(p.err.data(), 1, p.err.size(), stderr);
    }
  }
};

// Identifies paths on a pool of workers while the producer goes on, and prints
// the results in the order the paths were produced. At most `window` results
// are in flight, so memory stays flat however long the list is. Paths found by
// a walk are handed over in batches, so that a worker is woken once for
// several; a path the user named goes at once, so that answers keep pace with
// a list that is still being written.
class Pipeline {
 public:
  Pipeline(const Options& o, Printer& printer, unsigned jobs)
      : options_(o), printer_(printer), jobs_(jobs), window_(jobs * 64), slots_(window_) {
    for (unsigned i = 0; i < jobs; ++i) workers_.emplace_back([this] { Work(); });
  }

  void Add(PathItem item) {
    const bool now = item.top_level;
    pending_.push_back(std::move(item));
    if (now || pending_.size() >= kBatch) Flush();
  }

  void Finish() {
    Flush();
    std::unique_lock lock(mutex_);
    done_ = true;
    work_.notify_all();
    while (printed_ < produced_) {
      ready_.wait(lock, [&] { return slots_[printed_ % window_].has_value(); });
      PrintReady(lock);
    }
    lock.unlock();
    for (std::thread& t : workers_) t.join();
  }

 private:
  static constexpr size_t kBatch = 16;

  struct Job {
    size_t seq;
    PathItem item;
  };

  // Hands the pending paths to the workers. The producer prints too: while
  // the window is full it prints what is ready and waits for the oldest
  // result in flight.
  void Flush() {
    if (pending_.empty()) return;
    std::unique_lock lock(mutex_);
    for (PathItem& item : pending_) {
      for (;;) {
        PrintReady(lock);
        if (produced_ - printed_ < window_) break;
        work_.notify_all();
        ready_.wait(lock);
      }
      queue_.push_back({produced_++, std::move(item)});
    }
    pending_.clear();
    if (queue_.size() > 1) work_.notify_all(); else work_.notify_one();
  }

  void Work() {
    // A descriptor table of its own: the files a worker opens and closes are
    // its alone, and workers opening files side by side then do not wait on
    // one table's lock. Where the system refuses, the shared table serves.
    unshare(CLONE_FILES);
    const uint32_t flags = options_.text ? FIFLAG_EXTTEXT : 0;
    const bool all = options_.mode == Mode::All;
    std::vector<Job> jobs;
    std::vector<std::pair<size_t, Printed>> done;
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return done_ || !queue_.empty(); });
      if (queue_.empty()) return;
      // A share of what is waiting, so that the others find work too.
      size_t take = std::clamp<size_t>(queue_.size() / jobs_, 1, 8);
      for (; take > 0 && !queue_.empty(); --take) {
        jobs.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
      lock.unlock();
      for (Job& job : jobs)
        done.emplace_back(job.seq, Format(options_, IdentifyPath(job.item, flags, options_.follow_links, all)));
      jobs.clear();
      lock.lock();
      for (auto& [seq, printed] : done) slots_[seq % window_] = std::move(printed);
      done.clear();
      ready_.notify_all();
    }
  }

  // Prints the results that are next in order; called with the lock held.
  void PrintReady(std::unique_lock<std::mutex>& lock) {
    while (printed_ < produced_ && slots_[printed_ % window_].has_value()) {
      Printed p = std::move(*slots_[printed_ % window_]);
      slots_[printed_ % window_].reset();
      ++printed_;
      lock.unlock();
      printer_.Print(p);
      lock.lock();
    }
  }

  const Options& options_;
  Printer& printer_;
  const unsigned jobs_;
  const size_t window_;
  std::vector<std::optional<Printed>> slots_;
  std::deque<Job> queue_;
  std::vector<PathItem> pending_;  // the producer's own, not yet handed over
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable work_, ready_;
  size_t produced_ = 0, printed_ = 0;
  bool done_ = false;
};

int ListFormats() {
  uint16_t cursor = 0;
  FormatId id = 0;
  char name[256];
  for (int more = FIGetFirstId(&cursor, &id, name, sizeof name); more;
       more = FIGetNextId(&cursor, &id, name, sizeof name)) {
    const UTFormatInfo* f = UTFindFormat(id);
    std::printf("%u\t%s\t%s\n", id, name, f ? f->mime : "");
  }
  return 0;
}

int Identify(const Options& o) {
  Printer printer;
  unsigned jobs = o.jobs ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
  std::string error;
  bool listed;
  if (jobs == 1) {
    const uint32_t flags = o.text ? FIFLAG_EXTTEXT : 0;
    listed = ProducePaths(
        o, [&](PathItem item) {
          printer.Print(Format(o, IdentifyPath(item, flags, o.follow_links, o.mode == Mode::All)));
        },
        error);
  } else {
    Pipeline pipeline(o, printer, jobs);
    listed = ProducePaths(o, [&](PathItem item) { pipeline.Add(std::move(item)); }, error);
    pipeline.Finish();
  }
  std::fflush(stdout);
  if (!listed) {
    std::fprintf(stderr, "zovfi: %s\n", error.c_str());
    return 2;
  }
  return printer.failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "zovfi: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  switch (options.mode) {
    case Mode::Help:
      std::fputs(kUsage, stdout);
      return 0;
    case Mode::Version:
      std::printf("zovfi %s\n", kVersion);
      return 0;
    case Mode::List:
      return ListFormats();
    case Mode::DumpTable:
      return std::fwrite(FIBuiltinTable.code, 1, FIBuiltinTable.size, stdout) == FIBuiltinTable.size ? 0 : 1;
    case Mode::ListRecords:
      return ListRecords();
    default:
      return Identify(options);
  }
}
