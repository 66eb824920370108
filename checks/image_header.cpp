// Raster image headers: JPEG frame kind (1535), portable any-map magic
// (1588), X window dumps (1575) and MacPaint rows (1518).
#include "checks/checks.h"

namespace {

bool IsWhite(int16_t c) { return c == 0x20 || c == 0x0D || c == 0x0A || c == 0x09; }

}  // namespace

FormatId FICheckJpegMarkers(FIReader* reader) {
  // Walks the segments after the start-of-image marker, from where the
  // record's pattern stopped, until a frame or scan marker decides.
  for (;;) {
    const int32_t length = FIReadWordBE(reader);
    if (length < 2) return kFmtJpeg;  // -1 included
    const uint32_t at = FIReaderTell(reader);
    const uint32_t body = static_cast<uint32_t>(length) - 2;
    // No file offset lies past 32 bits; a skip that would wrap back to the
    // start of the file ends the walk instead.
    if (body > UINT32_MAX - at) return kFmtJpeg;
    FIReaderSeek(reader, static_cast<int32_t>(body), FI_SEEK_CUR);
    if (FIGetByte(reader) != 0xFF) return kFmtJpeg;
    const int16_t code = FIGetByte(reader);
    if (code == 0xC2 || code == 0xCA) return kFmtJpegProgressive;  // progressive frame
    if (code == 0xDA || code < 0) return kFmtJpeg;       // start of scan first
  }
}

FormatId FICheckNetpbm(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  const int16_t p = FIGetByte(reader);
  const int16_t kind = FIGetByte(reader);
  if (p != 'P' || kind < '1' || kind > '6') return 0;

  int16_t c = FIGetByte(reader);
  if (!IsWhite(c)) return 0;
  do c = FIGetByte(reader);
  while (IsWhite(c));

  // Comment lines of at most 248 bytes each; the byte after a comment's line
  // feed is taken as it stands.
  constexpr int kCommentReads = 249;
  while (c == '#') {
    int reads = 0;
    do {
      if (++reads > kCommentReads) return 0;
      c = FIGetByte(reader);
    } while (c != 0x0A);
    c = FIGetByte(reader);
  }
  if (c < '0' || c > '9') return 0;

  switch (kind) {
    case '1': case '4': return kFmtPbm;
    case '2': case '5': return kFmtPgm;
    default: return kFmtPpm;
  }
}

FormatId FICheckXwd(FIReader* reader) {
  // Low bytes of big-endian header fields.
  constexpr struct {
    int32_t at;
    uint8_t count;
    uint8_t accepted[3];
  } kFields[] = {
      {7, 1, {7}},           // file version
      {11, 3, {0, 1, 2}},    // pixmap format
      {15, 2, {8, 24}},      // pixmap depth
      {35, 3, {8, 16, 32}},  // bitmap unit
      {55, 3, {0, 3, 4}},    // visual class
  };
  for (const auto& field : kFields) {
    if (FIReaderSeek(reader, field.at, FI_SEEK_SET) != 0) return 0;
    const int16_t b = FIGetByte(reader);
    bool ok = false;
    for (uint8_t i = 0; i < field.count; ++i) ok = ok || b == field.accepted[i];
    if (!ok) return 0;
  }
  return kFmtXwd;
}

FormatId FICheckMacPaint(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  const int16_t a = FIGetByte(reader);
  const int16_t b = FIGetByte(reader);
  if ((a == 0xFE && b == 0xFF) || (a == 0xFF && b == 0xFE)) return 0;  // 16-bit text
  if (FIReaderSeek(reader, 512, FI_SEEK_SET) != 0) return 0;

  // PackBits rows of 72 bytes. Long runs of zero literals and many two-byte
  // runs betray data that is not a picture.
  constexpr int kRows = 11;
  constexpr int kRowBytes = 72;
  int zeros = 0, pairs = 0;
  for (int row = 0; row < kRows; ++row) {
    int width = 0;
    while (width < kRowBytes) {
      const int16_t h = FIGetByte(reader);
      if (h < 0) return 0;
      if (h == 0) {
        ++zeros;
        const int16_t literal = FIGetByte(reader);
        if (literal < 0) return 0;
        ++width;
        if (literal == 0 && ++zeros >= 16) return 0;
      } else if (h <= 72) {
        for (int i = 0; i <= h; ++i)
          if (FIGetByte(reader) < 0) return 0;
        width += h + 1;
        zeros = 0;
      } else if (h <= 127) {
        return 0;
      } else {
        if (FIGetByte(reader) < 0) return 0;
        width += 257 - h;
        if (h == 255) ++pairs;
        zeros = 0;
      }
    }
    if (pairs > 30 || width != kRowBytes) return 0;
  }
  return kFmtMacPaint;
}
