// MPEG transport streams (2212): the sync byte 0x47 at the packet cadence,
// 188 bytes apart from offset 0, or 192 apart from offset 4 where each packet
// carries a 4-byte time code before it.
#include "checks/extended_checks.h"
#include "formats/extended_ids.h"

namespace {

constexpr int16_t kSync = 0x47;
// Packets whose sync byte is looked at; a shorter stream must show at least
// kMinPackets of them, every one of those there is.
constexpr uint32_t kPacketsLooked = 8, kMinPackets = 3;

bool Cadence(FIReader* reader, uint32_t first, uint32_t stride) {
  uint32_t seen = 0;
  for (uint32_t k = 0; k < kPacketsLooked; ++k) {
    const int16_t c = FIByteAt(reader, first + k * stride);
    if (c < 0) break;
    if (c != kSync) return false;
    ++seen;
  }
  return seen >= kMinPackets;
}

}  // namespace

FormatId FICheckMpegTs(FIReader* reader) {
  constexpr uint32_t kPacket = 188, kTimedPacket = 192, kTimeCode = 4;
  if (Cadence(reader, 0, kPacket) || Cadence(reader, kTimeCode, kTimedPacket)) return FIID_MPEG_TS;
  return 0;
}
