// Marker-sequence checks: "|N", "@", "|O" within 100 bytes (1021, 1077), an
// escape-sequence header (1019) and a "[ver]" / "[sty]" header (1057).
#include "checks/checks.h"

namespace {

// Accepts when the 100 bytes from start hold "|N", later "@", later "|O".
// All 100 bytes must be present.
FormatId FICheckBarMarkers(FIReader* reader, int32_t start, FormatId result) {
  if (FIReaderSeek(reader, start, FI_SEEK_SET) != 0) return 0;
  int state = 0;
  for (int i = 0; i < 100; ++i) {
    int16_t b = FIGetByte(reader);
    if (b < 0) return 0;
    switch (state) {
      case 0: state = (b == '|') ? 1 : 0; break;
      case 1: state = (b == 'N') ? 2 : 0; break;
      case 2: if (b == '@') state = 3; break;
      case 3: if (b == '|') state = 4; break;
      case 4: state = (b == 'O') ? 5 : 3; break;
      default: break;  // 5: complete
    }
  }
  return state == 5 ? result : 0;
}

// Compares on the low eight bits; no marker byte is 0xFF, so -1 matches nothing.
bool Is(int16_t b, uint8_t want) { return (b & 0xFF) == want; }

}  // namespace

FormatId FICheckBarMarkers1021(FIReader* reader) { return FICheckBarMarkers(reader, 120, kFmtBarMarkerDoc); }

FormatId FICheckBarMarkers1077(FIReader* reader) { return FICheckBarMarkers(reader, 118, kFmtBarMarkerDoc118); }

// ESC "[", any number of "0", then "1$K".
FormatId FICheckEscapeHeader(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  if (!Is(FIGetByte(reader), 0x1B) || !Is(FIGetByte(reader), '[')) return 0;
  int16_t b = FIGetByte(reader);
  while (Is(b, '0')) b = FIGetByte(reader);
  if (!Is(b, '1') || !Is(FIGetByte(reader), '$') || !Is(FIGetByte(reader), 'K')) return 0;
  return kFmtEscHeaderDoc;
}

// "[ver]" CR LF, a version line ending in CR, then LF "[sty]" CR LF. The last
// digit on the version line tells the two results apart.
FormatId FICheckVerStyHeader(FIReader* reader) {
  static const char kVer[] = "[ver]\r\n";
  static const char kSty[] = "\n[sty]\r\n";
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  for (const char* p = kVer; *p; ++p)
    if (FIGetByte(reader) != static_cast<uint8_t>(*p)) return 0;
  int16_t digit = -1;
  for (;;) {
    int16_t b = FIGetByte(reader);
    if (b < 0) return 0;
    if (b == '\r') break;
    if (b >= '0' && b <= '9') digit = b;
  }
  for (const char* p = kSty; *p; ++p)
    if (FIGetByte(reader) != static_cast<uint8_t>(*p)) return 0;
  return digit == '4' ? kFmtAmiPro : kFmtAmiProOther;
}
