// Identification of many paths on a pool of worker threads, the answers
// printed in the order the paths come; the pool also lists a walk's
// directories ahead of it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

#include "cli/listing.h"
#include "cli/options.h"
#include "cli/paths.h"
#include "cli/printer.h"

// One path's line, ready to print.
struct Printed {
  std::string line, path;
  bool unreadable;
};

Printed Answer(const Options& options, const PathItem& item);

// Identifies paths on a pool of workers while the producer goes on, and prints
// the results in the order the paths were produced. At most `window` results
// are in flight, so memory stays flat however long the list is. Paths are
// handed over in batches, so that a worker is woken once for many; the
// producer hands over what it holds before it waits for more of a list, so
// that answers keep pace with a list that is still being written. Workers
// start as work comes, so that a short list starts few threads.
//
// While the window is full, and at the end, the producer lends a hand: it
// takes work as a worker does.
//
// Whoever completes the oldest results prints them (a worker, or the
// producer), one printer at a time. While the producer waits for more of a
// list, every result printed is flushed at once: a reader who feeds the list
// line by line gets each answer without sending more.
//
// As the lister of a walk, the workers list the directories the walk will
// come to, nearest first, at most a fixed number ahead of it, so that memory
// stays flat however large the tree; the walk (the producer) lists one itself
// when no worker has taken it yet.
class Pipeline : public Lister {
 public:
  Pipeline(const Options& options, Printer& printer, unsigned jobs);

  void Add(PathItem item);
  // The producer is about to wait for input.
  void Waiting();
  void Finish();

  void Await(Listing& listing) override;
  std::shared_ptr<Listing> Subdir(Listing& listing, size_t k) override;
  void Drop(Listing& listing) override;

 private:
  struct LaterInWalk {
    bool operator()(const std::shared_ptr<Listing>& a, const std::shared_ptr<Listing>& b) const {
      return a->order > b->order;
    }
  };

  void Flush(bool last = false);
  void AwaitPrinted(std::unique_lock<std::mutex>& lock, size_t count);
  void StartWorkers(size_t wanted);
  void Work(unsigned self);
  // The producer's number among the threads that identify (workers are
  // 0 .. jobs - 1).
  unsigned Producer() const { return jobs_; }
  void Release(unsigned self);
  void Drain();
  bool ListingReady();
  std::shared_ptr<Listing> TakeListing();
  size_t ShareSize(size_t waiting, size_t most) const;
  size_t Shares(size_t waiting) const;
  size_t TakeShare(size_t& first, size_t most);
  void IdentifyShare(std::unique_lock<std::mutex>& lock, size_t most);
  void Identify(size_t first, size_t count, unsigned self);
  void List(Listing& listing);
  size_t Listed(Listing& listing);
  void Wake(size_t workers);
  void DropLocked(Listing& listing);

  const Options& options_;
  Printer& printer_;
  const unsigned jobs_;
  const size_t window_;
  const size_t ahead_limit_;
  // A path and its result, at the path's number modulo the window: the
  // window keeps a slot for one number at a time. The producer fills in the
  // path, the worker that takes it the result, and the printer empties it,
  // none under the lock. Their strings stay for the slot's next path, so that
  // one thread's memory is not freed by another; at the end each thread lets
  // go of those it took (Release).
  struct Slot {
    PathItem item;
    std::atomic<bool> full = false;  // the result is in
    Printed printed;
    unsigned owner = 0;  // the thread whose memory printed's strings hold
  };
  std::unique_ptr<Slot[]> slots_;
  std::vector<PathItem> pending_;  // the producer's own, not yet handed over
  std::vector<std::thread> workers_;
  std::mutex mutex_, print_mutex_;
  std::condition_variable work_, ready_, listed_;
  size_t produced_ = 0;  // paths handed over; changed under mutex_ by the producer
  size_t taken_ = 0;     // paths taken by workers; under mutex_
  std::atomic<size_t> printed_ = 0;
  // The producer waits until this many are printed; 0: it does not wait.
  std::atomic<size_t> printed_wanted_ = 0;
  // Listings not yet listed, nearest in the walk first; and how many are
  // listed (or being listed) by workers and not yet dropped by the walk.
  std::priority_queue<std::shared_ptr<Listing>, std::vector<std::shared_ptr<Listing>>, LaterInWalk> unlisted_;
  std::atomic<size_t> ahead_ = 0;  // changed under mutex_ but where it drops
  bool awaiting_ = false;  // the walk waits for a listing
  std::atomic<size_t> idle_ = 0;  // workers waiting for work; changed under mutex_
  std::atomic<bool> waiting_ = false;
  std::atomic<bool> drain_wanted_ = false;
  bool unflushed_ = false;  // printed since the last flush; under print_mutex_
  bool done_ = false;
  bool released_ = false;  // everything is printed: the slots' strings may go; under mutex_
};
