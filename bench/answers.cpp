// Every answer the library gives for each listed path, for comparing two
// builds: flags 0 and the text test through FIIdHandle, the extended answers
// through zovfi_identify_handle, each on a handle of its own with the
// position the handle is left at, and zovfi_identify_path.
//   zovfi_answers < LIST > ANSWERS
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "zovfi.h"

namespace {

const char* Or(const char* s) { return s != nullptr ? s : "-"; }

void Print(const zovfi_result& r) {
  std::printf(" %u %s %s %s %s %u", r.id, Or(r.basis), Or(r.mime), Or(r.encoding), Or(r.name), r.inner);
}

IOHandle* Open(const std::string& path) {
  IOHandle* h = nullptr;
  return IOOpen(&h, IOSPEC_PATH, path.c_str(), 1) == 0 ? h : nullptr;
}

uint32_t Position(IOHandle* h) {
  uint32_t at = 0;
  if (h->tell(h, &at) != 0) at = 0xFFFFFFFFu;
  h->close(h);
  return at;
}

}  // namespace

int main() {
  std::string path;
  while (std::getline(std::cin, path)) {
    std::printf("%s |", path.c_str());
    for (uint32_t flags : {0u, unsigned{FIFLAG_EXTTEXT}}) {
      IOHandle* h = Open(path);
      if (h == nullptr) {
        std::printf(" refused");
        continue;
      }
      FormatId id = 0;
      FIIdHandle(h, flags, &id);
      std::printf(" %u@%u", id, Position(h));
    }
    if (IOHandle* h = Open(path)) {
      zovfi_result r{};
      zovfi_identify_handle(h, FIFLAG_EXTENDED | FIFLAG_EXTTEXT, &r);
      Print(r);
      std::printf(" @%u", Position(h));
    }
    zovfi_result r{};
    std::printf(" | path %d", zovfi_identify_path(path.c_str(), FIFLAG_EXTENDED | FIFLAG_EXTTEXT, &r));
    Print(r);
    std::printf("\n");
  }
  return 0;
}
