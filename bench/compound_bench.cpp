// What compound documents cost: the worst directory shapes the limits let
// through (and those they refuse), and, per real document, a whole
// identification beside the compound open alone, as libgsf opening the path
// again did it and as the handle's own reader does it now.
//   zovfi_compound_bench [--reps R] [ROOT...]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/compound_doc.h"
#include "ut/compound.h"
#include "ut/compound_bounds.h"
#include "zovfi.h"
#include "zovut.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(const std::function<void()>& run) {
  const auto t0 = Clock::now();
  run();
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

int64_t ReadFd(void* context, uint64_t offset, uint8_t* out, size_t length) {
  return pread(*static_cast<int*>(context), out, length, static_cast<off_t>(offset));
}

int64_t ReadVector(void* context, uint64_t offset, uint8_t* out, size_t length) {
  const auto* bytes = static_cast<const std::vector<uint8_t>*>(context);
  if (offset >= bytes->size()) return 0;
  const size_t n = std::min<size_t>(length, bytes->size() - offset);
  std::memcpy(out, bytes->data() + offset, n);
  return static_cast<int64_t>(n);
}

// The slowest names to sort: the longest allowed, alike up to their ends.
std::vector<RawEntry> LongNames(std::vector<RawEntry> entries) {
  for (size_t i = 1; i < entries.size(); ++i) {
    char name[48];
    std::snprintf(name, sizeof name, "__substg1.0_3001001F_%010u", static_cast<unsigned>(i));
    entries[i].name = name;
  }
  return entries;
}

// Near every limit at once: 16 121 entries, 837 810 pairs.
std::vector<RawEntry> Mixed() {
  std::vector<size_t> sizes(421, 35);
  sizes[0] = 1000;
  return StoragesOf(sizes);
}

void Shapes(int reps) {
  struct Shape {
    const char* name;
    std::vector<RawEntry> entries;
    unsigned shift;
    uint32_t fat_sectors = 1;
  };
  const uint32_t kLargestFat = static_cast<uint32_t>(kCompoundMaxFatEntries / 128);
  const Shape shapes[] = {
      {"largest storage (1448), a chain", LongNames(SiblingChain(1448)), 9},
      {"largest storage (1448), balanced", LongNames(BalancedTree(1448)), 9},
      {"450 storages of 35 streams", LongNames(StoragesOfStreams(450, 35)), 9},
      {"1000 in one storage, 420 of 35", LongNames(Mixed()), 9},
      {"128 nested storages", LongNames(NestedStorages(128)), 9},
      {"the largest FAT (16 MB)", LongNames(SiblingChain(3)), 9, kLargestFat},
      {"the last and the largest FAT", LongNames(Mixed()), 9, kLargestFat},
      {"past: 1449 siblings", LongNames(SiblingChain(1449)), 9},
      {"past: 40000 siblings", LongNames(SiblingChain(40000)), 9},
      {"past: balanced tree of 100000", LongNames(BalancedTree(100000)), 12},
      {"past: 5000 nested storages", LongNames(NestedStorages(5000)), 9},
  };
  std::printf("directory shapes (median of %d; the walk, then the walk and libgsf's load):\n", reps);
  double worst = 0;
  for (const Shape& s : shapes) {
    const RawDoc doc = WriteRawCompound(s.entries, s.shift, s.fat_sectors);
    const UTCompoundBytes bytes{ReadVector, const_cast<std::vector<uint8_t>*>(&doc.bytes),
                                doc.bytes.size()};
    std::vector<double> walk, open;
    UTCompoundMeasure m{};
    bool opened = false;
    for (int r = 0; r < reps; ++r) {
      walk.push_back(Micros([&] { m = UTMeasureCompound(bytes); }));
      open.push_back(Micros([&] {
        UTCompound* d = UTCompoundOpenMemory(doc.bytes.data(), doc.bytes.size());
        opened = d != nullptr;
        UTCompoundClose(d);
      }));
    }
    worst = std::max(worst, Median(open));
    std::printf("  %-34s %9zu bytes %6u entries  walk %9.1f us  open %9.1f us  %s\n", s.name,
                doc.bytes.size(), m.entries, Median(walk), Median(open),
                opened ? "compound" : "refused");
  }
  std::printf("  worst shape: %.2f ms (target: under 50 ms)\n\n", worst / 1000);
}

void RealDocuments(const std::vector<std::string>& roots, int reps) {
  static const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::vector<std::string> paths;
  for (const std::string& root : roots) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(
             root, std::filesystem::directory_options::skip_permission_denied, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (ec || !it->is_regular_file(ec) || it->file_size(ec) < 512) continue;
      const int fd = open(it->path().c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      uint8_t head[8] = {};
      if (pread(fd, head, sizeof head, 0) == 8 && std::memcmp(head, kSignature, 8) == 0)
        paths.push_back(it->path());
      close(fd);
    }
  }
  if (paths.empty()) {
    std::printf("no compound documents under the roots\n");
    return;
  }
  std::vector<double> whole, by_path, by_reader, walk;
  for (int r = 0; r < reps; ++r) {
    for (const std::string& p : paths) {
      whole.push_back(Micros([&] {
        IOHandle* h = nullptr;
        if (IOOpen(&h, IOSPEC_PATH, p.c_str(), 1) != 0) return;
        FormatId id = 0;
        FIIdHandle(h, FIFLAG_EXTTEXT, &id);
        h->close(h);
      }));
      by_path.push_back(Micros([&] {  // the host layer's way before
        GsfInput* in = gsf_input_stdio_new(p.c_str(), nullptr);
        if (in == nullptr) return;
        GsfInfile* ole = gsf_infile_msole_new(in, nullptr);
        if (ole != nullptr) g_object_unref(ole);
        g_object_unref(in);
      }));
      int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat st {};
      fstat(fd, &st);
      const UTCompoundBytes bytes{ReadFd, &fd, static_cast<uint64_t>(st.st_size)};
      by_reader.push_back(Micros([&] {  // now: the walk, then libgsf over the descriptor
        UTCompound* d = nullptr;
        UTCompoundOpen(bytes, &d);
        UTCompoundClose(d);
      }));
      walk.push_back(Micros([&] { UTMeasureCompound(bytes); }));
      close(fd);
    }
  }
  std::printf("compound documents: %zu under the roots, median of %d runs each:\n", paths.size(), reps);
  std::printf("  whole identification by path             %8.1f us\n", Median(whole));
  std::printf("  compound open, libgsf opening the path   %8.1f us  (before)\n", Median(by_path));
  std::printf("  compound open, through the descriptor    %8.1f us  (now, walk included)\n",
              Median(by_reader));
  std::printf("  the walk alone                           %8.1f us\n", Median(walk));
}

}  // namespace

int main(int argc, char** argv) {
  int reps = 15;
  std::vector<std::string> roots;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--reps" && i + 1 < argc)
      reps = std::max(1, std::atoi(argv[++i]));
    else
      roots.push_back(a);
  }
  if (roots.empty()) roots = {"/usr/share", "/usr/lib"};
  gsf_init();
  Shapes(reps);
  RealDocuments(roots, reps);
  return 0;
}
