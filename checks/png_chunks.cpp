// Animated PNG (2124): an acTL chunk among the chunks that stand before the
// first IDAT. The walk follows the chunks' lengths from the IHDR on.
#include <cstring>

#include "checks/extended_checks.h"
#include "formats/extended_ids.h"

FormatId FICheckApng(FIReader* reader) {
  // The record matched the PNG signature; chunks follow at offset 8, each a
  // 32-bit length, a type, the data and a 32-bit CRC.
  constexpr uint32_t kFirstChunk = 8, kChunkOverhead = 12, kMaxChunk = 1u << 24;
  constexpr int kMaxChunks = 32;
  uint32_t at = kFirstChunk;
  for (int n = 0; n < kMaxChunks; ++n) {
    uint8_t head[8];
    if (!FIBytesAt(reader, at, head, sizeof head)) return 0;
    const uint32_t length = static_cast<uint32_t>(head[0]) << 24 | static_cast<uint32_t>(head[1]) << 16 |
                            static_cast<uint32_t>(head[2]) << 8 | head[3];
    if (std::memcmp(head + 4, "acTL", 4) == 0) return FIID_APNG;
    if (std::memcmp(head + 4, "IDAT", 4) == 0 || length > kMaxChunk) return 0;
    at += kChunkOverhead + length;
  }
  return 0;
}
