// Compound-document stream probes (checks 1999, 1146, 1446 and 1445): they
// open named streams and storages of the document the reader's handle holds,
// read each through a reader of its own, and close it again.
#include <cstring>

#include "checks/checks.h"

namespace {

constexpr uint32_t kStream = IOSUB_STREAM;
constexpr uint32_t kStorage = IOSUB_STORAGE;

bool IsCompound(IOHandle* handle) {
  return handle->getinfo(handle, IOINFO_COMPOUND, nullptr) == 0;
}

// Opens the sub-object called name under the root handle; null when it does
// not open.
IOHandle* OpenSub(IOHandle* root, uint32_t kind, const char* name) {
  if (root->open_sub == nullptr) return nullptr;
  SubObjectSpec spec;
  std::memset(&spec, 0, sizeof spec);
  spec.parent = root;
  std::strncpy(spec.name, name, sizeof spec.name - 1);
  IOHandle* sub = nullptr;
  if (root->open_sub(&sub, kind, &spec, 1) != 0) return nullptr;
  return sub;
}

void CloseSub(IOHandle* sub) { sub->close(sub); }

// What the probe does once an entry's name has opened.
enum class FollowUp { None, FirstWord, WordHeader, OfficeHeader, NativeHeader, Workbook };

struct StreamProbe {
  const char* name;
  FormatId id;
  uint32_t kind;
  FollowUp follow_up;
};

const StreamProbe StreamProbeTable[] = {
    {"PP40", kFmtPowerPoint4Stream, kStream, FollowUp::None},
    {"PP97_DUALSTORAGE", kFmtPowerPointDual, kStorage, FollowUp::None},
    {"PowerPoint Document", kFmtPowerPoint95, kStream, FollowUp::FirstWord},
    {"WordDocument", kFmtWord6, kStream, FollowUp::WordHeader},
    {"NOVELL_MAIN", kFmtQuattroNovell, kStream, FollowUp::None},
    {"PerfectOffice_MAIN", kFmtWpPresentations7, kStream, FollowUp::OfficeHeader},
    {"Book", kFmtExcel5, kStream, FollowUp::None},
    {"BOOK", kFmtExcel5, kStream, FollowUp::None},
    {"Workbook", kFmtExcel2000, kStream, FollowUp::Workbook},
    {"NativeContent_MAIN", kFmtQuattro9, kStream, FollowUp::NativeHeader},
};

enum class HandOver { None, SummaryInfo, Workbook };

constexpr uint32_t kNativeFirst = 0x000E0001;
constexpr uint32_t kNativeSecond = 0x39575051;  // "QPW9"

// The two double words that mark native content; false when either is
// missing or differs.
bool NativeHeader(FIReader* r) {
  uint32_t first = 0, second = 0;
  FIReadDWordLE(r, &first);
  FIReadDWordLE(r, &second);
  return first == kNativeFirst && second == kNativeSecond;
}

// Reads the first bytes of an opened stream for its entry. A null reader
// reads as an empty stream.
FormatId ProbeStream(const StreamProbe& entry, FIReader* r, HandOver* hand_over) {
  switch (entry.follow_up) {
    case FollowUp::FirstWord: {
      int32_t word = r ? FIReadWordLE(r) : -1;
      if (word < 0) return 0;
      return word == 3 ? kFmtPowerPoint95 : kFmtPowerPointStream;
    }
    case FollowUp::WordHeader: {
      uint32_t magic;
      if (r == nullptr || FIReadDWordLE(r, &magic) != 0) return 0;
      if (magic == 0x00C1A5EC || magic == 0xC100ECA5) {
        *hand_over = HandOver::SummaryInfo;
        return 0;
      }
      return kFmtWord6;
    }
    case FollowUp::OfficeHeader: {
      uint32_t head;
      if (r == nullptr || FIReadDWordBE(r, &head) != 0) return 0;
      int32_t word = FIReadWordLE(r);
      if (word < 0) return 0;
      return head == 0x00000200 && word == 0x1007 ? kFmtQuattro7 : kFmtWpPresentations7;
    }
    case FollowUp::NativeHeader:
      // The same demand as check 1445, so that both routes agree.
      return r != nullptr && NativeHeader(r) ? kFmtQuattro9 : 0;
    case FollowUp::Workbook:
      *hand_over = HandOver::Workbook;
      return 0;
    case FollowUp::None:
      break;
  }
  return entry.id;
}

bool ReadsStream(FollowUp f) { return f != FollowUp::None && f != FollowUp::Workbook; }

constexpr FormatId kSummaryPlain = kFmtWord97To2003, kSummaryEight = kFmtWord97;

// Reads the summary information property set: 1126 when the application
// name has "8.0" at its characters 15 to 17 or a read fails, else 1146.
FormatId SummaryResult(FIReader* r) {
  uint32_t order, section, size, count;
  if (r == nullptr || FIReadDWordLE(r, &order) != 0) return kSummaryEight;
  if (order != 0x0000FFFE) return kSummaryPlain;  // byte-order mark FE FF, format 0
  FIReaderSeek(r, 44, FI_SEEK_SET);
  if (FIReadDWordLE(r, &section) != 0) return kSummaryEight;
  FIReaderSeek(r, static_cast<int32_t>(section), FI_SEEK_SET);
  if (FIReadDWordLE(r, &size) != 0 || FIReadDWordLE(r, &count) != 0) return kSummaryEight;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t property, offset;
    if (FIReadDWordLE(r, &property) != 0 || FIReadDWordLE(r, &offset) != 0) return kSummaryEight;
    if (property != 18) continue;
    // The application name: past its type and length to its character 15.
    FIReaderSeek(r, static_cast<int32_t>(section + offset + 23), FI_SEEK_SET);
    int16_t a = FIGetByte(r);
    int16_t b = FIGetByte(r);
    int16_t c = FIGetByte(r);
    return a == '8' && b == '.' && c == '0' ? kSummaryEight : kSummaryPlain;
  }
  return kSummaryPlain;
}

}  // namespace

