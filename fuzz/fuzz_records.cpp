// The records-file parser over hostile text: it must refuse or accept without
// fault, and what it accepts must walk safely, here over the same bytes. A
// refusal must say where, as FILE:LINE:COLUMN: reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "api/identify.h"
#include "api/walk.h"
#include "records/records_file.h"
#include "tests/fake_handle.h"

namespace {

void Fail() { __builtin_trap(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto taken = [](uint16_t id) { return id == 6999; };
  std::unique_ptr<FIRecordsFile> file = FIParseRecordsFile(text, "fuzz", "fuzz", taken, &error);
  if (file == nullptr) {
    if (error.rfind("fuzz:", 0) != 0) Fail();
    return 0;
  }
  const FISigTableView& view = file->table->view();
  if (view.count == 0 || file->rows.empty()) Fail();
  FakeHandle bytes(std::vector<uint8_t>(data, data + size));
  FIReader* reader = FIReaderCreate(bytes.handle());
  if (reader == nullptr) Fail();
  const uint8_t extension[3] = {'T', 'X', 'T'};
  const FISigContext context{extension, false, nullptr};
  const FIMatch match = FIWalkTable(view, reader, context, FIIdOptions{});
  if (match.record != 0 && (match.id < kFirstUserId || match.id > kLastUserId)) Fail();
  FIReaderDestroy(reader);
  return 0;
}
