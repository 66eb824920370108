// zovfi: tells each file's format from its contents.
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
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
#include "cli/printer.h"
#include "cli/records.h"
#include "zovfi.h"
#include "zovut.h"
#include "zovut_formats.h"

namespace {

// Named paths up to this many are identified without a pool of threads.
constexpr size_t kFewPaths = 16;

constexpr const char* kVersion = "0.1.0";

// One path's line, ready to print.
struct Printed {
  std::string line, path;
  bool unreadable;
};

Printed Answer(const Options& options, const PathItem& item) {
  PathResult r = IdentifyPath(item, options);
  return Printed{FormatResult(options, r), r.path, r.kind == PathResult::Error};
}

// Identifies paths on a pool of workers while the producer goes on, and prints
// the results in the order the paths were produced. At most `window` results
// are in flight, so memory stays flat however long the list is. Paths are
// handed over in batches, so that a worker is woken once for many; the
// producer hands over what it holds before it waits for more of a list, so
// that answers keep pace with a list that is still being written. Workers
// start as batches come, so that a short list starts few threads.
//
// Whoever completes the oldest results prints them (a worker, or the
// producer), one printer at a time. While the producer waits for more of a
// list, every result printed is flushed at once: a reader who feeds the list
// line by line gets each answer without sending more.
class Pipeline {
 public:
  Pipeline(const Options& o, Printer& printer, unsigned jobs)
      : options_(o), printer_(printer), jobs_(jobs), window_(jobs * kWindowPerJob), slots_(window_) {}

  void Add(PathItem item) {
    waiting_ = false;
    pending_.push_back(std::move(item));
    if (pending_.size() >= kBatch) Flush();
  }

  // The producer is about to wait for input.
  void Waiting() {
    Flush();
    waiting_ = true;
    Drain();
  }

  void Finish() {
    Flush();
    waiting_ = true;
    {
      std::unique_lock lock(mutex_);
      done_ = true;
      work_.notify_all();
      ready_.wait(lock, [&] { return printed_ == produced_; });
    }
    for (std::thread& t : workers_) t.join();
  }

 private:
  // Paths handed over at once, the most a worker takes at once, and the
  // results in flight per worker.
  static constexpr size_t kBatch = 128;
  static constexpr size_t kTake = 32;
  static constexpr size_t kWindowPerJob = 256;

  struct Job {
    size_t seq;
    PathItem item;
  };

  // Hands the pending paths to the workers, waiting while the window is full.
  void Flush() {
    if (pending_.empty()) return;
    std::unique_lock lock(mutex_);
    for (PathItem& item : pending_) {
      while (produced_ - printed_ >= window_) {
        work_.notify_all();
        ready_.wait(lock);
      }
      queue_.push_back({produced_++, std::move(item)});
    }
    pending_.clear();
    // As many wake-ups as there are shares of work, not one per path.
    const size_t shares = std::min<size_t>(jobs_, (queue_.size() + kTake - 1) / kTake);
    for (size_t k = 0; k < shares; ++k) work_.notify_one();
    lock.unlock();
    // Workers start as the work comes, one for each share waiting, so that a
    // short list starts few threads.
    while (workers_.size() < shares) workers_.emplace_back([this] { Work(); });
  }

