// The compound-document host layer: open the input as a memory block, then
// open every sub-object kind and read everything.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "zovut.h"

namespace {

const char* const kNames[] = {"PP40", "PP97_DUALSTORAGE", "PowerPoint Document", "WordDocument",
                              "NOVELL_MAIN", "PerfectOffice_MAIN", "Book", "BOOK", "Workbook",
                              "NativeContent_MAIN", "\x05SummaryInformation", "Root Entry", ""};

void Drain(IOHandle* h) {
  uint8_t buf[4096];
  uint32_t count = 0, pos = 0;
  for (int i = 0; i < 64 && h->read(h, buf, sizeof buf, &count) == 0 && count > 0; ++i) {}
  h->tell(h, &pos);
  h->seek(h, 0, 32);
  h->read(h, buf, 2, &count);
  h->seek(h, 2, -1);
  h->read(h, buf, 100, &count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IOMemorySpec spec{data, static_cast<uint32_t>(size), "fuzz.doc"};
  IOHandle* root = nullptr;
  if (IOOpen(&root, IOSPEC_MEMORY, &spec, 1) != 0) return 0;
  uint8_t class_id[16];
  if (root->getinfo(root, IOINFO_COMPOUND, nullptr) == 0) root->getinfo(root, IOINFO_CLASSID, class_id);
  for (const char* name : kNames) {
    for (uint32_t kind : {IOSUB_STREAM, IOSUB_STORAGE}) {
      SubObjectSpec sub{};
      sub.parent = root;
      std::strncpy(sub.name, name, sizeof sub.name - 1);
      IOHandle* child = nullptr;
      if (root->open_sub(&child, kind, &sub, 1) == 0 && child != nullptr) {
        Drain(child);
        child->close(child);
      }
    }
  }
  IORangeSpec range{root, 16, static_cast<uint32_t>(size)};
  IOHandle* ranged = nullptr;
  if (root->open_sub(&ranged, IOSUB_RANGE, &range, 1) == 0 && ranged != nullptr) {
    IODecodeSpec decode{ranged, 0, IODECODE_IMPLODE, {0, 0, 0}};
    IOHandle* view = nullptr;
    if (ranged->open_sub(&view, IOSUB_DECODE, &decode, 1) == 0 && view != nullptr) {
      Drain(view);
      view->close(view);
    }
    Drain(ranged);
    ranged->close(ranged);
  }
  Drain(root);
  root->close(root);
  return 0;
}
