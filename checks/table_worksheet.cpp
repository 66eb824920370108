// Headers validated field by field: worksheet records (1416), database field
// tables (1206, 1207, 1217) and xBase tables (1201, 1202).
#include "checks/checks.h"

namespace {

// A little-endian word from two gets; a byte past the end spoils it to -1.
int32_t WordFromBytes(FIReader* reader) {
  int32_t low = FIGetByte(reader);
  int32_t high = FIGetByte(reader);
  if (low < 0 || high < 0) return -1;
  return high * 256 + low;
}

// A byte as an unsigned 8-bit value: the end of the data reads as 255.
uint8_t ByteOrFF(FIReader* reader) { return static_cast<uint8_t>(FIGetByte(reader)); }

bool IsFieldType(int16_t type) {
  return (type >= 1 && type <= 6) || type == 9 || (type >= 12 && type <= 16);
}

bool IsXbaseFieldType(int16_t type) {
  return type == 'C' || type == 'D' || type == 'F' || type == 'L' || type == 'M' || type == 'N';
}

}  // namespace

FormatId FICheckWorksheetRecords(FIReader* reader) {
  // The record has matched 00 00 02 00; the version word follows.
  enum { kOp6, kOp2, kOp3, kOp2F, kOp4B, kOp96, kFlags };
  bool seen[kFlags] = {};
  FIGetByte(reader);
  FIGetByte(reader);
  for (int record = 0; record < 5; ++record) {
    int32_t opcode = WordFromBytes(reader);
    uint16_t length = static_cast<uint16_t>(WordFromBytes(reader));
    if (length > 128) return 0;
    switch (opcode) {
      case 0x0006:
        if (length != 8) return 0;
        seen[kOp6] = true;
        break;
      case 0x0002:
      case 0x0003:
      case 0x002F:
        if (length != 1) return 0;
        seen[opcode == 2 ? kOp2 : opcode == 3 ? kOp3 : kOp2F] = true;
        break;
      case 0x004B: seen[kOp4B] = true; break;
      case 0x0096: seen[kOp96] = true; break;
      default: break;
    }
    if (FIReaderSeek(reader, length, FI_SEEK_CUR) != 0) return 0;
  }
  int counting = seen[kOp2] + seen[kOp3] + seen[kOp2F] + seen[kOp4B] + seen[kOp96];
  return (seen[kOp6] && counting >= 2) ? kFmtLotusRecords : 0;
}

FormatId FICheckFieldTable(FIReader* reader) {
  if (FIReaderSeek(reader, 2, FI_SEEK_SET) != 0) return 0;
  int32_t word = FIReadWordLE(reader);  // -1 stays -1 and selects 1206
  if (FIReaderSeek(reader, 32, FI_SEEK_SET) != 0) return 0;
  if (FIGetByte(reader) != 0) return 0;
  uint8_t fields = ByteOrFF(reader);
  if (fields == 0) return 0;
  if (FIReaderSeek(reader, 57, FI_SEEK_SET) != 0) return 0;
  bool newer = ByteOrFF(reader) >= 9;
  if (FIReaderSeek(reader, 62, FI_SEEK_SET) != 0) return 0;
  if (FIGetByte(reader) != 0x1F || FIGetByte(reader) != 0x0F) return 0;
  if (FIReaderSeek(reader, newer ? 120 : 88, FI_SEEK_SET) != 0) return 0;
  for (unsigned i = 0; i < fields; ++i) {
    if (!IsFieldType(FIGetByte(reader))) return 0;
    FIGetByte(reader);  // the field size
  }
  if (newer) return kFmtParadox4;
  return word == 0x0800 ? kFmtParadoxLongHeader : kFmtParadox;
}

FormatId FICheckXbaseTable(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  int16_t version = FIGetByte(reader);
  FormatId candidate = (version == 0x03 || version == 0x83) ? kFmtDbase3 : kFmtXbase;
  FIGetByte(reader);  // the year
  // Compared as unsigned 16-bit values, so that the end of the data fails.
  uint16_t month = static_cast<uint16_t>(FIGetByte(reader));
  uint16_t day = static_cast<uint16_t>(FIGetByte(reader));
  if (month > 12 || day > 31) return 0;
  FISkipBytes(4, reader);  // the record count
  int32_t header = FIReadWordLE(reader);
  if (header < 48) return 0;
  if (FIReaderSeek(reader, 43, FI_SEEK_SET) != 0) return 0;
  if (!IsXbaseFieldType(FIGetByte(reader))) return 0;
  if (FIReaderSeek(reader, header - 2, FI_SEEK_SET) != 0) return 0;
  int16_t first = FIGetByte(reader);
  int16_t second = FIGetByte(reader);
  return (first == 0x0D || second == 0x0D) ? candidate : 0;
}
