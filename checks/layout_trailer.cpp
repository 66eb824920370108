// Layout trailer check (1020, 1024): a file of 128-byte records whose layout
// section begins with a record holding 1A 1A "LAYOUT 000" CR LF and filled
// with 0x1A to its end; the third byte of the next record tells the results
// apart. Only the last 40 records or so of a long file are looked at.
#include "checks/checks.h"

namespace {

constexpr uint32_t kRecord = 128;
constexpr uint32_t kWindow = 5120;  // 40 records
constexpr uint8_t kMarker[] = {0x1A, 0x1A, 'L', 'A', 'Y', 'O', 'U', 'T', ' ', '0', '0', '0', 0x0D, 0x0A};
constexpr int kMarkerSize = sizeof(kMarker);

// Finds the marker and its fill up to a record end, reading forward; false
// when the data ends first.
bool FindFilledMarker(FIReader* reader) {
  int matched = 0;
  for (;;) {
    int16_t b = FIGetByte(reader);
    if (b < 0) return false;
    if (b != kMarker[matched]) {
      matched = 0;  // the differing byte does not start a new match
      continue;
    }
    if (++matched < kMarkerSize) continue;
    matched = 0;
    uint32_t p = FIReaderTell(reader);
    for (;;) {
      b = FIGetByte(reader);
      if (b < 0) return false;
      if (b != 0x1A) break;  // back to matching; this byte starts nothing
      if (++p % kRecord == 0) return true;
    }
  }
}

}  // namespace

FormatId FICheckLayoutTrailer(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_END) != 0) return 0;
  uint32_t size = FIReaderTell(reader);
  if (size % kRecord > 1) return 0;
  uint32_t start = 0;
  if (size > kWindow) start = size - kWindow - (size % kRecord == 0 ? 1 : 0);
  if (FIReaderSeek(reader, static_cast<int32_t>(start), FI_SEEK_SET) != 0) return 0;

  // One byte per record, until a 0x1A; the marker search starts 256 bytes
  // before the position after it.
  for (;;) {
    if (FIReaderSeek(reader, 127, FI_SEEK_CUR) != 0) return 0;
    int16_t b = FIGetByte(reader);
    if (b < 0) return 0;
    if (b == 0x1A) break;
  }
  if (FIReaderSeek(reader, -256, FI_SEEK_CUR) != 0 && FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;

  if (!FindFilledMarker(reader)) return 0;
  if (FIGetByte(reader) < 0 || FIGetByte(reader) < 0) return 0;
  int16_t v = FIGetByte(reader);
  if (v < 0) return 0;
  return v <= 2 ? kFmtLayoutTrailerDoc : kFmtLayoutTrailerDocV3;
}
