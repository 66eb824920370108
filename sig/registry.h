// The check registry: the ids a SIG_CHECK may name and their routines.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "checks/checks.h"

struct FICheckEntry {
  uint16_t id;
  FICheckFn check;
};

// Sorted by id.
inline constexpr FICheckEntry FICheckRegistry[] = {
    {1003, FICheckHighBitText},     {1007, FICheckSectorDoc},
    {1010, FICheckHeaderChecksum},  {1018, FICheckFramedRecords},
    {1019, FICheckEscapeHeader},    {1020, FICheckLayoutTrailer},
    {1021, FICheckBarMarkers1021},  {1023, FICheckFunctionCodes},
    {1025, FICheckPageDirectory},   {1034, FICheckCodeVote},
    {1041, FICheckEntryTableDoc},   {1057, FICheckVerStyHeader},
    {1077, FICheckBarMarkers1077},  {1101, FICheckHtml},
    {1108, FICheckWordPro},         {1132, FICheckMailHeaders},
    {1141, FICheckVCard},           {1146, FICheckSummaryInfo},
    {1150, FICheckXml},             {1168, FICheckMifVersion},
    {1201, FICheckXbaseTable},      {1206, FICheckFieldTable},
    {1210, FICheckLinkedRecords},   {1212, FICheckRepeatedName},
    {1213, FICheckSentinelEntries}, {1416, FICheckWorksheetRecords},
    {1445, FICheckNativeContent},   {1446, FICheckWorkbook},
    {1504, FICheckEpsTiffPreview},  {1505, FICheckFaxCodes},
    {1515, FICheckIconCursor},      {1518, FICheckMacPaint},
    {1528, FICheckMetafileElements}, {1535, FICheckJpegMarkers},
    {1544, FICheckDxfText},         {1557, FICheckPdfHeader},
    {1569, FICheckIges},            {1570, FICheckItemGroups},
    {1571, FICheckXBitmap},         {1572, FICheckXPixmap},
    {1575, FICheckXwd},             {1580, FICheckPostScript},
    {1588, FICheckNetpbm},          {1601, FICheckTypedRecords},
    {1705, FICheckQuickTime},       {1803, FICheckZipSfx},
    {1807, FICheckTarHeader},       {1814, FICheckLhaHeader},
    {1999, FICheckCompoundStreams},
};
inline constexpr size_t FICheckRegistrySize = std::size(FICheckRegistry);

// The routine registered under id, or null.
constexpr FICheckFn FIFindCheck(uint16_t id) {
  const FICheckEntry* end = FICheckRegistry + FICheckRegistrySize;
  const FICheckEntry* it =
      std::lower_bound(FICheckRegistry, end, id,
                       [](const FICheckEntry& e, uint16_t key) { return e.id < key; });
  return (it != end && it->id == id) ? it->check : nullptr;
}

static_assert(std::is_sorted(std::begin(FICheckRegistry), std::end(FICheckRegistry),
                             [](const FICheckEntry& a, const FICheckEntry& b) { return a.id < b.id; }),
              "the registry is sorted by id");
