// The refine stage's own cost per container kind: each file is read into
// memory once, then identified on a memory handle without and with
// FIFLAG_EXTENDED (and FIFLAG_UNCOMPRESS), interleaved; the medians and
// their difference are printed.
//   zovfi_refine_bench [--reps N] FILE...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zovfi.h"
#include "zovut.h"

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Micros(const std::vector<char>& bytes, const char* name, unsigned flags, zovfi_result* out) {
  IOMemorySpec spec{bytes.data(), static_cast<uint32_t>(bytes.size()), name};
  IOHandle* handle = nullptr;
  if (IOOpen(&handle, IOSPEC_MEMORY, &spec, 1) != 0) return 0;
  const auto start = std::chrono::steady_clock::now();
  zovfi_identify_handle(handle, flags, out);
  const auto stop = std::chrono::steady_clock::now();
  handle->close(handle);
  return std::chrono::duration<double, std::micro>(stop - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int reps = 2001;
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "--reps") == 0) reps = std::atoi(argv[2]), first = 3;
  std::printf("| file | built-in answer | refined answer | without the flag | with it | refine stage |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (int i = first; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    const char* name = std::strrchr(argv[i], '/') != nullptr ? std::strrchr(argv[i], '/') + 1 : argv[i];
    const unsigned with = FIFLAG_EXTTEXT | FIFLAG_EXTENDED | FIFLAG_UNCOMPRESS;
    zovfi_result plain{}, refined{};
    std::vector<double> a, b;
    for (int r = 0; r < reps; ++r) {
      a.push_back(Micros(bytes, name, FIFLAG_EXTTEXT, &plain));
      b.push_back(Micros(bytes, name, with, &refined));
    }
    const double ma = Median(a), mb = Median(b);
    std::printf("| %s (%zu bytes) | %s | %s | %.2f µs | %.2f µs | %.2f µs |\n", name, bytes.size(), plain.name,
                refined.name, ma, mb, mb - ma);
  }
  return 0;
}
