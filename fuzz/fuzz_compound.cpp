// The compound-document host layer: IOOpen of the input as a file and as a
// memory block, then every getinfo question, every sub-object kind (streams and
// storages by the names the checks use, their children, ranges and decoding
// views), and reads and seeks on all of them. Both roots must identify the
// same bytes alike.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "zovfi.h"
#include "zovut.h"

namespace {

const char* const kNames[] = {"PP40",         "PP97_DUALSTORAGE",      "PowerPoint Document",
                              "WordDocument", "NOVELL_MAIN",           "PerfectOffice_MAIN",
                              "Book",         "BOOK",                  "Workbook",
                              "NativeContent_MAIN", "\x05SummaryInformation", "Root Entry",
                              ""};

void Fail() { __builtin_trap(); }

// Reads on, then moves about: from the start, past the end, backwards.
void Drain(IOHandle* h) {
  uint8_t buf[4096];
  uint32_t count = 0, pos = 0;
  for (int i = 0; i < 64 && h->read(h, buf, sizeof buf, &count) == 0 && count > 0; ++i) {
    if (count > sizeof buf) Fail();
  }
  h->tell(h, &pos);
  for (int32_t at : {32, 0, 7, 1 << 20, 3}) {
    if (h->seek(h, IOSEEK_SET, at) == 0 && h->tell(h, &pos) == 0 && pos != static_cast<uint32_t>(at)) Fail();
    if (h->read(h, buf, 100, &count) == 0 && count > 100) Fail();
  }
  h->seek(h, IOSEEK_CUR, -2);
  h->read(h, buf, 2, &count);
  h->seek(h, IOSEEK_END, -1);
  h->read(h, buf, 1, &count);
  h->getinfo(h, IOINFO_COMPOUND, nullptr);
  uint8_t info[256];
  for (uint32_t code : {IOINFO_NAME, IOINFO_CLASSID, IOINFO_NAMEKIND}) h->getinfo(h, code, info);
}

IOHandle* OpenSub(IOHandle* parent, uint32_t kind, const char* name) {
  if (parent->open_sub == nullptr) return nullptr;
  SubObjectSpec sub{};
  sub.parent = parent;
  std::strncpy(sub.name, name, sizeof sub.name - 1);
  IOHandle* child = nullptr;
  const int32_t status = parent->open_sub(&child, kind, &sub, 1);
  if ((status == 0) != (child != nullptr)) Fail();
  return child;
}

// Views over h: a range chosen by the input, and the decoded range.
void Views(IOHandle* h, uint32_t start, uint32_t end) {
  IORangeSpec range{h, start, end};
  IOHandle* ranged = nullptr;
  if (h->open_sub(&ranged, IOSUB_RANGE, &range, 1) != 0 || ranged == nullptr) return;
  IODecodeSpec decode{ranged, 0, IODECODE_IMPLODE, {0, 0, 0}};
  IOHandle* view = nullptr;
  if (ranged->open_sub(&view, IOSUB_DECODE, &decode, 1) == 0 && view != nullptr) {
    Drain(view);
    view->close(view);
  }
  Drain(ranged);
  ranged->close(ranged);
}

void Explore(IOHandle* root, const uint8_t* data, size_t size) {
  uint8_t class_id[16];
  if (root->getinfo(root, IOINFO_COMPOUND, nullptr) == 0) root->getinfo(root, IOINFO_CLASSID, class_id);
  for (const char* name : kNames) {
    for (uint32_t kind : {IOSUB_STREAM, IOSUB_STORAGE}) {
      IOHandle* child = OpenSub(root, kind, name);
      if (child == nullptr) continue;
      if (kind == IOSUB_STORAGE) {
        for (const char* inner : kNames) {
          for (uint32_t inner_kind : {IOSUB_STREAM, IOSUB_STORAGE}) {
            if (IOHandle* grandchild = OpenSub(child, inner_kind, inner)) {
              Drain(grandchild);
              grandchild->close(grandchild);
            }
          }
        }
      } else {
        Views(child, 0, 0xFFFFFFFFu);
      }
      Drain(child);
      child->close(child);
    }
  }
  // Kinds nobody serves, and a name without its terminating 0, must fail.
  SubObjectSpec unterminated;
  unterminated.parent = root;
  std::memset(unterminated.name, 'A', sizeof unterminated.name);
  IOHandle* none = nullptr;
  for (uint32_t kind : {0u, 9u, 13u, 99u, IOSUB_STREAM})
    if (root->open_sub(&none, kind, &unterminated, 1) == 0) Fail();

  const uint32_t start = size > 4 ? data[size - 1] : 16;
  Views(root, start, static_cast<uint32_t>(size));
  Views(root, 16, start);
  Drain(root);
}

// The input as a file of its own: a memory file, reached by its descriptor's
// name under /proc, so that no name is left behind however the run ends.
const std::string& ScratchPath() {
  static const std::string path = [] {
    const int fd = memfd_create("zovfi-fuzz.doc", MFD_CLOEXEC);
    return fd < 0 ? std::string() : "/proc/self/fd/" + std::to_string(fd);
  }();
  return path;
}

int ScratchDescriptor() {
  const std::string& path = ScratchPath();
  return path.empty() ? -1 : std::atoi(path.c_str() + std::strlen("/proc/self/fd/"));
}

bool WriteScratch(const uint8_t* data, size_t size) {
  const int fd = ScratchDescriptor();
  if (fd < 0 || ftruncate(fd, 0) != 0) return false;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

FormatId Identify(IOHandle* h) {
  FormatId id = 0;
  FIIdHandle(h, 0, &id);
  if (id == 0) Fail();
  return id;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IOMemorySpec spec{data, static_cast<uint32_t>(size), "fuzz.doc"};
  IOHandle* memory = nullptr;
  if (IOOpen(&memory, IOSPEC_MEMORY, &spec, 1) != 0 || memory == nullptr) Fail();
  const FormatId via_memory = Identify(memory);
  Explore(memory, data, size);
  if (Identify(memory) != via_memory) Fail();

  if (WriteScratch(data, size)) {
    IOHandle* file = nullptr;
    if (IOOpen(&file, IOSPEC_PATH, ScratchPath().c_str(), 1) != 0 || file == nullptr) Fail();
    if (Identify(file) != via_memory) Fail();  // same bytes, same answer
    Explore(file, data, size);
    if (Identify(file) != via_memory) Fail();
    file->close(file);
  }
  memory->close(memory);
  return 0;
}
