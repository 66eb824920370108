// The check registry: the ids a SIG_CHECK may name, their routines and what
// each can answer besides 0 (the IDs it returns itself and those of the
// checks it hands over to).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "checks/checks.h"

// Room for the answers of the check with the most.
inline constexpr size_t kCheckMaxAnswers = 15;

struct FICheckEntry {
  uint16_t id;
  FICheckFn check;
  std::array<uint16_t, kCheckMaxAnswers> answers;  // 0 after the last
};

// Sorted by id.
inline constexpr FICheckEntry FICheckRegistry[] = {
    {1003, FICheckHighBitText, {1003}},
    {1007, FICheckSectorDoc, {1007, 1006, 1039}},  // level-0 header with or without a letter; level 4
    {1010, FICheckHeaderChecksum, {1010}},
    {1018, FICheckFramedRecords, {1018}},
    {1019, FICheckEscapeHeader, {1019}},
    {1020, FICheckLayoutTrailer, {1020, 1024}},  // by the third byte after the layout record
    {1021, FICheckBarMarkers1021, {1021}},
    {1023, FICheckFunctionCodes, {1023, 1035}},  // the two dialects
    {1025, FICheckPageDirectory, {1025}},
    {1034, FICheckCodeVote, {1034, 1022, 1033}},  // the three code families
    {1041, FICheckEntryTableDoc, {1041}},
    {1057, FICheckVerStyHeader, {1057, 1056}},  // by the last digit of the version line
    {1077, FICheckBarMarkers1077, {1077}},
    {1101, FICheckHtml, {1101, 1147, 1148, 1149}},  // plain, and the three namespaces
    {1108, FICheckWordPro, {1108, 1145, 1999}},  // by version; 1999 when the decoding view fails
    {1132, FICheckMailHeaders, {1132}},
    {1141, FICheckVCard, {1141}},
    {1146, FICheckSummaryInfo, {1146, 1126}},
    {1150, FICheckXml, {1150, 1151}},
    {1168, FICheckMifVersion, {1129, 1130, 1131, 1135, 1136, 1137, 1166, 1167, 1168}},  // digit 3..6, Jp mark
    {1201, FICheckXbaseTable, {1201, 1202}},
    {1206, FICheckFieldTable, {1206, 1207, 1217}},
    {1210, FICheckLinkedRecords, {1210}},
    {1212, FICheckRepeatedName, {1212}},
    {1213, FICheckSentinelEntries, {1213}},
    {1416, FICheckWorksheetRecords, {1416}},
    {1445, FICheckNativeContent, {1445}},
    {1446, FICheckWorkbook, {1446, 1438}},
    {1504, FICheckEpsTiffPreview, {1504}},
    {1505, FICheckFaxCodes, {1505}},
    {1515, FICheckIconCursor, {1515, 1516}},  // icon, cursor
    {1518, FICheckMacPaint, {1518}},
    {1528, FICheckMetafileElements, {1528}},
    {1535, FICheckJpegMarkers, {1535, 1599}},  // progressive frame before the first scan
    {1544, FICheckDxfText, {1544}},
    {1557, FICheckPdfHeader, {1557}},
    {1569, FICheckIges, {1569}},
    {1570, FICheckItemGroups, {1570}},
    {1571, FICheckXBitmap, {1571}},
    {1572, FICheckXPixmap, {1572}},
    {1575, FICheckXwd, {1575}},
    {1580, FICheckPostScript, {1580}},
    {1588, FICheckNetpbm, {1588, 1589, 1590}},  // P1/P4, P2/P5, P3/P6
    {1601, FICheckTypedRecords, {1601}},
    {1705, FICheckQuickTime, {1705}},
    {1803, FICheckZipSfx, {1803}},
    {1807, FICheckTarHeader, {1807}},
    {1814, FICheckLhaHeader, {1814}},  // The stream probe: the IDs of its ten names and their follow-ups, and
    {1999, FICheckCompoundStreams, {1538, 1592, 1543, 1600, 1082, 1146, 1126, 1433, 1555, 1444, 1424, 1446, 1438, 1445}},
};
inline constexpr size_t FICheckRegistrySize = std::size(FICheckRegistry);

#include "sig/extended_registry.h"

// The entry registered under id in a sorted registry, or null.
template <size_t N>
constexpr const FICheckEntry* FIFindCheckIn(const FICheckEntry (&registry)[N], uint16_t id) {
  const FICheckEntry* end = registry + N;
  const FICheckEntry* it = std::lower_bound(
      registry, end, id, [](const FICheckEntry& e, uint16_t key) { return e.id < key; });
  return (it != end && it->id == id) ? it : nullptr;
}

// The entry registered under id, built-in or extended, or null.
constexpr const FICheckEntry* FIFindCheckEntry(uint16_t id) {
  if (const FICheckEntry* e = FIFindCheckIn(FICheckRegistry, id)) return e;
  return FIFindCheckIn(FIExtendedCheckRegistry, id);
}

// The routine registered under id, or null.
constexpr FICheckFn FIFindCheck(uint16_t id) {
  const FICheckEntry* e = FIFindCheckEntry(id);
  return e != nullptr ? e->check : nullptr;
}

constexpr bool FISortedById(const FICheckEntry* first, const FICheckEntry* last) {
  return std::is_sorted(first, last, [](const FICheckEntry& a, const FICheckEntry& b) { return a.id < b.id; });
}
static_assert(FISortedById(std::begin(FICheckRegistry), std::end(FICheckRegistry)),
              "the registry is sorted by id");
