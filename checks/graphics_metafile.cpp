// Graphics metafile check (1528): a binary-encoded metafile opens with the
// begin-metafile element; the descriptor elements after it are walked until a
// metafile version of 1 to 3, or a begin-picture element, settles it.
#include "checks/checks.h"

namespace {

// The walk gives up once it has passed this many bytes.
constexpr int16_t kWalkLimit = 2576;

// Only the low eight bits of a length byte count, so a -1 reads as 0xFF.
uint16_t LongLength(FIReader* reader) {
  uint16_t hi = static_cast<uint16_t>(FIGetByte(reader)) & 0xFF;
  uint16_t lo = static_cast<uint16_t>(FIGetByte(reader)) & 0xFF;
  return static_cast<uint16_t>(hi * 256 + lo);
}

// Parameter lists are padded to an even length; the sum runs modulo 65536.
uint16_t Padded(uint16_t len) { return static_cast<uint16_t>(len + (len & 1)); }

bool Allowed(int cls, int id) {
  switch (cls) {
    case 0: return id <= 20;  // delimiters
    case 1: return id <= 23;  // metafile descriptor
    case 6: return id <= 1;   // escape
    case 7: return id <= 2;   // external
    default: return false;
  }
}

}  // namespace

FormatId FICheckMetafileElements(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  int16_t h1 = FIGetByte(reader);
  int16_t h2 = FIGetByte(reader);
  if (h1 != 0 || (h2 & 0xE0) != 0x20) return 0;  // class 0, id 1: begin metafile

  // The walk position runs modulo 65536 and is compared as a signed number.
  uint16_t position = 2;
  uint16_t len = static_cast<uint16_t>(h2 & 0x1F);
  bool long_form = false;
  if (len == 31) {
    len = LongLength(reader);
    position = 4;
    long_form = true;
  }
  len = Padded(len);
  if (!long_form && len != 0) {
    // The metafile name's count byte; a longer count wins over the length.
    int16_t x = FIGetByte(reader);
    if (x > static_cast<int32_t>(len)) len = static_cast<uint16_t>(x);
    len = static_cast<uint16_t>(len - 1);
    position = static_cast<uint16_t>(position + 1);
  }
  FISkipBytes(len, reader);
  position = static_cast<uint16_t>(position + len);
  if (static_cast<int16_t>(position) >= kWalkLimit) return 0;

  for (;;) {
    h1 = FIGetByte(reader);
    h2 = FIGetByte(reader);
    position = static_cast<uint16_t>(position + 2);
    // A -1 as h1 gives class 15, which is not allowed.
    int cls = (h1 >> 4) & 0x0F;
    int id = ((h1 & 0x0F) << 3) + ((h2 >> 5) & 0x07);
    if (cls == 1 && id == 1) {  // metafile version
      int16_t a = FIGetByte(reader);
      int16_t b = FIGetByte(reader);
      return (a == 0 && b >= 1 && b <= 3) ? kFmtCgm : 0;
    }
    if (cls == 0 && id == 3) return kFmtCgm;  // begin picture
    if (!Allowed(cls, id)) return 0;
    len = static_cast<uint16_t>(h2 & 0x1F);
    if (len == 31) {
      len = LongLength(reader);
      position = static_cast<uint16_t>(position + 2);
    }
    len = Padded(len);
    FISkipBytes(len, reader);
    position = static_cast<uint16_t>(position + len);
    if (static_cast<int16_t>(position) >= kWalkLimit) return 0;
  }
}
