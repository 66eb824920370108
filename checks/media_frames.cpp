// Audio elementary streams told by their frame headers: MPEG audio and ADTS
// from offset 0 (2158) or after an ID3v2 tag (2157), and AC-3 / E-AC-3 (2160).
// A stream counts when several frames follow one another, each where the one
// before it says it ends, with the same stream parameters.
#include "checks/extended_checks.h"
#include "formats/extended_ids.h"

namespace {

// How many frames must chain, and how far a file must carry them.
constexpr int kFramesWanted = 3;

struct Frame {
  uint32_t length;  // bytes, header included
  uint32_t kind;    // the fields that stay fixed along a stream
  bool adts;
};

// Kilobits per second by version class, layer and index (0: free, not taken).
constexpr uint16_t kBitrates[2][3][15] = {
    // MPEG-1: layer I, II, III
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    // MPEG-2 and 2.5: layer I, II, III
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
};
constexpr uint32_t kSampleRates[3] = {44100, 48000, 32000};  // MPEG-1; halved for 2, quartered for 2.5

// The frame whose 7 header bytes are h, or length 0.
Frame Parse(const uint8_t h[7]) {
  Frame f{0, 0, false};
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return f;
  const uint32_t version = (h[1] >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
  const uint32_t layer = (h[1] >> 1) & 3;    // 0: reserved (ADTS), 1: III, 2: II, 3: I
  if (layer == 0) {
    // ADTS: MPEG-4 (bit 3 clear) or MPEG-2 AAC; 13-bit frame length.
    if ((h[1] & 0xF6) != 0xF0) return f;
    const uint32_t rate = (h[2] >> 2) & 0xF;
    if (rate > 12) return f;
    const uint32_t length = (static_cast<uint32_t>(h[3] & 3) << 11) | static_cast<uint32_t>(h[4]) << 3 | h[5] >> 5;
    if (length < 7) return f;
    f = {length, static_cast<uint32_t>(h[1]) << 8 | (h[2] & 0xFC), true};
    return f;
  }
  if (version == 1) return f;
  const uint32_t bitrate_index = h[2] >> 4, rate_index = (h[2] >> 2) & 3, padding = (h[2] >> 1) & 1;
  if (bitrate_index == 0 || bitrate_index == 15 || rate_index == 3) return f;
  const bool mpeg1 = version == 3;
  const uint32_t kbps = kBitrates[mpeg1 ? 0 : 1][3 - layer][bitrate_index];
  const uint32_t rate = kSampleRates[rate_index] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  uint32_t length = 0;
  if (layer == 3)
    length = (12 * kbps * 1000 / rate + padding) * 4;
  else if (layer == 1 && !mpeg1)
    length = 72 * kbps * 1000 / rate + padding;
  else
    length = 144 * kbps * 1000 / rate + padding;
  f = {length, static_cast<uint32_t>(h[1]) << 8 | (h[2] & 0x0C), false};
  return f;
}

// 1 when kFramesWanted frames chain from offset (or every frame does up to
// the end of a shorter file, at least two), and says whether they were ADTS.
bool Chain(FIReader* reader, uint32_t offset, bool* adts) {
  uint32_t kind = 0;
  for (int n = 0; n < kFramesWanted; ++n) {
    uint8_t h[7];
    if (!FIBytesAt(reader, offset, h, 7)) return n >= 2 && FIByteAt(reader, offset) < 0;
    const Frame f = Parse(h);
    if (f.length == 0 || (n > 0 && f.kind != kind)) return false;
    kind = f.kind;
    *adts = f.adts;
    offset += f.length;
  }
  return true;
}

}  // namespace

FormatId FICheckMpegAudio(FIReader* reader) {
  bool adts = false;
  if (!Chain(reader, 0, &adts)) return 0;
  return adts ? FIID_AAC_ADTS : FIID_MP3;
}

FormatId FICheckId3Audio(FIReader* reader) {
  // The record matched "ID3" and a major version 2 to 4. The tag's size is
  // four 7-bit bytes after the flags; a footer adds 10 bytes.
  constexpr uint32_t kTagHeader = 10, kFooter = 10;
  constexpr uint8_t kFooterFlag = 0x10;
  constexpr uint32_t kMaxPadding = 4096;
  uint8_t h[10];
  if (!FIBytesAt(reader, 0, h, 6) || !FIBytesAt(reader, 6, h + 6, 4)) return 0;
  uint32_t size = 0;
  for (int i = 6; i < 10; ++i) {
    if (h[i] & 0x80) return 0;
    size = size << 7 | h[i];
  }
  uint32_t at = kTagHeader + size + ((h[5] & kFooterFlag) ? kFooter : 0);
  // Zero padding some writers leave after the tag.
  for (uint32_t n = 0; n < kMaxPadding && FIByteAt(reader, at) == 0; ++n) ++at;
  uint8_t next[4];
  if (FIBytesAt(reader, at, next, 4) && next[0] == 'f' && next[1] == 'L' && next[2] == 'a' && next[3] == 'C')
    return FIID_FLAC;
  bool adts = false;
  if (Chain(reader, at, &adts)) return adts ? FIID_AAC_ADTS : FIID_MP3_ID3;
  // A tag and nothing after it.
  return FIByteAt(reader, at) < 0 ? FIID_MP3_ID3 : 0;
}

FormatId FICheckAc3(FIReader* reader) {
  // Sync word 0B 77 at 0; bsid (byte 5, high five bits) up to 10 is AC-3,
  // 11 to 16 E-AC-3. The next sync word must stand where the frame ends.
  constexpr uint32_t kRates[3] = {2, 3, 0};  // words per kbit/s at 48 kHz, 32 kHz; 44.1 kHz apart
  static constexpr uint16_t kKbps[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160,
                                         192, 224, 256, 320, 384, 448, 512, 576, 640};
  uint32_t offset = 0;
  FormatId kind = 0;
  for (int n = 0; n < kFramesWanted; ++n) {
    uint8_t h[6];
    if (!FIBytesAt(reader, offset, h, 6)) return n >= 2 && FIByteAt(reader, offset) < 0 ? kind : 0;
    if (h[0] != 0x0B || h[1] != 0x77) return 0;
    const uint32_t bsid = h[5] >> 3;
    uint32_t bytes = 0;
    FormatId id = 0;
    if (bsid <= 10) {
      const uint32_t fscod = h[4] >> 6, frmsizecod = h[4] & 0x3F;
      if (fscod == 3 || frmsizecod >= 38) return 0;
      const uint32_t kbps = kKbps[frmsizecod / 2];
      const uint32_t words = fscod == 1 ? kbps * 320 / 147 + (frmsizecod & 1) : kbps * kRates[fscod == 0 ? 0 : 1];
      bytes = words * 2;
      id = FIID_AC3;
    } else if (bsid <= 16) {
      bytes = ((static_cast<uint32_t>(h[2] & 7) << 8 | h[3]) + 1) * 2;
      id = FIID_EAC3;
    } else {
      return 0;
    }
    if (n > 0 && id != kind) return 0;
    kind = id;
    offset += bytes;
  }
  return kind;
}
