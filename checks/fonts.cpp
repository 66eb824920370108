// sfnt fonts (2263): after the version tag, the table directory's count and
// its three derived fields, which a font writer computes from the count.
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
