#include "cli/pipeline.h"

#include <sched.h>

#include <algorithm>

#include "cli/identify_path.h"
#include "cli/output.h"

namespace {

// Paths handed over at once, the most a worker takes at once, the results in
// flight per worker, and the listings held ahead of the walk per worker.
constexpr size_t kBatch = 128;
constexpr size_t kTake = 32;
constexpr size_t kWindowPerJob = 256;
constexpr size_t kListedAheadPerJob = 16;
// The most the walk takes while it waits for a listing a worker is making:
// it is soon done.
constexpr size_t kHelpTake = 4;
// Tries at the lock before sleeping on it: it is held for a few moves at a
// time, and a sleep and a wake-up cost more than the wait.
constexpr int kLockTries = 200;

void LockSoon(std::unique_lock<std::mutex>& lock) {
  for (int tries = 0; tries < kLockTries; ++tries) {
    if (lock.try_lock()) return;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  lock.lock();
}

}  // namespace

Printed Answer(const Options& options, const PathItem& item) {
  PathResult r = IdentifyPath(item, options);
  std::string line = FormatResult(options, r);
  return Printed{std::move(line), std::move(r.path), r.kind == PathResult::Error};
}

Pipeline::Pipeline(const Options& o, Printer& printer, unsigned jobs)
    : options_(o),
      printer_(printer),
      jobs_(jobs),
      window_(jobs * kWindowPerJob),
      ahead_limit_(jobs * kListedAheadPerJob),
      slots_(std::make_unique<Slot[]>(window_)) {}

void Pipeline::Add(PathItem item) {
  waiting_ = false;
  pending_.push_back(std::move(item));
  if (pending_.size() >= kBatch) Flush();
}

void Pipeline::Waiting() {
  Flush();
  waiting_ = true;
  Drain();
}

void Pipeline::Finish() {
  Flush(true);
  waiting_ = true;
  {
    std::unique_lock lock(mutex_);
    done_ = true;
    work_.notify_all();
    AwaitPrinted(lock, produced_);
    released_ = true;
    work_.notify_all();
  }
  Release(Producer());
  for (std::thread& t : workers_) t.join();
}

// Hands the pending paths to the workers, waiting while the window is full.
// The last of them, when they are one share, are left to the producer, which
// waits for them anyway: a short list starts no thread.
void Pipeline::Flush(bool last) {
  if (pending_.empty()) return;
  const size_t count = pending_.size();
  std::unique_lock lock(mutex_, std::defer_lock);
  // Room for all of them at once: the producer is woken once for a batch, not
  // once for each result printed.
  if (produced_ + count - printed_ > window_) {
    lock.lock();
    work_.notify_all();
    AwaitPrinted(lock, produced_ + count - window_);
    lock.unlock();
  }
  // The slots past the last path handed over are the producer's.
  for (size_t k = 0; k < count; ++k) slots_[(produced_ + k) % window_].item = pending_[k];
  pending_.clear();
  LockSoon(lock);
  // Workers wanted for these are started before the paths are handed over:
  // a worker that took one might load a container module, and a thread
  // cannot start while a module loads.
  const size_t shares = Shares(produced_ + count - taken_);
  if (workers_.size() < shares && !(last && shares == 1)) {
    lock.unlock();
    StartWorkers(shares);
    LockSoon(lock);
  }
  produced_ += count;
  // As many wake-ups as there are shares of work, not one per path.
  const size_t wake = std::min<size_t>(Shares(produced_ - taken_), idle_);
  lock.unlock();
  // Woken after the lock is let go, so that they do not wake to wait for it.
  Wake(wake);
}

void Pipeline::Wake(size_t workers) {
  for (size_t k = 0; k < workers; ++k) work_.notify_one();
}

// Waits until `count` results are printed, lending a hand meanwhile: the
// producer lists a directory or identifies a share while there is one to
// take. Called by the producer only.
void Pipeline::AwaitPrinted(std::unique_lock<std::mutex>& lock, size_t count) {
  while (printed_ < count) {
    if (ListingReady()) {
      const std::shared_ptr<Listing> listing = TakeListing();
      lock.unlock();
      List(*listing);
      lock.lock();
      const size_t wake = std::min<size_t>(Listed(*listing), idle_);
      lock.unlock();
      Wake(wake);
      lock.lock();
    } else if (taken_ < produced_) {
      IdentifyShare(lock, kTake);
    } else {
      printed_wanted_ = count;
      ready_.wait(lock, [&] { return printed_ >= count; });
      printed_wanted_ = 0;
    }
  }
}

// Workers start as the work comes, one for each share waiting, so that a
// short list starts few threads. Called by the producer only.
void Pipeline::StartWorkers(size_t wanted) {
  wanted = std::min<size_t>(wanted, jobs_);
  while (workers_.size() < wanted) {
    const unsigned self = static_cast<unsigned>(workers_.size());
    workers_.emplace_back([this, self] { Work(self); });
  }
}

// Whether a worker may list a directory now. Drops the listings the walk no
// longer needs, or that it listed itself, from the front.
bool Pipeline::ListingReady() {
  while (!unlisted_.empty() && (unlisted_.top()->dropped || unlisted_.top()->state != Listing::Unlisted))
    unlisted_.pop();
  return !unlisted_.empty() && ahead_ < ahead_limit_;
}

void Pipeline::Work(unsigned self) {
  // A descriptor table of its own: the files a worker opens and closes are
  // its alone, and workers opening files side by side then do not wait on
  // one table's lock. Where the system refuses, the shared table serves.
  // ThreadSanitizer knows one table per process, and would take the same
  // number in two tables for one descriptor shared.
#if !defined(__SANITIZE_THREAD__)
  unshare(CLONE_FILES);
#endif
  std::shared_ptr<Listing> listing;  // this worker's, once listed handed back with the next take
  std::unique_lock lock(mutex_, std::defer_lock);
  for (;;) {
    LockSoon(lock);
    size_t listed = 0;  // subdirectories just made ready to list
    if (listing != nullptr) listed = Listed(*listing);
    ++idle_;
    work_.wait(lock, [&] { return done_ || taken_ < produced_ || ListingReady(); });
    --idle_;
    std::shared_ptr<Listing> next;
    size_t first = 0, take = 0;  // the paths taken
    // Listings first: they are what the walk, and so all further work,
    // waits for.
    if (ListingReady()) {
      next = TakeListing();
      listed -= listed > 0 ? 1 : 0;
    } else if (taken_ == produced_) {
      // Done: once everything is printed, the memory this worker's results
      // took is let go here, beside the others, not by the producer alone.
      work_.wait(lock, [&] { return released_; });
      lock.unlock();
      Release(self);
      return;
    } else {
      take = TakeShare(first, kTake);
    }
    const size_t wake = std::min<size_t>(listed, idle_);
    lock.unlock();
    Wake(wake);
    listing = std::move(next);
    if (listing != nullptr) {
      List(*listing);
      continue;
    }
    Identify(first, take, self);
    Drain();
  }
}

// The next listing ahead of the walk, for this thread to list. Under mutex_,
// with ListingReady().
std::shared_ptr<Listing> Pipeline::TakeListing() {
  std::shared_ptr<Listing> next = unlisted_.top();
  unlisted_.pop();
  next->state = Listing::Busy;
  next->ahead = true;
  ++ahead_;
  return next;
}

// How many of `waiting` paths one take holds: an even part for each worker,
// at most `most`.
size_t Pipeline::ShareSize(size_t waiting, size_t most) const {
  return std::clamp<size_t>(waiting / jobs_, 1, most);
}

// How many workers `waiting` paths keep busy: one for each share of them.
size_t Pipeline::Shares(size_t waiting) const {
  const size_t share = ShareSize(waiting, kTake);
  return std::min<size_t>(jobs_, (waiting + share - 1) / share);
}

// A share of the paths waiting, at most `most`, so that the others find work
// too. Under mutex_, with paths waiting; answers how many from first.
size_t Pipeline::TakeShare(size_t& first, size_t most) {
  first = taken_;
  const size_t take = ShareSize(produced_ - taken_, most);
  taken_ += take;
  return take;
}

// Takes a share of at most `most` waiting paths, and identifies and prints
// it with the lock let go. Under mutex_ (held by lock), with paths waiting.
void Pipeline::IdentifyShare(std::unique_lock<std::mutex>& lock, size_t most) {
  size_t first = 0;
  const size_t take = TakeShare(first, most);
  lock.unlock();
  Identify(first, take, Producer());
  Drain();
  lock.lock();
}

void Pipeline::Identify(size_t first, size_t count, unsigned self) {
  for (size_t seq = first; seq < first + count; ++seq) {
    Slot& slot = slots_[seq % window_];
    const Printed printed = Answer(options_, slot.item);
    const char* const line = slot.printed.line.data();
    const char* const path = slot.printed.path.data();
    slot.printed.line.assign(printed.line);
    slot.printed.path.assign(printed.path);
    if (slot.printed.line.data() != line || slot.printed.path.data() != path) slot.owner = self;
    slot.printed.unreadable = printed.unreadable;
    slot.full.store(true, std::memory_order_release);
  }
}

// Lets go of the strings of the slots whose memory `self` took (the
// producer: also the paths), once everything is printed: each thread frees
// its own, side by side, where one thread freeing every slot's strings,
// from every thread's arena, held up the end of a run.
void Pipeline::Release(unsigned self) {
  // Slots past the paths there were never held any.
  for (size_t k = 0; k < std::min(window_, produced_); ++k) {
    Slot& slot = slots_[k];
    if (self == Producer()) std::string().swap(slot.item.path);
    if (slot.owner != self) continue;
    std::string().swap(slot.printed.line);
    std::string().swap(slot.printed.path);
  }
}

// A listing is listed: its subdirectories are for the workers to list next,
// unless the walk is done with it already. Under mutex_; answers how many
// workers to wake.
size_t Pipeline::Listed(Listing& listing) {
  size_t queued = 0;
  if (listing.dropped) {
    if (listing.ahead) --ahead_;
    listing.ahead = false;
  } else {
    for (size_t k = 0; k < listing.made; ++k) unlisted_.push(listing.subdirs[k]);
    queued = listing.made;
  }
  // Last: once the walk reads it, the listing is the walk's.
  listing.state.store(Listing::Listed, std::memory_order_release);
  if (awaiting_) listed_.notify_all();
  return std::min<size_t>(queued, jobs_);
}

// Lists a directory and makes the listings of its first subdirectories: as
// many as can be listed ahead of the walk, and no more, so that a directory
// of many subdirectories costs little more than its entries.
void Pipeline::List(Listing& listing) {
  ListDirectory(listing, options_.follow_links);
  listing.made = std::min(listing.subdirs.size(), ahead_limit_);
  for (size_t k = 0; k < listing.made; ++k) listing.subdirs[k] = MakeSubdir(listing, k);
}

std::shared_ptr<Listing> Pipeline::Subdir(Listing& listing, size_t k) {
  std::shared_ptr<Listing> sub = std::move(listing.subdirs[k]);
  if (sub == nullptr) sub = MakeSubdir(listing, k);
  // Half the horizon left: the next ones are made and queued, at one lock.
  const size_t from = std::max(listing.made, k + 1);
  const size_t to = std::min(listing.subdirs.size(), k + 1 + ahead_limit_);
  if (k + ahead_limit_ / 2 >= listing.made && from < to) {
    for (size_t i = from; i < to; ++i) listing.subdirs[i] = MakeSubdir(listing, i);
    listing.made = to;
    std::unique_lock lock(mutex_);
    for (size_t i = from; i < to; ++i) unlisted_.push(listing.subdirs[i]);
    const size_t wake = std::min<size_t>(to - from, idle_);
    lock.unlock();
    Wake(wake);
  }
  return sub;
}

void Pipeline::Await(Listing& listing) {
  if (listing.state.load(std::memory_order_acquire) == Listing::Listed) return;
  // Work held back would wait as long as the listing does, where a worker
  // has nothing to do.
  if (idle_ > 0) Flush();
  std::unique_lock lock(mutex_);
  if (listing.state == Listing::Unlisted) {
    // No worker has taken it: the walk lists it itself.
    listing.state = Listing::Busy;
    lock.unlock();
    List(listing);
    // Before its subdirectories are handed over, as in Flush.
    StartWorkers(listing.made);
    lock.lock();
    const size_t wake = std::min<size_t>(Listed(listing), idle_);
    lock.unlock();
    Wake(wake);
    return;
  }
  // A worker is listing it: meanwhile the walk identifies a path or two.
  while (listing.state != Listing::Listed) {
    if (taken_ < produced_) {
      IdentifyShare(lock, kHelpTake);
      continue;
    }
    awaiting_ = true;
    listed_.wait(lock, [&] { return listing.state == Listing::Listed; });
    awaiting_ = false;
  }
}

void Pipeline::DropLocked(Listing& listing) {
  listing.dropped = true;
  if (listing.state != Listing::Listed) return;  // a worker listing it counts it off
  if (listing.ahead) --ahead_;
  listing.ahead = false;
  for (const std::shared_ptr<Listing>& sub : listing.subdirs)
    if (sub != nullptr) DropLocked(*sub);
}

void Pipeline::Drop(Listing& listing) {
  // The walk went through it: each subdirectory went its own way.
  if (listing.state.load(std::memory_order_acquire) == Listing::Listed &&
      std::all_of(listing.subdirs.begin(), listing.subdirs.end(), [](auto& sub) { return sub == nullptr; })) {
    if (!listing.ahead) return;
    listing.ahead = false;
    if (ahead_.fetch_sub(1) == ahead_limit_) {
      std::lock_guard lock(mutex_);
      if (!unlisted_.empty()) work_.notify_one();
    }
    return;
  }
  std::lock_guard lock(mutex_);
  const bool full = ahead_ >= ahead_limit_;
  DropLocked(listing);
  if (full && ahead_ < ahead_limit_ && !unlisted_.empty()) work_.notify_one();
}

// Prints the results that are next in order. One printer at a time: a
// thread that finds another printing goes back to work, and the printer
// looks again before it leaves, so that no result waits for a later one.
void Pipeline::Drain() {
  drain_wanted_ = true;
  while (drain_wanted_) {
    std::unique_lock printing(print_mutex_, std::try_to_lock);
    if (!printing.owns_lock()) return;  // the printer looks again once it lets go
    // What was stored before this is gathered now: the exchange reads the
    // flag its storer set, and so sees what it stored.
    drain_wanted_.exchange(false);
    const size_t first = printed_.load(std::memory_order_relaxed);
    size_t next = first;
    for (;; ++next) {
      Slot& slot = slots_[next % window_];
      if (!slot.full.load(std::memory_order_acquire)) break;
      printer_.Print(slot.printed.line, slot.printed.path, slot.printed.unreadable);
      slot.full.store(false, std::memory_order_relaxed);
    }
    unflushed_ = unflushed_ || next != first;
    if (waiting_ && unflushed_) {
      FlushOrDie();
      unflushed_ = false;
    }
    if (next == first) continue;
    printed_.store(next);
    if (const size_t wanted = printed_wanted_.load(); wanted != 0 && next >= wanted) {
      std::lock_guard lock(mutex_);
      ready_.notify_one();
    }
  }
}
