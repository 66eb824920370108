// zovfi: tells each file's format from its contents.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/identify_path.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/paths.h"
#include "cli/pipeline.h"
#include "cli/printer.h"
#include "cli/records.h"
#include "cli/serial_run.h"
#include "zovfi.h"
#include "zovut.h"
#include "zovut_formats.h"

namespace {

// Named paths up to this many are identified without a pool of threads.
constexpr size_t kFewPaths = 16;

constexpr const char* kVersion = "0.1.0";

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
  // Threads pay off over many paths only: a few named paths, without a list
  // or a walk, are identified on this thread, without asking how many
  // processors there are.
  const bool few = !o.recursive && o.files_from.empty() && o.paths.size() <= kFewPaths;
  const unsigned jobs = few ? 1u : o.jobs ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
  std::string error;
  bool listed;
  if (jobs == 1) {
    // A few named paths do not start a thread to load a module.
    SerialRun run(o, printer, !few);
    Producer producer{[&](PathItem item) { run.Add(std::move(item)); },
                      [&] {
                        run.Release();
                        FlushOrDie();
                      }};
    listed = ProducePaths(o, producer, error);
    run.Release();
  } else {
    Pipeline pipeline(o, printer, jobs);
    Producer producer{[&](PathItem item) { pipeline.Add(std::move(item)); }, [&] { pipeline.Waiting(); },
                      &pipeline};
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
  // Said once for each container module that cannot be loaded.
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
