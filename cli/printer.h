// Writes the answers, in order, to standard output: one line per path, a
// progress line on a terminal's standard error, and the exit status they
// make.
#pragma once

#include <chrono>
#include <string>

#include "cli/options.h"

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitUnreadable = 1;
constexpr int kExitUsage = 2;
constexpr int kExitWriteError = 3;

// Flushes standard output; on a write error says so and ends the process
// with kExitWriteError.
void FlushOrDie();

class Printer {
 public:
  explicit Printer(const Options& options);
  // Writes one path's line. Not thread-safe: callers print one at a time.
  void Print(const std::string& line, const std::string& path, bool unreadable);
  // Flushes, clears the progress line, and answers the exit status.
  int Finish();

 private:
  void Progress(const std::string& path);
  void ClearProgress();

  const Options& options_;
  const bool progress_;
  const bool shared_terminal_;  // standard output is a terminal too
  bool shown_ = false;
  bool unreadable_ = false;
  size_t printed_ = 0;
  std::chrono::steady_clock::time_point start_, drawn_;
};
