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
#include "formats/ids.h"

// Room for the answers of the check with the most.
inline constexpr size_t kCheckMaxAnswers = 15;

struct FICheckEntry {
  uint16_t id;
  FICheckFn check;
  std::array<uint16_t, kCheckMaxAnswers> answers;  // 0 after the last
};

// Sorted by id.
inline constexpr FICheckEntry FICheckRegistry[] = {
    {1003, FICheckHighBitText, {kFmtHighBitWordEnds}},
    {1007, FICheckSectorDoc, {kFmtSectorHeaderDocMarked, kFmtSectorHeaderDoc, kFmtSectorHeaderDocLevel4}},  // level-0 header with or without a letter; level 4
    {1010, FICheckHeaderChecksum, {kFmtChecksumSuiteDoc}},
    {1018, FICheckFramedRecords, {kFmtLengthFramedDoc}},
    {1019, FICheckEscapeHeader, {kFmtEscHeaderDoc}},
    {1020, FICheckLayoutTrailer, {kFmtLayoutTrailerDoc, kFmtLayoutTrailerDocV3}},  // by the third byte after the layout record
    {1021, FICheckBarMarkers1021, {kFmtBarMarkerDoc}},
    {1023, FICheckFunctionCodes, {kFmtWordPerfect42, kFmtWordPerfectMac1}},  // the two dialects
    {1025, FICheckPageDirectory, {kFmtPageDirectoryDoc}},
    {1034, FICheckCodeVote, {kFmtPlusCodeDoc, kFmtLineCodeDoc, kFmtXyWrite}},  // the three code families
    {1041, FICheckEntryTableDoc, {kFmtEntryTableDoc}},
    {1057, FICheckVerStyHeader, {kFmtAmiPro, kFmtAmiProOther}},  // by the last digit of the version line
    {1077, FICheckBarMarkers1077, {kFmtBarMarkerDoc118}},
    {1101, FICheckHtml, {kFmtHtml, kFmtHtmlWord, kFmtHtmlExcel, kFmtHtmlPowerPoint}},  // plain, and the three namespaces
    {1108, FICheckWordPro, {kFmtWordPro, kFmtWordProNewer, FIID_UNKNOWN}},  // by version; 1999 when the decoding view fails
    {1132, FICheckMailHeaders, {kFmtMail}},
    {1141, FICheckVCard, {kFmtVCard}},
    {1146, FICheckSummaryInfo, {kFmtWord97To2003, kFmtWord97}},
    {1150, FICheckXml, {kFmtXml, kFmtWml}},
    {1168, FICheckMifVersion, {kFmtMif3, kFmtMif4, kFmtMif5, kFmtMif3Jp, kFmtMif4Jp, kFmtMif5Jp, kFmtMif6, kFmtMif6Jp, kFmtMif}},  // digit 3..6, Jp mark
    {1201, FICheckXbaseTable, {kFmtDbase3, kFmtXbase}},
    {1206, FICheckFieldTable, {kFmtParadox, kFmtParadoxLongHeader, kFmtParadox4}},
    {1210, FICheckLinkedRecords, {kFmtRbfLinked}},
    {1212, FICheckRepeatedName, {kFmtRepeatedNameDb}},
    {1213, FICheckSentinelEntries, {kFmtRbfSentinel}},
    {1416, FICheckWorksheetRecords, {kFmtLotusRecords}},
    {1445, FICheckNativeContent, {kFmtQuattro9}},
    {1446, FICheckWorkbook, {kFmtExcel2000, kFmtExcel97}},
    {1504, FICheckEpsTiffPreview, {kFmtEpsTiff}},
    {1505, FICheckFaxCodes, {kFmtFaxG3}},
    {1515, FICheckIconCursor, {kFmtIcon, kFmtCursor}},  // icon, cursor
    {1518, FICheckMacPaint, {kFmtMacPaint}},
    {1528, FICheckMetafileElements, {kFmtCgm}},
    {1535, FICheckJpegMarkers, {kFmtJpeg, kFmtJpegProgressive}},  // progressive frame before the first scan
    {1544, FICheckDxfText, {kFmtDxf}},
    {1557, FICheckPdfHeader, {kFmtPdf}},
    {1569, FICheckIges, {kFmtIges}},
    {1570, FICheckItemGroups, {kFmtItemGroups}},
    {1571, FICheckXBitmap, {kFmtXbm}},
    {1572, FICheckXPixmap, {kFmtXpm}},
    {1575, FICheckXwd, {kFmtXwd}},
    {1580, FICheckPostScript, {kFmtPostScript}},
    {1588, FICheckNetpbm, {kFmtPbm, kFmtPgm, kFmtPpm}},  // P1/P4, P2/P5, P3/P6
    {1601, FICheckTypedRecords, {kFmtTypedRecords}},
    {1705, FICheckQuickTime, {kFmtQuickTime}},
    {1803, FICheckZipSfx, {kFmtZipSfx}},
    {1807, FICheckTarHeader, {kFmtTar}},
    {1814, FICheckLhaHeader, {kFmtLhaSfx}},  // The stream probe: the IDs of its ten names and their follow-ups, and
    {1999, FICheckCompoundStreams, {kFmtPowerPoint4Stream, kFmtPowerPointDual, kFmtPowerPoint95, kFmtPowerPointStream, kFmtWord6, kFmtWord97To2003, kFmtWord97, kFmtQuattroNovell, kFmtWpPresentations7, kFmtQuattro7, kFmtExcel5, kFmtExcel2000, kFmtExcel97, kFmtQuattro9}},
};
inline constexpr size_t FICheckRegistrySize = std::size(FICheckRegistry);

