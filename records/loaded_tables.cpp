// Loading records files: a file is read, parsed and checked whole, then its
// catalogue rows and its table are published, in that order, so that an
// identification that sees the table can name what it answers. Published
// files are never changed or freed; loads are serialized, and readers take
// what was published before them without a lock.
#include "records/loaded_tables.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "records/records_file.h"
#include "zovfi.h"

namespace {

constexpr size_t kMaxLoadedFiles = 64;

struct Loaded {
  std::mutex loading;
  const FIRecordsFile* files[kMaxLoadedFiles] = {};  // owned for the process
  const FISigTableView* views[kMaxLoadedFiles] = {};
  std::atomic<size_t> count{0};
};

Loaded& State() {
  static Loaded loaded;
  return loaded;
}

void Report(char* error, size_t size, const std::string& message) {
  if (error == nullptr || size == 0) return;
  std::snprintf(error, size, "%s", message.c_str());
}

// The whole file, or an errno value.
int ReadWhole(const char* path, std::string* text) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return errno != 0 ? errno : EIO;
  char buffer[65536];
  size_t n = 0;
  int status = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    if (text->size() + n > kMaxRecordsFileBytes + 1) break;  // the parser refuses what is larger
    text->append(buffer, n);
  }
  if (std::ferror(f)) status = EIO;
  std::fclose(f);
  return status;
}

}  // namespace

std::span<const FISigTableView* const> FILoadedTables() {
  Loaded& loaded = State();
  return {loaded.views, loaded.count.load(std::memory_order_acquire)};
}

extern "C" int zovfi_load_records(const char* path, char* error, size_t error_size) {
  if (path == nullptr) {
    Report(error, error_size, "no path");
    return -EINVAL;
  }
  std::string text;
  if (const int e = ReadWhole(path, &text); e != 0) {
    Report(error, error_size, std::string(path) + ": " + std::strerror(e));
    return -e;
  }
  Loaded& loaded = State();
  std::lock_guard<std::mutex> lock(loaded.loading);
  const size_t n = loaded.count.load(std::memory_order_relaxed);
  if (n == kMaxLoadedFiles) {
    Report(error, error_size, std::string(path) + ": no more than 64 records files can be loaded");
    return -ENOSPC;
  }
  const auto taken = [](uint16_t id) { return UTFindFormat(id) != nullptr; };
  std::string message;
  std::unique_ptr<FIRecordsFile> file =
      FIParseRecordsFile(text, path, "loaded" + std::to_string(n + 1), taken, &message);
  if (file == nullptr) {
    Report(error, error_size, message);
    return -EINVAL;
  }
  if (!UTAddLoadedFormats(&file->block)) {
    Report(error, error_size, std::string(path) + ": no more room for loaded formats");
    return -ENOSPC;
  }
  // Published for the life of the process.
  const FIRecordsFile* kept = file.release();
  loaded.files[n] = kept;
  loaded.views[n] = &kept->table->view();
  loaded.count.store(n + 1, std::memory_order_release);
  Report(error, error_size, "");
  return 0;
}
