// Compound documents by class ID, then by the streams and storages their
// writers always create (Word and Excel files under a foreign class ID too),
// opened through the host layer's compound handle (libgsf underneath). A
// stream's first bytes are read only where a name alone is shared by other
// kinds.
#include "refine/compound_kind.h"

#include <array>
#include <cstring>
#include <string_view>

#include "checks/checks.h"
#include "formats/container_ids.h"
#include "formats/ids.h"
#include "zovut.h"

namespace {

using ClassId = std::array<uint8_t, 16>;

// {AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE} in stored order.
constexpr ClassId Clsid(uint32_t a, uint16_t b, uint16_t c, uint64_t d) {
  ClassId id{};
  for (int i = 0; i < 4; ++i) id[i] = static_cast<uint8_t>(a >> (8 * i));
  for (int i = 0; i < 2; ++i) id[4 + i] = static_cast<uint8_t>(b >> (8 * i));
  for (int i = 0; i < 2; ++i) id[6 + i] = static_cast<uint8_t>(c >> (8 * i));
  for (int i = 0; i < 8; ++i) id[8 + i] = static_cast<uint8_t>(d >> (8 * (7 - i)));
  return id;
}

struct ByClass {
  ClassId clsid;
  FormatId id;
};

constexpr ByClass kClasses[] = {
    {Clsid(0x000C1084, 0x0000, 0x0000, 0xC000000000000046), fiid::kMsi},
    {Clsid(0x000C1086, 0x0000, 0x0000, 0xC000000000000046), fiid::kMsp},
    {Clsid(0x00021A14, 0x0000, 0x0000, 0xC000000000000046), fiid::kVisio},
    {Clsid(0x00021201, 0x0000, 0x0000, 0x00C0000000000046), fiid::kPublisher},
};

// A stream or storage whose presence names the kind.
struct ByName {
  const char* name;
  bool storage;
  FormatId id;
};

constexpr ByName kNames[] = {
    {"__properties_version1.0", false, fiid::kOutlookMsg},
    {"VisioDocument", false, fiid::kVisio},
    {"Quill", true, fiid::kPublisher},
    {"   114", true, fiid::kProject},
    {"   112", true, fiid::kProject},
    {"MN0", false, fiid::kWorks},
    {"StarWriterDocument", false, fiid::kStarWriter},
    {"StarCalcDocument", false, fiid::kStarCalc},
    {"StarImpressDocument", false, fiid::kStarImpress},
    {"StarDrawDocument3", false, fiid::kStarDraw},
    {"StarDrawDocument", false, fiid::kStarDraw},
};

constexpr std::string_view kHangulSignature = "HWP Document File";

IOHandle* OpenChild(IOHandle* handle, const char* name, bool storage) {
  SubObjectSpec spec{};
  spec.parent = handle;
  std::strncpy(spec.name, name, sizeof spec.name - 1);
  IOHandle* child = nullptr;
  if (handle->open_sub == nullptr) return nullptr;
  if (handle->open_sub(&child, storage ? IOSUB_STORAGE : IOSUB_STREAM, &spec, 1) != 0) return nullptr;
  return child;
}

bool Has(IOHandle* handle, const char* name, bool storage) {
  IOHandle* child = OpenChild(handle, name, storage);
  if (child == nullptr) return false;
  child->close(child);
  return true;
}

bool StreamStarts(IOHandle* handle, const char* name, std::string_view start) {
  IOHandle* child = OpenChild(handle, name, false);
  if (child == nullptr) return false;
  char buffer[32] = {};
  uint32_t count = 0;
  child->read(child, buffer, static_cast<uint32_t>(start.size()), &count);
  child->close(child);
  return count == start.size() && std::string_view(buffer, count) == start;
}

// The first two bytes of a stream, little-endian; -1 when it is shorter.
int32_t FirstWord(IOHandle* handle, const char* name) {
  IOHandle* child = OpenChild(handle, name, false);
  if (child == nullptr) return -1;
  uint8_t word[2] = {};
  uint32_t count = 0;
  child->read(child, word, sizeof word, &count);
  child->close(child);
  return count == sizeof word ? word[0] | word[1] << 8 : -1;
}

// Word 97-2003 and Excel documents whose class ID is not their application's
// (written by converters, or rewritten): their main streams name them, and
// the same probes that follow those class IDs in the built-in table (checks
// 1146 and 1446) tell the version, so the answer is the one the right class
// ID gives. Word's stream starts with its identifier beside a table stream;
// Excel's begins with a BOF record, BIFF8 in Workbook, BIFF5 in Book.
constexpr int32_t kWordIdent = 0xA5EC;  // Word 97 and later; Word 6 and 95 have A5DC
constexpr int32_t kBiffBof = 0x0809;

FormatId ByMainStream(IOHandle* handle) {
  const bool word = FirstWord(handle, "WordDocument") == kWordIdent &&
                    (Has(handle, "1Table", false) || Has(handle, "0Table", false));
  const bool workbook = !word && FirstWord(handle, "Workbook") == kBiffBof;
  if (!word && !workbook) {
    // Excel 5.0 and 95: the answer of Excel 5's class ID.
    return FirstWord(handle, "Book") == kBiffBof ? kFmtExcel5 : 0;
  }
  FIReader* reader = FIReaderCreate(handle);
  if (reader == nullptr) return 0;
  const FormatId id = word ? FICheckSummaryInfo(reader) : FICheckWorkbook(reader);
  FIReaderDestroy(reader);
  return id;
}

}  // namespace

FIRefined FIRefineCompoundKind(const FIRefineInput& input) {
  IOHandle* handle = input.handle;
  if (handle->getinfo(handle, IOINFO_COMPOUND, nullptr) != 0) return {};
  FormatId id = 0;
  if (input.has_class_id) {
    for (const ByClass& c : kClasses)
      if (std::memcmp(c.clsid.data(), input.class_id, 16) == 0) id = c.id;
  }
  for (const ByName& n : kNames) {
    if (id != 0) break;
    if (Has(handle, n.name, n.storage)) id = n.id;
  }
  if (id == 0) id = ByMainStream(handle);
  if (id == 0 && StreamStarts(handle, "FileHeader", kHangulSignature)) id = fiid::kHangul;
  // Thumbnail caches: a Catalog stream beside the thumbnails, and nothing of a document.
  if (id == 0 && Has(handle, "Catalog", false)) id = fiid::kThumbsDb;
  handle->seek(handle, 0, 0);
  if (id == 0) return {};
  return {id, 0, "refine:compound"};
}
