// The procedural format checks. Each takes the reader as its record left it
// and answers a FormatId, or 0 for no match. A check leaves the reader alive
// and usable, and closes whatever sub-objects it opened.
#pragma once

#include <cstdint>

#include "formats/ids.h"
#include "reader/reader.h"

using FICheckFn = FormatId (*)(FIReader* reader);

// Reads and drops count bytes; -1 when the data ends first, else 0.
int16_t FISkipBytes(uint16_t count, FIReader* reader);

// DXF, MIF, vCard and PDF headers
FormatId FICheckDxfText(FIReader* reader);         // 1544
FormatId FICheckMifVersion(FIReader* reader);      // 1168
FormatId FICheckVCard(FIReader* reader);           // 1141
FormatId FICheckPdfHeader(FIReader* reader);       // 1557
// XML and HTML
FormatId FICheckXml(FIReader* reader);             // 1150
FormatId FICheckHtml(FIReader* reader);            // 1101
// QuickTime movie, self-extracting ZIP, framed records
FormatId FICheckQuickTime(FIReader* reader);       // 1705
FormatId FICheckZipSfx(FIReader* reader);          // 1803
FormatId FICheckFramedRecords(FIReader* reader);   // 1018
// Function-code documents
FormatId FICheckFunctionCodes(FIReader* reader);   // 1023
// High-bit word-end text
FormatId FICheckHighBitText(FIReader* reader);     // 1003
// Sector-pointer documents
FormatId FICheckSectorDoc(FIReader* reader);       // 1007
FormatId FICheckEntryTableDoc(FIReader* reader);   // 1041
// Header consistency
FormatId FICheckHeaderChecksum(FIReader* reader);  // 1010
FormatId FICheckPageDirectory(FIReader* reader);   // 1025
FormatId FICheckRepeatedName(FIReader* reader);    // 1212
// Icons and PostScript
FormatId FICheckIconCursor(FIReader* reader);      // 1515
FormatId FICheckEpsTiffPreview(FIReader* reader);  // 1504
FormatId FICheckPostScript(FIReader* reader);      // 1580
// Table and worksheet headers
FormatId FICheckWorksheetRecords(FIReader* reader); // 1416
FormatId FICheckFieldTable(FIReader* reader);      // 1206
FormatId FICheckXbaseTable(FIReader* reader);      // 1201
// Embedded-code vote
FormatId FICheckCodeVote(FIReader* reader);        // 1034
// Marker sequences
FormatId FICheckBarMarkers1021(FIReader* reader);  // 1021
FormatId FICheckBarMarkers1077(FIReader* reader);  // 1077
FormatId FICheckEscapeHeader(FIReader* reader);    // 1019
FormatId FICheckVerStyHeader(FIReader* reader);    // 1057
// Graphics metafile
FormatId FICheckMetafileElements(FIReader* reader); // 1528
// Layout trailer
FormatId FICheckLayoutTrailer(FIReader* reader);   // 1020
// Linked-record files
FormatId FICheckLinkedRecords(FIReader* reader);   // 1210
FormatId FICheckSentinelEntries(FIReader* reader); // 1213
// Compound-document streams
FormatId FICheckCompoundStreams(FIReader* reader); // 1999
FormatId FICheckSummaryInfo(FIReader* reader);     // 1146
FormatId FICheckWorkbook(FIReader* reader);        // 1446
FormatId FICheckNativeContent(FIReader* reader);   // 1445
// Raw-block scanners
FormatId FICheckFaxCodes(FIReader* reader);        // 1505
FormatId FICheckTarHeader(FIReader* reader);       // 1807
FormatId FICheckLhaHeader(FIReader* reader);       // 1814
FormatId FICheckItemGroups(FIReader* reader);      // 1570
// Raw-block text scanners
FormatId FICheckXBitmap(FIReader* reader);         // 1571
FormatId FICheckXPixmap(FIReader* reader);         // 1572
FormatId FICheckIges(FIReader* reader);            // 1569
// Image headers
FormatId FICheckJpegMarkers(FIReader* reader);     // 1535
FormatId FICheckNetpbm(FIReader* reader);          // 1588
FormatId FICheckXwd(FIReader* reader);             // 1575
FormatId FICheckMacPaint(FIReader* reader);        // 1518
// Document headers
FormatId FICheckWordPro(FIReader* reader);         // 1108
FormatId FICheckMailHeaders(FIReader* reader);     // 1132
FormatId FICheckTypedRecords(FIReader* reader);    // 1601