#include "sig/extended_registry.h"

// Where id stands in a sorted registry, or N when it is not there. Indexes
// rather than pointers, so that the lookups stay constant expressions in
// builds that check pointers.
template <size_t N>
constexpr size_t FIFindCheckIndex(const FICheckEntry (&registry)[N], uint16_t id) {
  size_t lo = 0, hi = N;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (registry[mid].id < id)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < N && registry[lo].id == id ? lo : N;
}

template <size_t N>
constexpr const FICheckEntry* FIFindCheckIn(const FICheckEntry (&registry)[N], uint16_t id) {
  const size_t i = FIFindCheckIndex(registry, id);
  return i < N ? &registry[i] : nullptr;
}

// The entry registered under id, built-in or extended, or null.
inline const FICheckEntry* FIFindCheckEntry(uint16_t id) {
  if (const FICheckEntry* e = FIFindCheckIn(FICheckRegistry, id)) return e;
  return FIFindCheckIn(FIExtendedCheckRegistry, id);
}

// The routine registered under id, or null.
constexpr FICheckFn FIFindCheck(uint16_t id) {
  if (const size_t i = FIFindCheckIndex(FICheckRegistry, id); i < std::size(FICheckRegistry))
    return FICheckRegistry[i].check;
  if (const size_t i = FIFindCheckIndex(FIExtendedCheckRegistry, id); i < std::size(FIExtendedCheckRegistry))
    return FIExtendedCheckRegistry[i].check;
  return nullptr;
}

// Whether a routine is registered under id.
constexpr bool FIHasCheck(uint16_t id) {
  return FIFindCheckIndex(FICheckRegistry, id) < std::size(FICheckRegistry) ||
         FIFindCheckIndex(FIExtendedCheckRegistry, id) < std::size(FIExtendedCheckRegistry);
}

constexpr bool FISortedById(const FICheckEntry* first, const FICheckEntry* last) {
  return std::is_sorted(first, last, [](const FICheckEntry& a, const FICheckEntry& b) { return a.id < b.id; });
}
static_assert(FISortedById(std::begin(FICheckRegistry), std::end(FICheckRegistry)),
              "the registry is sorted by id");
