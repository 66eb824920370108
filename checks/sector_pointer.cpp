// Sector-pointer documents: headers that point into the body at a place
// holding the marker byte 0xB3 (checks 1007 and 1041), and FISkipBytes.
#include "checks/checks.h"

int16_t FISkipBytes(uint16_t count, FIReader* reader) {
  for (uint16_t i = 0; i < count; ++i)
    if (FIGetByte(reader) < 0) return -1;
  return 0;
}

namespace {

constexpr uint32_t kSector = 512;

// True when the sector numbered sector holds FF 03 B3 at its offsets 2..4.
bool SectorMarked(FIReader* reader, uint32_t sector) {
  if (FIReaderSeek(reader, static_cast<int32_t>(sector * kSector + 2), FI_SEEK_SET) != 0) return false;
  return FIGetByte(reader) == 0xFF && FIGetByte(reader) == 0x03 && FIGetByte(reader) == 0xB3;
}

}  // namespace

FormatId FICheckSectorDoc(FIReader* reader) {
  if (FIReaderSeek(reader, 420, FI_SEEK_SET) != 0) return 0;
  const int16_t b420 = FIGetByte(reader);

  if (FIReaderSeek(reader, 440, FI_SEEK_SET) != 0) return 0;
  if (FIGetByte(reader) > 9) return 0;  // -1 passes
  if (FIGetByte(reader) != 0) return 0;

  if (FIReaderSeek(reader, 467, FI_SEEK_SET) != 0) return 0;
  const int16_t b467 = FIGetByte(reader);
  const bool letter = b467 >= 'A' && b467 <= 'Z';
  if (b467 != 0 && !letter) return 0;
  const FormatId candidate = (letter || b420 != 0) ? kFmtSectorHeaderDocMarked : kFmtSectorHeaderDoc;

  bool marked = false;  // any of 468..471 non-zero (-1 included)
  for (int i = 0; i < 4; ++i)
    if (FIGetByte(reader) != 0) marked = true;

  if (FIReaderSeek(reader, 499, FI_SEEK_SET) != 0) return 0;
  if (FIGetByte(reader) != 0) return 0;
  if (FIGetByte(reader) != 0) return 0;

  if (FIReaderSeek(reader, 508, FI_SEEK_SET) != 0) return 0;
  const int16_t b508 = FIGetByte(reader);

  if (FIReaderSeek(reader, 511, FI_SEEK_SET) != 0) return 0;
  const int16_t level = FIGetByte(reader);

  if (level == 0) {
    if (marked || b508 == 0 || b508 == 255) return 0;
    const int16_t sector = FIGetByte(reader);  // byte 512
    if (sector < 2) return 0;
    return SectorMarked(reader, static_cast<uint32_t>(sector)) ? candidate : 0;
  }
  if (level == 4) {
    const int16_t lo = FIGetByte(reader);
    const int16_t hi = FIGetByte(reader);
    if (lo < 0 || hi < 0) return 0;
    // A signed word: 0x8000 and above are negative and never name a sector.
    const int16_t sector = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
    if (sector < 2) return 0;
    return SectorMarked(reader, static_cast<uint32_t>(sector)) ? kFmtSectorHeaderDocLevel4 : 0;
  }
  return 0;
}

namespace {

constexpr int32_t kEntryTag = 99;
constexpr int32_t kEntryKind = 456;

// A little-endian word from two gets; -1 when either get found the end.
int32_t WordFromBytes(FIReader* reader) {
  const int32_t lo = FIGetByte(reader);
  const int32_t hi = FIGetByte(reader);
  if (lo < 0 || hi < 0) return -1;
  return lo | (hi << 8);
}

}  // namespace

FormatId FICheckEntryTableDoc(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  uint16_t entries;
  uint32_t base;
  switch (WordFromBytes(reader)) {
    case 0x0082: entries = 130; base = 1824; break;
    case 0x0100: entries = 256; base = 3588; break;
    default: return 0;
  }
  FISkipBytes(2, reader);

  for (uint16_t i = 0; i < entries; ++i) {
    const int32_t lo = FIGetByte(reader);
    if (lo < 0) return 0;
    const int32_t hi = FIGetByte(reader);
    if (hi < 0 || (lo | (hi << 8)) != kEntryTag) {
      FISkipBytes(12, reader);
      continue;
    }
    if (WordFromBytes(reader) != kEntryKind) return 0;
    FISkipBytes(4, reader);
    // A 24-bit offset into the data area. A byte past the end means the file
    // ends inside the table, far short of any offset it could name.
    uint32_t offset = 0;
    for (int k = 0; k < 3; ++k) {
      const int32_t b = FIGetByte(reader);
      if (b < 0) return 0;
      offset |= static_cast<uint32_t>(b) << (8 * k);
    }
    if (FIReaderSeek(reader, static_cast<int32_t>(base + offset), FI_SEEK_SET) != 0) return 0;
    return FIGetByte(reader) == 0xB3 ? kFmtEntryTableDoc : 0;
  }
  return 0;
}
