// sfnt fonts (2263): after the version tag, the table directory's count and
// its three derived fields, which a font writer computes from the count.
// Data-fork fonts (2275): a resource file whose header and map agree and
// whose map lists font resources.
#include "checks/extended_checks.h"
#include "formats/extended_ids.h"

FormatId FICheckSfnt(FIReader* reader) {
  constexpr int32_t kMaxTables = 128;
  uint8_t version[4];
  if (!FIBytesAt(reader, 0, version, 4)) return 0;
  const int32_t tables = FIReadWordBE(reader);
  const int32_t search_range = FIReadWordBE(reader);
  const int32_t entry_selector = FIReadWordBE(reader);
  const int32_t range_shift = FIReadWordBE(reader);
  if (tables < 1 || tables > kMaxTables || range_shift < 0) return 0;
  int32_t selector = 0;
  while ((2 << selector) <= tables) ++selector;
  if (entry_selector != selector || search_range != 16 << selector || range_shift != tables * 16 - search_range)
    return 0;
  return version[0] == 'O' ? FIID_OPENTYPE_CFF : FIID_TRUETYPE;
}

FormatId FICheckDfont(FIReader* reader) {
  // Header: data offset (256), map offset, data length, map length. The map
  // starts with a copy of the header, then its type list at the offset in
  // the map's bytes 24..25: a count less one, then 8-byte entries.
  constexpr uint32_t kDataOffset = 256, kMinMap = 30, kMaxTypes = 32;
  uint32_t head[4];
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  for (uint32_t& v : head)
    if (FIReadDWordBE(reader, &v) != 0) return 0;
  if (head[0] != kDataOffset || head[1] != kDataOffset + head[2] || head[3] < kMinMap) return 0;
  const uint32_t map = head[1];
  if (map > INT32_MAX - 64) return 0;
  if (FIReaderSeek(reader, static_cast<int32_t>(map + 24), FI_SEEK_SET) != 0) return 0;
  const int32_t type_list = FIReadWordBE(reader);
  if (type_list < 0 || static_cast<uint32_t>(type_list) + 2 > head[3]) return 0;
  if (FIReaderSeek(reader, static_cast<int32_t>(map + static_cast<uint32_t>(type_list)), FI_SEEK_SET) != 0) return 0;
  const int32_t types = FIReadWordBE(reader);
  if (types < 0) return 0;
  for (int32_t i = 0; i <= types && i < static_cast<int32_t>(kMaxTypes); ++i) {
    uint32_t code = 0;
    if (FIReadDWordBE(reader, &code) != 0 || FIReaderSeek(reader, 4, FI_SEEK_CUR) != 0) return 0;
    if (code == 0x73666E74 || code == 0x464F4E44 || code == 0x4E464E54) return FIID_DFONT;  // sfnt, FOND, NFNT
  }
  return 0;
}
