// Icon and cursor files (1515, 1516), PostScript with a TIFF preview behind
// the C5 D0 D3 C6 header (1504), and PostScript text or any file with that
// header (1580).
#include "checks/checks.h"

namespace {

// Four gets as a little-endian number in wrapping 32-bit arithmetic; each
// -1 adds -1 times its weight, so data that ends inside comes out negative.
int32_t SignedDWordLE(FIReader* reader) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const int32_t b = FIGetByte(reader);
    value += static_cast<uint32_t>(b) << (8 * i);
  }
  return static_cast<int32_t>(value);
}

constexpr uint8_t kPreviewHeader[4] = {0xC5, 0xD0, 0xD3, 0xC6};

}  // namespace

FormatId FICheckIconCursor(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  int16_t head[4];
  for (int16_t& b : head) b = FIGetByte(reader);
  if (head[0] != 0 || head[1] != 0 || (head[2] != 1 && head[2] != 2) || head[3] != 0) return 0;
  const FormatId candidate = head[2] == 1 ? kFmtIcon : kFmtCursor;

  if (FIReaderSeek(reader, 18, FI_SEEK_SET) != 0) return 0;
  const int32_t image = SignedDWordLE(reader);
  if (FIReaderSeek(reader, image, FI_SEEK_SET) != 0) return 0;
  return SignedDWordLE(reader) == 40 ? candidate : 0;
}

FormatId FICheckEpsTiffPreview(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  for (uint8_t expected : kPreviewHeader)
    if (FIGetByte(reader) != expected) return 0;
  FISkipBytes(16, reader);
  // Any non-zero byte of the TIFF offset announces a preview; so does the end
  // of the data, whose -1 has all its low bits set.
  unsigned bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<unsigned>(FIGetByte(reader)) & 0xFF;
  return bits != 0 ? kFmtEpsTiff : 0;
}

FormatId FICheckPostScript(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  int16_t b = FIGetByte(reader);
  if (b == 0) {  // a 128-byte leading header
    if (FIReaderSeek(reader, 128, FI_SEEK_SET) != 0) return 0;
    b = FIGetByte(reader);
  }
  // Low eight bits only: the -1 of the end reads as 0xFF and matches nothing.
  int scanned = 1;
  while ((b & 0xFF) != '%' && (b & 0xFF) != 0xC5) {
    if (scanned == 5) return 0;
    b = FIGetByte(reader);
    ++scanned;
  }

  if ((b & 0xFF) == '%') {
    b = FIGetByte(reader) & 0xFF;
    if (b == '!') return kFmtPostScript;
    if (b != 'P' && b != 'p') return 0;
    b = FIGetByte(reader) & 0xFF;
    return (b == 'S' || b == 's') ? kFmtPostScript : 0;
  }
  for (int i = 1; i < 4; ++i)
    if (FIGetByte(reader) != kPreviewHeader[i]) return 0;
  return kFmtPostScript;
}
