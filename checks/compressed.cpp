// Compressed data without a magic number of its own: the LZMA alone header
// (2052), told by its properties byte, a dictionary size of the sizes the
// encoder writes and an uncompressed size that is unknown or below 2^40.
#include "checks/extended_checks.h"
#include "formats/extended_ids.h"

FormatId FICheckLzmaAlone(FIReader* reader) {
  uint8_t h[8];
  if (!FIBytesAt(reader, 0, h, 5)) return 0;
  constexpr uint8_t kProperties = 0x5D;  // lc 3, lp 0, pb 2
  if (h[0] != kProperties) return 0;
  const uint32_t dictionary = static_cast<uint32_t>(h[1]) | static_cast<uint32_t>(h[2]) << 8 |
                              static_cast<uint32_t>(h[3]) << 16 | static_cast<uint32_t>(h[4]) << 24;
  bool listed = false;
  for (uint32_t bits = 12; bits <= 30 && !listed; ++bits)
    listed = dictionary == 1u << bits || dictionary == (1u << bits) + (1u << (bits - 1));
  if (!listed) return 0;
  uint8_t size[8];
  if (!FIBytesAt(reader, 5, size, 8)) return 0;
  bool unknown = true;
  for (uint8_t b : size) unknown = unknown && b == 0xFF;
  if (!unknown && (size[5] != 0 || size[6] != 0 || size[7] != 0)) return 0;
  return FIID_LZMA_ALONE;
}
