// The walk of the extended tables, whose records all seek first, over hostile
// bytes: the walk by the byte at offset 0, with gates looked at in place, must
// report the same answers in the same order as the record-by-record walk of
// the same table, over a handle that shows its bytes and one that does not.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "api/identify.h"
#include "api/walk.h"
#include "sig/extended_table.h"
#include "tests/fake_handle.h"
#include "zovfi.h"
#include "zovut.h"

namespace {

void Fail() { __builtin_trap(); }

void Note(void* user, const FIMatch& m) {
  auto* seen = static_cast<std::vector<FIMatch>*>(user);
  seen->push_back(m);
}

// Every answer of one walk in order, then the first.
std::vector<FIMatch> Answers(const FISigTableView& table, IOHandle* handle) {
  std::vector<FIMatch> seen;
  FIIdOptions options;
  options.candidate = Note;
  options.user = &seen;
  const uint8_t no_extension[3] = {0, 0, 0};
  const FISigContext context{no_extension, false, nullptr};
  FIReader* reader = FIReaderCreate(handle);
  if (reader == nullptr) Fail();
  seen.push_back(FIWalkTable(table, reader, context, options));
  FIReaderDestroy(reader);
  return seen;
}

bool Same(const std::vector<FIMatch>& a, const std::vector<FIMatch>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].record != b[i].record || a[i].id != b[i].id || a[i].check != b[i].check) return false;
  return true;
}

// The same walk over bytes shown in place (the host layer's memory handle)
// and read (the test handle).
std::vector<FIMatch> Shown(const FISigTableView& table, const uint8_t* data, size_t size) {
  IOMemorySpec spec{data, static_cast<uint32_t>(size), nullptr};
  IOHandle* handle = nullptr;
  if (IOOpen(&handle, IOSPEC_MEMORY, &spec, 1) != 0) Fail();
  std::vector<FIMatch> seen = Answers(table, handle);
  handle->close(handle);
  return seen;
}

std::vector<FIMatch> Read(const FISigTableView& table, const uint8_t* data, size_t size) {
  FakeHandle file(std::vector<uint8_t>(data, data + size));
  return Answers(table, file.handle());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  for (const FISigTableView* table : {&FIExtendedStrongTable(), &FIExtendedWeakTable()}) {
    FISigTableView plain = *table;
    plain.first_byte_sets = nullptr;
    plain.set_words = 0;
    const std::vector<FIMatch> shown = Shown(*table, data, size);
    if (!Same(shown, Shown(plain, data, size))) Fail();
    const std::vector<FIMatch> read = Read(*table, data, size);
    if (!Same(read, Read(plain, data, size))) Fail();
    if (!Same(shown, read)) Fail();
  }
  return 0;
}
