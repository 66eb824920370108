#include "cli/serial_run.h"

#include <utility>

#include "cli/output.h"
#include "zovut.h"

SerialRun::SerialRun(const Options& options, Printer& printer, bool may_defer)
    : options_(options), printer_(printer), may_defer_(may_defer) {}

SerialRun::~SerialRun() {
  if (loader_.joinable()) loader_.join();
}

// The thread goes on while files want modules it has not loaded; one wanted
// after its last look waits for the next start, or for Release.
void SerialRun::StartLoad() {
  if (loading_) return;
  if (loader_.joinable()) loader_.join();
  loading_ = true;
  loader_ = std::thread([this] {
    do {
      UTLoadDeferredModules();
    } while (!UTModulesReady());
    loading_ = false;
  });
}

void SerialRun::Write(const PathResult& r) {
  line_.clear();
  AppendResult(options_, r, line_);
  printer_.Print(line_, r.path, r.kind == PathResult::Error);
}

void SerialRun::Add(PathItem item) {
  Deferral deferral;
  PathResult r = IdentifyPath(std::move(item), options_, may_defer_ ? &deferral : nullptr);
  if (!deferral.deferred && held_.empty()) {
    Write(r);
    return;
  }
  if (deferral.deferred) {
    StartLoad();
    deferred_ = true;
  }
  held_.push_back(Held{std::move(r), deferral});
  if (UTModulesReady() || held_.size() >= kMaxHeld) Release();
}

void SerialRun::Release() {
  if (deferred_) UTLoadDeferredModules();
  for (Held& h : held_) {
    if (h.deferral.deferred) IdentifyDeferred(h.result, h.deferral, options_);
    Write(h.result);
  }
  held_.clear();
  deferred_ = false;
}