  void Work() {
    // A descriptor table of its own: the files a worker opens and closes are
    // its alone, and workers opening files side by side then do not wait on
    // one table's lock. Where the system refuses, the shared table serves.
    // ThreadSanitizer knows one table per process, and would take the same
    // number in two tables for one descriptor shared.
#if !defined(__SANITIZE_THREAD__)
    unshare(CLONE_FILES);
#endif
    std::vector<Job> jobs;
    std::vector<std::pair<size_t, Printed>> done;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        work_.wait(lock, [&] { return done_ || !queue_.empty(); });
        if (queue_.empty()) return;
        // A share of what is waiting, so that the others find work too.
        size_t take = std::clamp<size_t>(queue_.size() / jobs_, 1, kTake);
        for (; take > 0 && !queue_.empty(); --take) {
          jobs.push_back(std::move(queue_.front()));
          queue_.pop_front();
        }
      }
      for (Job& job : jobs) done.emplace_back(job.seq, Answer(options_, job.item));
      jobs.clear();
      {
        std::lock_guard lock(mutex_);
        for (auto& [seq, printed] : done) slots_[seq % window_] = std::move(printed);
      }
      done.clear();
      Drain();
    }
  }

  // Prints the results that are next in order. One printer at a time: a
  // thread that finds another printing goes back to work, and the printer
  // looks again before it leaves, so that no result waits for a later one.
  void Drain() {
    drain_wanted_ = true;
    while (drain_wanted_) {
      std::unique_lock printing(print_mutex_, std::try_to_lock);
      if (!printing.owns_lock()) return;  // the printer looks again once it lets go
      drain_wanted_ = false;  // what was stored before this is gathered now
      std::vector<Printed> ready;
      {
        std::lock_guard lock(mutex_);
        for (size_t next = printed_; next < produced_ && slots_[next % window_].has_value(); ++next) {
          ready.push_back(std::move(*slots_[next % window_]));
          slots_[next % window_].reset();
        }
      }
      for (const Printed& p : ready) printer_.Print(p.line, p.path, p.unreadable);
      unflushed_ = unflushed_ || !ready.empty();
      if (waiting_ && unflushed_) {
        FlushOrDie();
        unflushed_ = false;
      }
      std::lock_guard lock(mutex_);
      printed_ += ready.size();
      ready_.notify_all();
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
  std::mutex mutex_, print_mutex_;
  std::condition_variable work_, ready_;
  size_t produced_ = 0, printed_ = 0;
  std::atomic<bool> waiting_ = false;
  std::atomic<bool> drain_wanted_ = false;
  bool unflushed_ = false;  // printed since the last flush; under print_mutex_
  bool done_ = false;
};

// The catalogue in ID order, whatever order its blocks enumerate in.
int ListFormats() {
  std::vector<const UTFormatInfo*> formats;
  for (const UTFormatInfo* f = UTNextFormat(nullptr); f != nullptr; f = UTNextFormat(f)) formats.push_back(f);
  std::sort(formats.begin(), formats.end(),
            [](const UTFormatInfo* a, const UTFormatInfo* b) { return a->id < b->id; });
  for (const UTFormatInfo* f : formats)
    std::printf("%u\t%s\t%s\t%s\n", f->id, f->label != nullptr ? f->label : "-", f->name, f->mime);
  return kExitOk;
}

int PrintVersion() {
  std::printf("zovfi %s\n", kVersion);
  std::printf("built-in table: %zu records\n", zovfi_record_count(ZOVFI_TABLE_BUILTIN));
  std::printf("extended table: %zu strong and %zu weak records\n",
              zovfi_record_count(ZOVFI_TABLE_EXTENDED_STRONG), zovfi_record_count(ZOVFI_TABLE_EXTENDED_WEAK));
  size_t formats = 0;
  for (const UTFormatInfo* f = UTNextFormat(nullptr); f != nullptr; f = UTNextFormat(f)) ++formats;
  std::printf("format catalogue: %zu formats\n", formats);
  return kExitOk;
}

int Identify(const Options& o) {
  Printer printer(o);
  unsigned jobs = o.jobs ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
  // Threads pay off over many paths only: a few named paths, without a list
  // or a walk, are identified on this thread.
  if (!o.recursive && o.files_from.empty() && o.paths.size() <= kFewPaths) jobs = 1;
  std::string error;
  bool listed;
  if (jobs == 1) {
    Producer producer{[&](PathItem item) {
                        Printed p = Answer(o, item);
                        printer.Print(p.line, p.path, p.unreadable);
                      },
                      [] { FlushOrDie(); }};
    listed = ProducePaths(o, producer, error);
  } else {
    Pipeline pipeline(o, printer, jobs);
    Producer producer{[&](PathItem item) { pipeline.Add(std::move(item)); },
                      [&] { pipeline.Waiting(); }};
    listed = ProducePaths(o, producer, error);
    pipeline.Finish();
  }
  const int status = printer.Finish();
  if (!listed) {
    std::fprintf(stderr, "zovfi: %s\n", error.c_str());
    return kExitUsage;
  }
  return status;
}

int Run(const Options& options) {
  switch (options.mode) {
    case Mode::Help:
      std::fputs(kUsage, stdout);
      return kExitOk;
    case Mode::Version:
      return PrintVersion();
    case Mode::List:
      return ListFormats();
    case Mode::DumpTable:
      return DumpTable(stdout);
    case Mode::ListRecords:
      return ListRecords(stdout);
    case Mode::DumpRecords:
      return DumpRecords(stdout);
    default:
      return Identify(options);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The tool shows no local times. A fixed zone spares the C library a look
  // at /etc/localtime for every ZIP member's time that libzip converts.
  setenv("TZ", "UTC", 0);
  // Said once, by whichever thread first needs the containers module.
  UTSetModuleWarning([](const char* message) { std::fprintf(stderr, "zovfi: warning: %s\n", message); });
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "zovfi: %s\nTry 'zovfi --help' for more information.\n", error.c_str());
    return kExitUsage;
  }
  if (!LoadRecordsFiles(options.records)) return kExitUsage;
  const int status = Run(options);
  FlushOrDie();
  return status;
}
