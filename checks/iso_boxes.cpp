// ISO base media files (2200): the ftyp box that opens them names a major
// brand and compatible brands; the brands tell MP4, M4A, M4V, QuickTime,
// 3GPP, 3GPP2 and the HEIF family (HEIC, AVIF) apart.
#include <cstring>

#include "checks/extended_checks.h"
#include "formats/extended_ids.h"

namespace {

struct Brand {
  char code[5];
  FormatId id;
};

// Brands that decide by themselves, as major or as compatible brand. The
// first three characters are compared where the fourth is a version (3GPP).
constexpr Brand kMajorBrands[] = {
    {"avif", FIID_AVIF}, {"avis", FIID_AVIF}, {"heic", FIID_HEIC}, {"heix", FIID_HEIC},
    {"heim", FIID_HEIC}, {"heis", FIID_HEIC}, {"hevc", FIID_HEIC}, {"hevx", FIID_HEIC},
    {"M4A ", FIID_M4A},  {"M4B ", FIID_M4A},  {"M4P ", FIID_M4A},  {"M4V ", FIID_M4V},
    {"M4VH", FIID_M4V},  {"M4VP", FIID_M4V},  {"qt  ", FIID_MOV},  {"isom", FIID_MP4},
    {"iso2", FIID_MP4},  {"iso3", FIID_MP4},  {"iso4", FIID_MP4},  {"iso5", FIID_MP4},
    {"iso6", FIID_MP4},  {"mp41", FIID_MP4},  {"mp42", FIID_MP4},  {"mp71", FIID_MP4},
    {"avc1", FIID_MP4},  {"dash", FIID_MP4},  {"mmp4", FIID_MP4},  {"MSNV", FIID_MP4},
    {"NDAS", FIID_MP4},  {"f4v ", FIID_MP4},
};
// Image brands whose compatible brands say which image format it holds.
constexpr Brand kImageBrands[] = {{"mif1", FIID_HEIF}, {"msf1", FIID_HEIF}};

FormatId Lookup(const uint8_t code[4]) {
  if (std::memcmp(code, "3gp", 3) == 0 || std::memcmp(code, "3ge", 3) == 0 || std::memcmp(code, "3gg", 3) == 0 ||
      std::memcmp(code, "3gs", 3) == 0)
    return FIID_THREE_GPP;
  if (std::memcmp(code, "3g2", 3) == 0) return FIID_THREE_GPP2;
  for (const Brand& b : kMajorBrands)
    if (std::memcmp(code, b.code, 4) == 0) return b.id;
  return 0;
}

}  // namespace

FormatId FICheckIsoMedia(FIReader* reader) {
  // The record matched "ftyp" at offset 4: the box's size, then the major
  // brand, the minor version and the compatible brands.
  constexpr uint32_t kMinBox = 16, kMaxBox = 1024, kMaxCompatible = 64;
  uint8_t head[4];
  if (!FIBytesAt(reader, 0, head, 4)) return 0;
  const uint32_t size = static_cast<uint32_t>(head[0]) << 24 | static_cast<uint32_t>(head[1]) << 16 |
                        static_cast<uint32_t>(head[2]) << 8 | head[3];
  if (size < kMinBox || size > kMaxBox || size % 4 != 0) return 0;
  uint8_t major[4];
  if (!FIBytesAt(reader, 8, major, 4)) return 0;
  bool image = false;
  for (const Brand& b : kImageBrands) image = image || std::memcmp(major, b.code, 4) == 0;
  if (!image) {
    const FormatId id = Lookup(major);
    if (id != 0) return id;
  }
  // The compatible brands: the image formats decide for an image brand; a
  // known video brand decides for an unknown major brand.
  FormatId found = 0;
  const uint32_t count = (size - kMinBox) / 4;
  if (FIReaderSeek(reader, static_cast<int32_t>(kMinBox), FI_SEEK_SET) != 0) return 0;
  for (uint32_t i = 0; i < count && i < kMaxCompatible; ++i) {
    uint8_t code[4];
    for (uint8_t& c : code) {
      const int16_t v = FIGetByte(reader);
      if (v < 0) return 0;
      c = static_cast<uint8_t>(v);
    }
    const FormatId id = Lookup(code);
    if (id == FIID_AVIF || id == FIID_HEIC) return id;
    if (found == 0 && !image) found = id;
  }
  if (image) return FIID_HEIF;
  return found != 0 ? found : FIID_ISO_MEDIA;
}
