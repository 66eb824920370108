#include "cli/printer.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/escape.h"

namespace {

constexpr auto kProgressAfter = std::chrono::seconds(1);
constexpr auto kProgressEvery = std::chrono::milliseconds(200);
constexpr size_t kDefaultWidth = 80;
constexpr const char* kClearLine = "\r\033[K";

[[noreturn]] void WriteFailed(int error) {
  std::fprintf(stderr, "zovfi: write error: %s\n", std::strerror(error));
  std::_Exit(kExitWriteError);
}

size_t TerminalWidth() {
  winsize w{};
  return ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 0 ? w.ws_col : kDefaultWidth;
}

}  // namespace

void FlushOrDie() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) WriteFailed(errno ? errno : EIO);
}

Printer::Printer(const Options& o)
    : options_(o),
      progress_(isatty(STDERR_FILENO) && (o.recursive || !o.files_from.empty()) &&
                (o.format == Format::Plain || o.progress)),
      shared_terminal_(isatty(STDOUT_FILENO)),
      start_(std::chrono::steady_clock::now()),
      drawn_(start_) {}

void Printer::Print(const std::string& line, const std::string& path, bool unreadable) {
  // Where both go to one terminal, the progress line makes way for the line.
  if (shown_ && shared_terminal_) ClearProgress();
  if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::putc('\n', stdout) == EOF)
    WriteFailed(errno ? errno : EIO);
  ++printed_;
  if (unreadable) {
    unreadable_ = true;
    if (options_.exit_on_error) {
      FlushOrDie();
      std::_Exit(kExitUnreadable);
    }
  }
  if (options_.no_buffer) FlushOrDie();
  if (progress_) Progress(path);
}

void Printer::Progress(const std::string& path) {
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < kProgressAfter || now - drawn_ < kProgressEvery) return;
  drawn_ = now;
  if (shared_terminal_) FlushOrDie();  // the lines before the progress line
  const double seconds = std::chrono::duration<double>(now - start_).count();
  char head[96];
  std::snprintf(head, sizeof head, "zovfi: %zu files, %.0f/s, ", printed_,
                static_cast<double>(printed_) / seconds);
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string text = head + EscapePlain(dir);
  const size_t width = TerminalWidth();
  if (text.size() >= width) text.resize(width - 1);
  std::fputs(kClearLine, stderr);
  std::fputs(text.c_str(), stderr);
  shown_ = true;
}

void Printer::ClearProgress() {
  FlushOrDie();
  std::fputs(kClearLine, stderr);
  shown_ = false;
}

int Printer::Finish() {
  FlushOrDie();
  if (shown_) ClearProgress();
  return unreadable_ ? kExitUnreadable : kExitOk;
}
