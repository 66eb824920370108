// Document header checks: a versioned word-processor header, possibly
// compressed (1108), mail header lines (1132) and three typed records (1601).
#include <algorithm>
#include <cstring>

#include "checks/checks.h"
#include "reader/scan.h"

namespace {

constexpr FormatId kWordProOld = kFmtWordPro, kWordProNew = kFmtWordProNewer;
constexpr int32_t kWordProLimit = 10;

FormatId WordProByVersion(int32_t version) {
  return version <= kWordProLimit ? kWordProOld : kWordProNew;
}

IOHandle* OpenView(IOHandle* parent, uint32_t kind, void* spec) {
  if (parent->open_sub == nullptr) return nullptr;
  IOHandle* view = nullptr;
  if (parent->open_sub(&view, kind, spec, 1) != 0) return nullptr;
  return view;
}

// The compressed variant: the version lies at offset 32 of the data that
// follow the 16-byte header, decoded.
FormatId WordProCompressed(FIReader* reader) {
  FIReaderSeek(reader, 0, FI_SEEK_END);
  uint32_t length = FIReaderTell(reader);
  if (FIReaderSeek(reader, 16, FI_SEEK_SET) != 0) return 0;

  IOHandle* file = FIReaderHandle(reader);
  IORangeSpec range_spec{file, 16, length};
  IOHandle* range = OpenView(file, IOSUB_RANGE, &range_spec);
  if (range == nullptr) return kFmtUnknown;
  IODecodeSpec decode_spec{range, 0, IODECODE_IMPLODE, {0, 0, 0}};
  IOHandle* view = OpenView(range, IOSUB_DECODE, &decode_spec);
  if (view == nullptr) {
    range->close(range);
    return kFmtUnknown;
  }
  uint8_t version[2] = {};
  uint32_t count = 0;
  view->seek(view, IOSEEK_SET, 32);
  bool read = view->read(view, version, 2, &count) == 0 && count == 2;
  view->close(view);
  range->close(range);
  // Two bytes that cannot be read answer as a missing byte does in the plain
  // variant.
  if (!read) return kWordProNew;
  return WordProByVersion(version[0] | version[1] << 8);
}

bool IsLetter(int16_t byte, char letter) { return byte == letter || byte == letter - 'a' + 'A'; }

constexpr int kMailLines = 15;
constexpr int kMailColumns = 1000;

}  // namespace

FormatId FICheckWordPro(FIReader* reader) {
  if (FIReaderSeek(reader, 7, FI_SEEK_SET) != 0) return 0;
  int16_t a = FIGetByte(reader);
  int16_t b = FIGetByte(reader);
  if (a == 0x0D && b == 0xFB) return WordProCompressed(reader);
  if (FIReaderSeek(reader, 48, FI_SEEK_SET) != 0) return 0;
  int16_t version = FIGetByte(reader);
  return WordProByVersion(version < 0 ? 0xFFFF : version);
}

FormatId FICheckMailHeaders(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  int headers = 0;
  for (int line = 0; line < kMailLines; ++line) {
    if (headers >= 2) return kFmtMail;
    int column = 0;
    for (;;) {
      int16_t c = FIGetByte(reader);
      if (c < 0x20 || c > 0x7F) {
        // Only CR LF ends a line, and only a line that is not empty.
        if (c != '\r' || FIGetByte(reader) != '\n' || column == 0) return 0;
        break;
      }
      if (column == 0 && IsLetter(c, 't')) {
        column = 2;
        if (IsLetter(FIGetByte(reader), 'o')) {
          column = 3;
          if (FIGetByte(reader) == ':') ++headers;
        }
      } else if (column == 0 && IsLetter(c, 'f')) {
        static const char kRest[] = {'r', 'o', 'm'};
        column = 1;
        bool name = true;
        for (char letter : kRest) {
          ++column;
          if (!IsLetter(FIGetByte(reader), letter)) {
            name = false;
            break;
          }
        }
        if (name) {
          ++column;
          if (FIGetByte(reader) == ':') ++headers;
        }
      } else {
        ++column;
        // The printable bytes that follow only count columns: taken from the
        // window at once, up to the one that reaches the line's limit.
        uint32_t n = 0;
        const uint8_t* p = FIReaderSpan(reader, &n);
        if (column < kMailColumns - 1 && n > 0) {
          n = std::min<uint32_t>(n, static_cast<uint32_t>(kMailColumns - 1 - column));
          const size_t t = FIFindLane(p, n, [](FIBytes16 v) {
            return (FIBytes16)((v < FISplat16(0x20)) | (v > FISplat16(0x7F)));
          });
          FIReaderConsume(reader, static_cast<uint32_t>(t));
          column += static_cast<int>(t);
        }
      }
      if (column >= kMailColumns) break;  // a long line goes on as a new one
    }
  }
  return headers == 2 ? kFmtMail : 0;
}

FormatId FICheckTypedRecords(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  unsigned seen = 0;
  for (int i = 0; i < 3; ++i) {
    int32_t tag = FIReadWordLE(reader);
    if (tag < 0) return 0;
    int32_t length = FIReadWordLE(reader);
    if (length < 0) return 0;
    int type = (tag >> 8) & 0x7F;
    if (type < 8 || type > 10) return 0;
    seen |= 1u << type;
    FIReaderSeek(reader, length * 2, FI_SEEK_CUR);
  }
  constexpr unsigned kAll = 1u << 8 | 1u << 9 | 1u << 10;
  return seen == kAll ? kFmtTypedRecords : 0;
}