FormatId FICheckCompoundStreams(FIReader* reader) {
  IOHandle* root = FIReaderHandle(reader);
  if (!IsCompound(root)) return 0;
  const StreamProbe* entry = nullptr;
  IOHandle* sub = nullptr;
  for (const StreamProbe& probe : StreamProbeTable) {
    sub = OpenSub(root, probe.kind, probe.name);
    if (sub != nullptr) {
      entry = &probe;
      break;
    }
  }
  if (entry == nullptr) return 0;

  HandOver hand_over = HandOver::None;
  FIReader* r = ReadsStream(entry->follow_up) ? FIReaderCreate(sub) : nullptr;
  FormatId result = ProbeStream(*entry, r, &hand_over);
  FIReaderDestroy(r);
  CloseSub(sub);

  if (hand_over == HandOver::SummaryInfo) return FICheckSummaryInfo(reader);
  if (hand_over == HandOver::Workbook) return FICheckWorkbook(reader);
  return result;
}

FormatId FICheckSummaryInfo(FIReader* reader) {
  IOHandle* root = FIReaderHandle(reader);
  if (!IsCompound(root)) return kSummaryPlain;
  IOHandle* sub = OpenSub(root, kStream, "\x05SummaryInformation");
  if (sub == nullptr) return kSummaryPlain;
  FIReader* r = FIReaderCreate(sub);
  FormatId result = SummaryResult(r);
  FIReaderDestroy(r);
  CloseSub(sub);
  return result;
}

FormatId FICheckWorkbook(FIReader* reader) {
  constexpr FormatId kOlder = kFmtExcel97;
  IOHandle* root = FIReaderHandle(reader);
  if (!IsCompound(root)) return kOlder;
  IOHandle* sub = OpenSub(root, kStream, "Workbook");
  if (sub == nullptr) return kOlder;
  FIReader* r = FIReaderCreate(sub);
  FormatId result = kOlder;
  if (r != nullptr) {
    FIReaderSeek(r, 10, FI_SEEK_SET);
    int32_t value = FIReadWordLE(r);
    if (value >= 0 && value != 1996) result = kFmtExcel2000;
  }
  FIReaderDestroy(r);
  CloseSub(sub);
  return result;
}

FormatId FICheckNativeContent(FIReader* reader) {
  IOHandle* root = FIReaderHandle(reader);
  if (!IsCompound(root)) return 0;
  IOHandle* sub = OpenSub(root, kStream, "NativeContent_MAIN");
  if (sub == nullptr) return 0;
  FIReader* r = FIReaderCreate(sub);
  FormatId result = r != nullptr && NativeHeader(r) ? kFmtQuattro9 : 0;
  FIReaderDestroy(r);
  CloseSub(sub);
  return result;
}
