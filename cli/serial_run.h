// The run at -j 1: each path is identified on this thread, in order.
//
// A container module takes a few ms to load. Rather than wait for it at the
// first file that needs it, the run starts its load on another thread, puts
// that file aside and goes on with the next ones, holding their answers
// back. Once the load has ended, the files put aside are identified again
// and every held answer is written, in order. Held answers are also written
// before the input would block (a list read from a pipe sees each answer
// before it writes more) and when kMaxHeld are waiting.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <string>
#include <thread>

#include "cli/identify_path.h"
#include "cli/options.h"
#include "cli/paths.h"
#include "cli/printer.h"

class SerialRun {
 public:
  // may_defer: whether files may be put aside.
  SerialRun(const Options& options, Printer& printer, bool may_defer);
  ~SerialRun();
  void Add(PathItem item);
  // Writes every held answer, waiting for the module first if a file waits
  // for it.
  void Release();

 private:
  static constexpr size_t kMaxHeld = 1024;

  struct Held {
    PathResult result;
    Deferral deferral;
  };

  void Write(const PathResult& result);
  // Loads the modules the files put aside need, on a thread of its own,
  // unless that thread is at it.
  void StartLoad();

  const Options& options_;
  Printer& printer_;
  const bool may_defer_;
  std::thread loader_;
  std::atomic<bool> loading_ = false;
  std::deque<Held> held_;
  bool deferred_ = false;  // a held file is deferred
  std::string line_;       // one line buffer for the run: no allocation once grown
};
