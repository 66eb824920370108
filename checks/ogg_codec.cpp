// Ogg streams (2156): the codec of the first page's first packet, found after
// the page's segment table, names the stream.
#include <cstring>

#include "checks/extended_checks.h"
#include "formats/extended_ids.h"

FormatId FICheckOggCodec(FIReader* reader) {
  // The record matched "OggS" and version 0; the first page begins a stream.
  constexpr uint32_t kHeaderType = 5, kSegmentCount = 26, kSegmentTable = 27;
  constexpr int16_t kBeginsStream = 0x02;
  const int16_t type = FIByteAt(reader, kHeaderType);
  if (type < 0 || (type & kBeginsStream) == 0) return 0;
  const int16_t segments = FIByteAt(reader, kSegmentCount);
  if (segments <= 0) return 0;
  uint8_t head[8];
  if (!FIBytesAt(reader, kSegmentTable + static_cast<uint32_t>(segments), head, sizeof head)) return FIID_OGG;
  struct Codec {
    const char* magic;
    uint32_t length;
    FormatId id;
  };
  static constexpr Codec kCodecs[] = {
      {"\x01vorbis", 7, FIID_OGG_VORBIS}, {"OpusHead", 8, FIID_OGG_OPUS}, {"Speex   ", 8, FIID_OGG_SPEEX},
      {"\x7F" "FLAC", 5, FIID_OGG_FLAC},   {"fLaC", 4, FIID_OGG_FLAC},     {"\x80theora", 7, FIID_OGG_THEORA},
  };
  for (const Codec& c : kCodecs)
    if (std::memcmp(head, c.magic, c.length) == 0) return c.id;
  return FIID_OGG;
}
