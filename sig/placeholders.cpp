// Checks that are not written yet: each answers 0 (no match) until its
// routine lands and its line here is deleted.
#include "checks/checks.h"

#define FI_PLACEHOLDER(name) \
  FormatId name(FIReader*) { return 0; }

FI_PLACEHOLDER(FICheckDxfText)  // 1544
FI_PLACEHOLDER(FICheckMifVersion)  // 1168
FI_PLACEHOLDER(FICheckVCard)  // 1141
FI_PLACEHOLDER(FICheckPdfHeader)  // 1557
FI_PLACEHOLDER(FICheckXml)  // 1150
FI_PLACEHOLDER(FICheckHtml)  // 1101
FI_PLACEHOLDER(FICheckQuickTime)  // 1705
FI_PLACEHOLDER(FICheckZipSfx)  // 1803
FI_PLACEHOLDER(FICheckFramedRecords)  // 1018
FI_PLACEHOLDER(FICheckFunctionCodes)  // 1023
FI_PLACEHOLDER(FICheckHighBitText)  // 1003
FI_PLACEHOLDER(FICheckSectorDoc)  // 1007
FI_PLACEHOLDER(FICheckEntryTableDoc)  // 1041
FI_PLACEHOLDER(FICheckHeaderChecksum)  // 1010
FI_PLACEHOLDER(FICheckPageDirectory)  // 1025
FI_PLACEHOLDER(FICheckRepeatedName)  // 1212
FI_PLACEHOLDER(FICheckIconCursor)  // 1515
FI_PLACEHOLDER(FICheckEpsTiffPreview)  // 1504
FI_PLACEHOLDER(FICheckPostScript)  // 1580
FI_PLACEHOLDER(FICheckWorksheetRecords)  // 1416
FI_PLACEHOLDER(FICheckFieldTable)  // 1206
FI_PLACEHOLDER(FICheckXbaseTable)  // 1201
FI_PLACEHOLDER(FICheckCodeVote)  // 1034
FI_PLACEHOLDER(FICheckBarMarkers1021)  // 1021
FI_PLACEHOLDER(FICheckBarMarkers1077)  // 1077
FI_PLACEHOLDER(FICheckEscapeHeader)  // 1019
FI_PLACEHOLDER(FICheckVerStyHeader)  // 1057
FI_PLACEHOLDER(FICheckMetafileElements)  // 1528
FI_PLACEHOLDER(FICheckLayoutTrailer)  // 1020
FI_PLACEHOLDER(FICheckLinkedRecords)  // 1210
FI_PLACEHOLDER(FICheckSentinelEntries)  // 1213
FI_PLACEHOLDER(FICheckCompoundStreams)  // 1999
FI_PLACEHOLDER(FICheckSummaryInfo)  // 1146
FI_PLACEHOLDER(FICheckWorkbook)  // 1446
FI_PLACEHOLDER(FICheckNativeContent)  // 1445
FI_PLACEHOLDER(FICheckFaxCodes)  // 1505
FI_PLACEHOLDER(FICheckTarHeader)  // 1807
FI_PLACEHOLDER(FICheckLhaHeader)  // 1814
FI_PLACEHOLDER(FICheckItemGroups)  // 1570
FI_PLACEHOLDER(FICheckXBitmap)  // 1571
FI_PLACEHOLDER(FICheckXPixmap)  // 1572
FI_PLACEHOLDER(FICheckIges)  // 1569
FI_PLACEHOLDER(FICheckJpegMarkers)  // 1535
FI_PLACEHOLDER(FICheckNetpbm)  // 1588
FI_PLACEHOLDER(FICheckXwd)  // 1575
FI_PLACEHOLDER(FICheckMacPaint)  // 1518
FI_PLACEHOLDER(FICheckWordPro)  // 1108
FI_PLACEHOLDER(FICheckMailHeaders)  // 1132
FI_PLACEHOLDER(FICheckTypedRecords)  // 1601
