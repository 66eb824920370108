// The built-in signature table: one record per line in the notation of
// sig/notation.h, assembled into bytecode when this file is compiled. Each
// record's number is its stable key ("builtin:195"), by which comments, tests
// and the tool name it. The order
// of the records is part of what they know: the first record that answers
// decides, so a record that would also accept what a more specific one accepts
// stands after it.
#include "sig/table.h"

#include "sig/table_index.h"

namespace {

// clang-format off
constexpr FISigSource kRecords[] = {
    // Compound documents, told apart by the class ID of the root storage; these
    // read nothing from the file.
    {1, R"(clsid {C20CF9D1-85AE-11D1-AAB4-006097DA561A} ⇒ 1165)"},
    {2, R"(clsid {00020906-0000-0000-C000-000000000046} ⇒ check 1146)"},
    {3, R"(clsid {00020900-0000-0000-C000-000000000046} ⇒ 1082)"},
    {4, R"(clsid {00020810-0000-0000-C000-000000000046} ⇒ 1424)"},
    {5, R"(clsid {00020811-0000-0000-C000-000000000046} ⇒ 1536)"},
    {6, R"(clsid {00020820-0000-0000-C000-000000000046} ⇒ check 1446)"},
    {7, R"(clsid {00021302-0000-0000-C000-000000000046} ⇒ 1093)"},
    {8, R"(clsid {00021303-0000-0000-C000-000000000046} ⇒ 1220)"},
    {9, R"(clsid {00044851-0000-0000-C000-000000000046} ⇒ 1549)"},
    {10, R"(clsid {EA7BAE70-FB3B-11CD-A903-00AA00510EA3} ⇒ 1543)"},
    {11, R"(clsid {28CDDBC2-0AE2-11CE-A29A-00AA004A1A72} ⇒ 1105)"},
    {12, R"(clsid {28CDDBC3-0AE2-11CE-A29A-00AA004A1A72} ⇒ 1221)"},
    {13, R"(clsid {73FDDC80-AEA9-101A-98A7-00AA00374959} ⇒ 1094)"},
    {14, R"(clsid {AAE68660-C718-11CE-8D9B-444553540000} ⇒ 1107)"},
    {15, R"(clsid {519873FF-2DAD-0220-1937-0000929679CD} ⇒ 1139)"},
    {16, R"(clsid {402EFE62-1999-101B-99AE-04021C007002} ⇒ 1555)"},
    {17, R"(clsid {402EFE60-1999-101B-99AE-04021C007002} ⇒ 1556)"},
    {18, R"(clsid {0002B400-0000-0000-C000-000000000046} ⇒ check 1445)"},  // check first; a 0 from it leaves the class ID to builtin:19
    {19, R"(clsid {0002B400-0000-0000-C000-000000000046} ⇒ 1433)"},
    {20, R"(clsid {0002B401-0000-0000-C000-000000000046} ⇒ 1434)"},
    {21, R"(clsid {07343180-3860-11CE-84B9-0000C0AA2756} ⇒ 1579)"},
    {22, R"(clsid {64818D10-4F9B-11CF-86EA-00AA00B929E8} ⇒ 1581)"},
    {23, R"(clsid {78597001-1D84-11CF-9713-0020AFD806F4} ⇒ 1140)"},
    {24, R"(clsid {72FD3320-9A05-11CF-85A4-00A0C904DE5F} ⇒ 1223)"},
    {25, R"(clsid {00021A11-0000-0000-C000-000000000046} ⇒ 1586)"},
    {26, R"(clsid {00021A12-0000-0000-C000-000000000046} ⇒ 1595)"},
    {27, R"(clsid {00021A13-0000-0000-C000-000000000046} ⇒ 1597)"},
    {28, R"(clsid {56616700-C154-11CE-8553-00AA00A1F95B} ⇒ 1594)"},
    {29, R"(clsid {00020D0B-0000-0000-C000-000000000046} ⇒ 1143)"},
    {30, R"(clsid {59850400-6664-101B-B21C-00AA004BA90B} ⇒ 1805)"},
    {31, R"(clsid {00000000-0000-0000-0000-000000000000} ⇒ check 1999)"},  // the all-zero class ID
    // The file's bytes and its extension. Records of one family stand together,
    // the most specific first.
    {32, R"(rewind · "1\xBE\x00\x00\x00\xAB\x00" · seek 96 · "\x00" · seek 116 · "\x00" ⇒ 1000)"},
    {33, R"(rewind · "1\xBE\x00\x00\x00\xAB\x00" · seek 96 · "\x00" · seek 116 · range 1 0x03..0x07 ⇒ 1001)"},
    {34, R"(rewind · "1\xBE\x00\x00\x00\xAB\x00" · seek 96 · "\x00" · seek 116 · range 1 0x08..0x09 ⇒ 1076)"},
    {35, R"(rewind · "\xDB\xDB\x00\x00\x00\xAB\x00" · seek 116 · range 1 0x08..0x09 ⇒ 1076)"},
    {36, R"(rewind · "\xDC\xA5" · either 0x68 0x69 · "\x00" ⇒ 1102)"},
    {37, R"(rewind · "\xDC\xA5" + "e\x00\x00" ⇒ 1102)"},
    {38, R"(rewind · "\x03\x00\x00\x00\xFF\x00\x00" ⇒ 1543)"},
    {39, R"(rewind · either 0x31 0x32 · "\xBE\x00\x00\x00\xAB\x00" · seek 96 · not 0x00 · seek 116 · "\x00" ⇒ 1047)"},
    {40, R"(rewind · "\xED\xDE\xAD\x0B\x03\x00\x00\x00" ⇒ 1540)"},
    {41, R"(rewind · "\x0B\xAD\xDE\xED\x00\x00\x00\x03" ⇒ 1548)"},
    {42, R"(rewind · "\xED\xDE\xAD\x0B\x04\x00\x00\x00" ⇒ 1562)"},
    {43, R"(rewind · "\x0B\xAD\xDE\xED\x00\x00\x00\x04" ⇒ 1563)"},
    {44, R"(rewind · "\x00" · seek 65 · "SLD3PPT3" · seek 128 · "\x0B\xAD\xDE\xED\x00\x00\x00\x03" ⇒ 1566)"},
    {45, R"(rewind · "\x00" · seek 65 · "SLD3PPT3" ⇒ 1567)"},
    {46, R"(rewind · "\x01\xFE\x00" ⇒ 1048)"},
    {47, R"(rewind · "\x01\xFE\x01" ⇒ 1049)"},
    {48, R"(rewind · "\x01\xFE" · skip 1 · range 1 0x40..0x5F ⇒ 1068)"},
    {49, R"(rewind · "\x1D}\x00\x00P" · seek 125 · "}\x00\x1D" ⇒ 1002)"},
    {50, R"(rewind · "\x1D}\x00\x00U" · seek 125 · "}\x00\x1D" ⇒ 1002)"},
    {51, R"(rewind · "\x1D}\x00\x00`" · seek 125 · "}\x00\x1D" ⇒ 1050)"},
    {52, R"(rewind · "\x1D}\x00\x00p" · seek 125 · "}\x00\x1D" ⇒ 1067)"},
    {53, R"(rewind · "\x7F WS2000\xFF" + "1.00\xFF\xFF\xFF\xFF" ⇒ 1004)"},
    {54, R"(rewind · "\xFFWPC" · skip 4 · "%" · range 1 0x0A..0x0E · "\x01\x00" ⇒ 1106)"},  // builtin:54 to builtin:67 and builtin:137 to builtin:139: the FF "WPC" prefix family, specific members first
    {55, R"(rewind · "\xFFWPC" · skip 8 · not 0x00 ⇒ 1078)"},
    {56, R"(rewind · "\xFFWPC" · skip 9 · not 0x00 ⇒ 1078)"},
    {57, R"(rewind · "\xFFWPC" · skip 4 · "\x01\x0A\x00\x00" · skip 2 · "\x00\x00" ⇒ 1005)"},
    {58, R"(rewind · "\xFFWPC" · skip 4 · "\x01\x0A\x00\x01" · skip 2 · "\x00\x00" ⇒ 1038)"},
    {59, R"(rewind · "\xFFWPC" · skip 4 · "\x01:\x00\x01" · skip 2 · "\x00\x00" ⇒ 1083)"},
    {60, R"(rewind · "\xFFWPC" · skip 4 · "\x01\x0A\x02\x00" ⇒ 1075)"},
    {61, R"(rewind · "\xFFWPC" · skip 4 · "\x01\x0A\x02\x01" ⇒ 1097)"},
    {62, R"(rewind · "\xFFWPC" · skip 4 · "\x01\x0A\x02" · range 1 0x02..0x04 ⇒ 1107)"},
    {63, R"(rewind · "\xFFWPC" · skip 4 · "\x15" · either 0x0A 0x0C · "\x01" ⇒ 1650)"},
    {64, R"(rewind · "\xFFWPC" · skip 4 · "\x0F" · either 0x0F 0x10 · "\x01\x00" ⇒ 1550)"},
    {65, R"(rewind · "\xFFWPC" · skip 4 · "\x01,\x03" ⇒ 1080)"},
    {66, R"(rewind · "\xFFWPC" · skip 4 · "\x01,\x02" ⇒ 1059)"},
    {67, R"(rewind · "\xFFWPC" · skip 5 · "\x1D\x0B" ⇒ 1809)"},
    {68, R"(⇒ check 1007)"},
    {69, R"(⇒ check 1041)"},
    {70, R"(rewind · "AutoCAD Binary DXF\x0D\x0A\x1A\x00" ⇒ 1545)"},  // binary DXF
    {71, R"(rewind · "AutoCAD DXB 1.0\x0D\x0A\x1A\x00" ⇒ 1546)"},  // DXB
    {72, R"(⇒ check 1544)"},
    {73, R"(rewind · "AC1009" ⇒ 1552)"},  // DWG version string
    {74, R"(rewind · "AC1012" ⇒ 1553)"},  // DWG version string
    {75, R"(rewind · "AC101" · either 0x33 0x34 ⇒ 1587)"},  // DWG version string
    {76, R"(⇒ check 1150)"},
    {77, R"(⇒ check 1101)"},
    {78, R"(⇒ check 1601)"},
    {79, R"(rewind · "\x00\x05\xE1\x03\x00\x00" · range 1 0x09..0x24 · "\xE2\x05\x00" ⇒ 1008)"},
    {80, R"(rewind · "\x1AS" · skip 2 · "\x03\x00" ⇒ 1011)"},
    {81, R"(seek 640 · "\x06WRD PC" · skip 2 · "2.00" ⇒ 1013)"},
    {82, R"(seek 640 · "\x06TYPE 2" · skip 2 · "2.00" ⇒ 1013)"},
    {83, R"(seek 640 · "\x06WRD PC" ⇒ 1012)"},
    {84, R"(seek 640 · "\x06IBM   " ⇒ 1016)"},
    {85, R"(seek 640 · "\x06TYPE 3" ⇒ 1014)"},
    {86, R"(seek 640 · "\x06TYPE 4" ⇒ 1015)"},
    {87, R"(seek 8 · "\x0CGERBILDOC3" ⇒ 1058)"},
    {88, R"(seek 8 · "\x0CGERBILDOC" ⇒ 1017)"},
    {89, R"(rewind · range 1 0x34..0x36 · ".0" · seek 512 · "\xB3" · seek 1024 · "\xB3" · seek 1536 · "\xB3" ⇒ 1051)"},
    {90, R"(rewind · "\x00" · seek 65 · "WPD0SSIW" ⇒ 1035)"},
    {91, R"(rewind · "\x00" · seek 65 · "WPD1WPC2" ⇒ 1059)"},
    {92, R"(rewind · "\x00" · seek 65 · "AWWPPSI2" ⇒ 1060)"},
    {93, R"(rewind · "\x00\x00\x00" · range 1 0x00..0x08 · seek 12 · "\x00\x00\x00\x00\x00\x01" ⇒ 1060)"},
    {94, R"(rewind · "\x00" · seek 65 · "AWDBPSI2" ⇒ 1215)"},
    {95, R"(rewind · "\x00\x00\x00" · range 1 0x00..0x08 · seek 16 · "\x00\x02" ⇒ 1215)"},
    {96, R"(rewind · "\x00" · seek 65 · "AWSSPSI2" ⇒ 1417)"},
    {97, R"(rewind · "\x00\x00\x00" · range 1 0x00..0x08 · seek 16 · "\x00\x03" ⇒ 1417)"},
    {98, R"(rewind · "{\x5C" · either 0x72 0x52 · either 0x74 0x54 · either 0x66 0x46 · "1\x5C" · either 0x6A 0x4A · either 0x69 0x49 · either 0x73 0x53 ⇒ 1091)"},  // RTF header, control-word letters in either case
    {99, R"(rewind · "{\x5C" · either 0x72 0x52 · either 0x74 0x54 · either 0x66 0x46 ⇒ 1028)"},  // RTF header
    {100, R"(rewind · "{\x5C" · either 0x70 0x50 · either 0x77 0x57 · either 0x64 0x44 · range 1 0x31..0x33 ⇒ 1144)"},
    {101, R"(rewind · "\xFE" + "4" · seek 120 · "\x00\x00\x01\x00" ⇒ 1029)"},
    {102, R"(rewind · "\xFE" + "7\x00#" · seek 20 · "\x00\x00" · either 0x01 0x02 · "\x00" ⇒ 1073)"},
    {103, R"(rewind · seek 65 · "WDBNMSWD" · seek 128 · "\xFE" + "7\x00#" · seek 148 · "\x00\x00" · either 0x01 0x02 · "\x00" ⇒ 1073)"},
    {104, R"(rewind · "\xFE" + "7" · seek 20 · "\x00\x00" ⇒ 1030)"},
    {105, R"(rewind · "\x00" · seek 65 · "WDBNMSWD" · seek 128 · "\xFE" + "7" · seek 148 · "\x00\x00\x01\x00" ⇒ 1030)"},
    {106, R"(rewind · "\x9B\xA5" · seek 18 · "\x00\x00\x00\x00\x00\x00" ⇒ 1054)"},
    {107, R"(rewind · "\xDB\xA5-\x00" ⇒ 1065)"},
    {108, R"(rewind · "\xDC\xA5" · range 1 0x60..0x65 · "\x00-\xC0" ⇒ 1082)"},
    {109, R"(rewind · "\x00" · seek 65 · "W6BNMSWD" ⇒ 1125)"},
    {110, R"(ext "PWP" · rewind · "[ver]\x0D\x0A" ⇒ 1061)"},  // extension and content together
    {111, R"(rewind · "[ver]\x0D\x0A" ⇒ 1057)"},
    {112, R"(rewind · "[encrypt]\x0D\x0A" ⇒ 1057)"},
    {113, R"(rewind · "WordPro" · skip 2 · "\x00\x00\x00\x00\x00\x00\x00" ⇒ check 1108)"},
    {114, R"(rewind · "# VE # 4.00" ⇒ 1062)"},
    {115, R"(rewind · "# VV # 5.00" ⇒ 1064)"},
    {116, R"(rewind · "FFFFIIII" · range 1 0x00..0x02 ⇒ 1066)"},
    {117, R"(rewind · "FFFFIIII\x08" ⇒ 1079)"},
    {118, R"(rewind · "FFFFIIII" · wordoutside 1 0x0000..0x0006 ⇒ 1069)"},
    {119, R"(rewind · "Z\x00" · seek 92 · "\xC9\x00" · seek 296 · "\xC9\x00" ⇒ 1031)"},
    {120, R"(seek 92 · "\x1C" · seek 295 · "\x1D" · seek 498 · "\x05\x81" ⇒ 1037)"},
    {121, R"(rewind · "\x00.\x00." · seek 135 · "\x06\x12\x01\x00" ⇒ 1032)"},
    {122, R"(rewind · "\x00" · seek 65 · "MW2DMWII" ⇒ 1032)"},
    {123, R"(rewind · "S\x04\x02\x01" ⇒ check 1010)"},
    {124, R"(rewind · "\x1A\x08" ⇒ 1804)"},
    {125, R"(rewind · "II*\x00" ⇒ 1501)"},  // TIFF, little-endian
    {126, R"(rewind · "MM\x00*" ⇒ 1501)"},  // TIFF, big-endian
    {127, R"(rewind · "BM" · seek 14 · "(\x00\x00\x00" ⇒ 1500)"},  // BMP, 40-byte information header
    {128, R"(rewind · "BM" · seek 14 · "|\x00\x00\x00" ⇒ 1602)"},  // BMP, 124-byte information header
    {129, R"(rewind · "\xFF\xD8\xFF" · range 1 0xDB..0xFE ⇒ check 1535)"},  // JPEG start-of-image marker and a marker byte; check 1535 reads on from offset 4
    {130, R"(rewind · seek 65 · "JPEG8BIM" · seek 128 · "\xFF\xD8\xFF" · range 1 0xDB..0xEE ⇒ 1535)"},  // JPEG behind a MacBinary header
    {131, R"(rewind · "BM" · seek 14 · "\x0C\x00\x00\x00" ⇒ 1514)"},  // BMP, 12-byte core header
    {132, R"(rewind · seek 102 · "BM" · seek 116 · "\x0C\x00\x00\x00" ⇒ 1551)"},  // the same as builtin:131, 102 bytes into the file
    {133, R"(⇒ check 1515)"},
    {134, R"(rewind · "GIF8" · either 0x37 0x39 ⇒ 1503)"},  // GIF87a or GIF89a
    {135, R"(⇒ check 1504)"},
    {136, R"(⇒ check 1580)"},
    {137, R"(rewind · "\xFFWPC" · skip 4 · "\x01\x16\x02" ⇒ 1527)"},
    {138, R"(rewind · "\xFFWPC" · skip 4 · "\x01\x16" ⇒ 1507)"},
    {139, R"(rewind · "\xFFWPC" ⇒ 1095)"},  // the bare prefix, after every other member of the family
    {140, R"(seek 10 · "\x00\x11\x02" · FF 0C 00 ⇒ 5004)"},  // PICT version-2 opcode at 10; FF 0C 00 is the three-byte no-op
    {141, R"(seek 522 · "\x00\x11\x02" · FF 0C 00 ⇒ 1506)"},  // the same behind a 512-byte header
    {142, R"(seek 507 · "\x00\x00\x00\x00\x00" · seek 522 · "\x11\x01" ⇒ 1510)"},  // PICT version-1 opcode behind a 512-byte header
    {143, R"(rewind · "\x01\x00\x00\x00\x01\x00\x08\x00" + "D\x00\x00\x00\x00\x0C\x7F\x09\x06" ⇒ 1509)"},
    {144, R"(rewind · "SM" · range 2 0x00..0x1F ⇒ 1511)"},
    {145, R"(rewind · "\xD7\xCD\xC6\x9A" ⇒ 1508)"},  // placeable Windows metafile key
    {146, R"(rewind · "\x01\x00\x09\x00\x00" · range 1 0x01..0x03 ⇒ 5000)"},  // Windows metafile header
    {147, R"(rewind · skip 2 · "\xD3\xA8\xA8\x00\x00\x00" + "00000001" ⇒ 1542)"},
    {148, R"(rewind · seek 40 · " EMF" ⇒ 1564)"},  // enhanced metafile signature at 40
    {149, R"(rewind · "\x01\xFF" · either 0x01 0x02 · "\x04\x03" ⇒ 1517)"},
    {150, R"(rewind · skip 1 · "MakerVector" ⇒ 1558)"},
    {151, R"(rewind · "Paint Shop Pro Image File\x0A\x1A" ⇒ 1593)"},
    {152, R"(rewind · "<MIFFile 3.00>" ⇒ 1129)"},  // builtin:152 to builtin:160: MIF headers with version
    {153, R"(rewind · "<MIFFile Jp 3.00>" ⇒ 1135)"},
    {154, R"(rewind · "<MIFFile 4.00>" ⇒ 1130)"},
    {155, R"(rewind · "<MIFFile Jp 4.00>" ⇒ 1136)"},
    {156, R"(rewind · "<MIFFile 5.00>" ⇒ 1131)"},
    {157, R"(rewind · "<MIFFile Jp 5.00>" ⇒ 1137)"},
    {158, R"(rewind · "<MIFFile 5.50>" ⇒ 1138)"},
    {159, R"(rewind · "<MIFFile 6.00>" ⇒ 1166)"},
    {160, R"(rewind · "<MIFFile Jp 6.00>" ⇒ 1167)"},
    {161, R"(ext "TGA" ⇒ 1512)"},  // extension only
    {162, R"(ext "PGL" ⇒ 1522)"},  // extension only
    {163, R"(ext "HPG" ⇒ 1522)"},  // extension only
    {164, R"(ext "HGL" ⇒ 1522)"},  // extension only
    {165, R"(rewind · "HGB3\x00\x00" ⇒ 1523)"},
    {166, R"(rewind · "HGB1\x00\x00" ⇒ 1525)"},
    {167, R"(rewind · "Falc\x00\x00" ⇒ 1524)"},
    {168, R"(rewind · "\xDC\xFE\xD2\x01" ⇒ 1568)"},
    {169, R"(rewind · "\xDC\xFE\x18\x02" ⇒ 1568)"},
    {170, R"(rewind · "\x00\x01" · skip 2 · "DEBR" · skip 2 · "\x04\x00\x01\x00" · skip 12 · "123G" ⇒ 1430)"},
    {171, R"(rewind · "\x00\x01" · skip 2 · "DEBR" · skip 2 · "\x04\x00\x01\x00" · skip 12 · "GRPH" ⇒ 1431)"},
    {172, R"(rewind · "\x00\x01" · skip 2 · "DEBR" · skip 2 · "\x04\x00\x01\x00" ⇒ 1526)"},
    {173, R"(rewind · "\x00\x01" · skip 2 · "FREELANCE" ⇒ 1547)"},
    {174, R"(ext "IMG" · rewind · "\x00" · either 0x01 0x00 · "\x00" · either 0x08 0x09 ⇒ 1513)"},  // extension and content together
    {175, R"(ext "WBM" · rewind · "\x00\x00" ⇒ 1603)"},  // extension and content together
    {176, R"(rewind · "RIFF" · skip 4 · "CDR9" ⇒ 1598)"},  // builtin:176 to builtin:182: RIFF containers told apart by their form type
    {177, R"(rewind · "RIFF" · skip 4 · "CDR8" ⇒ 1596)"},
    {178, R"(rewind · "RIFF" · skip 4 · "CDR7" ⇒ 1583)"},
    {179, R"(rewind · "RIFF" · skip 4 · "CDR6" ⇒ 1582)"},
    {180, R"(rewind · "RIFF" · skip 4 · "CDR5" ⇒ 1541)"},
    {181, R"(rewind · "RIFF" · skip 4 · "CDR4" ⇒ 1537)"},
    {182, R"(rewind · "RIFF" · skip 4 · "CDR " ⇒ 1521)"},
    {183, R"(rewind · "WL" · range 1 0x66..0xCA · "\x00" ⇒ 1520)"},
    {184, R"(rewind · "%PDF-" · skip 1 · "." ⇒ 1557)"},  // PDF header
    {185, R"(rewind · skip 128 · "%PDF-" · skip 1 · "." ⇒ 1557)"},  // PDF header after 128 bytes
    {186, R"(rewind · "Y\xA6j\x95" ⇒ 1559)"},  // Sun raster image
    {187, R"(rewind · either 0x41 0x61 · either 0x55 0x75 · either 0x54 0x74 · either 0x4F 0x6F · either 0x53 0x73 · either 0x48 0x68 · either 0x41 0x61 · either 0x44 0x64 · either 0x45 0x65 · " " · either 0x52 0x72 · either 0x45 0x65 · either 0x4E 0x6E · either 0x44 0x64 · either 0x45 0x65 · either 0x52 0x72 · either 0x49 0x69 · either 0x4E 0x6E · either 0x47 0x67 · " " · either 0x53 0x73 · either 0x4C 0x6C · either 0x49 0x69 · either 0x44 0x64 · either 0x45 0x65 ⇒ 1560)"},
    {188, R"(rewind · "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF" · not 0xFF ⇒ 1561)"},
    {189, R"(rewind · "RIFF" · skip 4 · "WAVE" ⇒ 1700)"},  // RIFF WAVE
    {190, R"(rewind · "RIFF" · skip 4 · "AVI " ⇒ 1701)"},  // RIFF AVI
    {191, R"(rewind · "MThd\x00\x00\x00\x06" · skip 6 · "MTrk" ⇒ 1702)"},  // Standard MIDI file
    {192, R"(rewind · "srcdocid:" ⇒ 1573)"},
    {193, R"(rewind · "FWS\x01" ⇒ 1704)"},  // SWF, version 1
    {194, R"(rewind · "RIFX" · skip 4 · "FGDMFver" ⇒ 1703)"},
    {195, R"(rewind · "\x89PNG\x0D\x0A\x1A\x0A" ⇒ 1574)"},  // PNG signature
    {196, R"(rewind · skip 12 · "cont" · seek 20 · "{Corel Binary Meta File}\x00\x00\x00\x00\x00\x00\x00\x00" ⇒ 1576)"},
    {197, R"(rewind · "\x1B*t1gW" ⇒ 1577)"},
    {198, R"(rewind · "\x01\x12" · skip 1 · "\x04" ⇒ 1578)"},
    {199, R"(rewind · "\x01\x0A" · skip 1 · "\x02" ⇒ 1578)"},
    {200, R"(⇒ check 1569)"},
    {201, R"(⇒ check 1705)"},
    {202, R"(⇒ check 1570)"},
    {203, R"(⇒ check 1571)"},
    {204, R"(⇒ check 1572)"},
    {205, R"(⇒ check 1575)"},
    {206, R"(rewind · "SIT!" · skip 6 · "rLau" ⇒ 1812)"},  // StuffIt archive
    {207, R"(seek 65 · "SIT!SIT!" ⇒ 1812)"},  // StuffIt, type and creator behind a MacBinary header
    {208, R"(seek 65 · "SITDSIT!" ⇒ 1812)"},  // StuffIt, type and creator behind a MacBinary header
    {209, R"(seek 2 · "-l" · skip 2 · "-" · seek 20 · range 1 0x00..0x02 ⇒ 1813)"},  // LHA archive header
    {210, R"(⇒ check 1814)"},
    {211, R"(rewind · "PK\x03\x04" ⇒ 1802)"},  // ZIP local file header
    {212, R"(rewind · "PK\x07\x08PK\x03\x04" ⇒ 1802)"},  // ZIP split-archive marker, then a local file header
    {213, R"(⇒ check 1803)"},  // before builtin:214: a self-extracting archive begins with "MZ"
    {214, R"(rewind · "MZ" ⇒ 1800)"},  // MZ executable header
    {215, R"(ext "COM" ⇒ 1801)"},  // extension only
    {216, R"(rewind · "\x80\x00\x00\x09 \x00O{J]\x02" ⇒ 1009)"},
    {217, R"(rewind · "\x80\x00\x00\x09 \x00O{J]\x18" · seek 27 · "\x00" ⇒ 1036)"},
    {218, R"(rewind · "\x80\x00\x00\x09 \x00O{J]\x18" · seek 27 · not 0x00 ⇒ 1053)"},
    {219, R"(rewind · "TBWP\x00" ⇒ 1040)"},
    {220, R"(rewind · "TBTX\x00" ⇒ 1040)"},
    {221, R"(rewind · skip 6 · "\xED\xFB" · skip 2 · either 0x00 0x01 · skip 1 · wordoutside 1 0x0000..0x00C8 ⇒ 1203)"},
    {222, R"(rewind · "S\x04\x03" + "1\xE0\x03" ⇒ 1200)"},
    {223, R"(rewind · "S\x04\x01\x01\x14" ⇒ 1404)"},
    {224, R"(rewind · "\x00\x00\x02\x00\x04\x04\x05T\x02\x00\x00\x00" ⇒ 1407)"},
    {225, R"(rewind · "\x00\x00\x02\x00\x04\x04\x05T\x02\x00" · skip 1 · range 1 0x44..0x47 ⇒ 1418)"},
    {226, R"(rewind · "\xFF\x00\x02\x00\x04\x04\x05T\x02\x00" · skip 1 · either 0x4E 0x4D ⇒ 1426)"},
    {227, R"(rewind · "\xFF\x00\x02\x00\x04\x04\x05T\x02\x00" · skip 1 · "S" ⇒ 1432)"},
    {228, R"(rewind · " T\x02\x00\x00\x00\x05T\x02\x00" · skip 1 · range 1 0x44..0x47 ⇒ 1216)"},
    {229, R"(rewind · "\x00\x00\x02\x00\x04\x04\xF3\x00\x02\x00" · either 0x00 0xFF · either 0x00 0xFF ⇒ 1408)"},
    {230, R"(rewind · "\x00\x00\x02\x00\x04\x04" ⇒ 1401)"},
    {231, R"(rewind · "\x00\x00\x02\x00\x06\x04" ⇒ 1402)"},
    {232, R"(rewind · "\x00\x00\x1A\x00\x00\x10" ⇒ 1403)"},
    {233, R"(rewind · "\x00\x00\x1A\x00\x02\x10" ⇒ 1421)"},
    {234, R"(rewind · "\x00\x00\x1A\x00\x03\x10" ⇒ 1435)"},
    {235, R"(rewind · "\x00\x00\x1A\x00\x05\x10" ⇒ 1443)"},
    {236, R"(rewind · "\x00\x00\x02\x00\x05\x04" ⇒ 1400)"},
    {237, R"(rewind · "\x00\x01\x90\x81\x8E\x93" · seek 26 · either 0x01 0x03 ⇒ 1651)"},
    {238, R"(rewind · "\x00\x01\x90\x81\x8E\x93" · seek 26 · "\x00" ⇒ 1652)"},
    {239, R"(rewind · "\x00\x00\x02\x00" · range 1 0x07..0x09 · "\x22" ⇒ 1409)"},
    {240, R"(rewind · "\x00\x00\x02\x00\x01\x10" ⇒ 1420)"},
    {241, R"(rewind · "\x00\x00\x02\x00\x02\x10" ⇒ 1429)"},
    {242, R"(rewind · "\x00\x00\x02\x00 Q" ⇒ 1411)"},
    {243, R"(rewind · "\x00\x00\x02\x00!Q" ⇒ 1428)"},
    {244, R"(rewind · "\x00\x00\x02\x00\x01\x11" ⇒ 1422)"},
    {245, R"(rewind · "\x00\x00\x02\x00\x0B\x0A" ⇒ 1412)"},
    {246, R"(rewind · "SuperCalc90b\x02\x04" ⇒ 1410)"},
    {247, R"(rewind · "\x06\x00\x0C\x00" + "Dolph 1.0" ⇒ 1413)"},
    {248, R"(rewind · "\x00\x00\x00\x00\x00\x00\x00\x00\x0CJED" ⇒ 1414)"},
    {249, R"(seek 8 · "\x0CGERBILDB" ⇒ 1214)"},
    {250, R"(rewind · "\x09\x00\x04\x00" · skip 1 · "\x00\x10\x00" ⇒ 1405)"},
    {251, R"(rewind · "\x09\x08\x08\x00" ⇒ 1424)"},
    {252, R"(rewind · "\x0C\xEFMP" · range 1 0x90..0xA4 · "\x01" ⇒ 1425)"},
    {253, R"(rewind · "\x09\x00\x04\x00" · either 0x40 0x42 · "\x01\x10\x00" ⇒ 1405)"},
    {254, R"(rewind · "\x09\x02" · not 0x00 · "\x00" · range 1 0x00..0x04 · "\x00\x10\x00" ⇒ 1415)"},
    {255, R"(rewind · "\x09\x02" · not 0x00 · "\x00" · range 1 0x00..0x04 · "\x00\x00\x01" ⇒ 1439)"},
    {256, R"(rewind · "\x09\x04" · not 0x00 · "\x00" · range 1 0x00..0x04 · "\x00\x10\x00" ⇒ 1419)"},
    {257, R"(rewind · "\x09\x04" · not 0x00 · "\x00" · range 1 0x00..0x04 · "\x00\x00\x01" ⇒ 1440)"},
    {258, R"(rewind · "\x09\x00" · either 0x06 0x04 · "\x00" · either 0x02 0x00 · "\x00 \x00" ⇒ 1529)"},
    {259, R"(rewind · "\x09\x02" · not 0x00 · "\x00\x00\x00 \x00" ⇒ 1530)"},
    {260, R"(rewind · "\x09\x04\x06\x00" · skip 2 · " \x00" ⇒ 1531)"},
    {261, R"(rewind · "\x00" · seek 65 · "XLS4XCEL" · seek 128 · "\x09\x04" · not 0x00 · "\x00" · range 1 0x00..0x04 · "\x00\x10\x00" ⇒ 1436)"},
    {262, R"(rewind · "\x09\x04" · not 0x00 · "\x00" · range 1 0x00..0x04 · range 1 0x00..0x04 · "\x00\x01" ⇒ 1442)"},
    {263, R"(rewind · "\x00" · seek 65 · "BINAXCEL" · seek 128 · "\x09\x04" · not 0x00 · "\x00" · range 1 0x00..0x04 · range 1 0x00..0x04 · "\x00\x01" ⇒ 1441)"},
    {264, R"(rewind · "\x00" · seek 65 · "XLS5XCEL" ⇒ 1437)"},
    {265, R"(rewind · "*R1\x0D\x0A" ⇒ 1044)"},
    {266, R"(rewind · "*R2\x0D\x0A" ⇒ 1045)"},
    {267, R"(rewind · "\x81\xCD\xAB" · skip 2 · range 1 0x40..0x46 ⇒ 1074)"},
    {268, R"(rewind · "\x81\xCD\xAB" ⇒ 1046)"},
    {269, R"(rewind · "\x02\xCD\xAB" ⇒ 1406)"},
    {270, R"(rewind · "PCF:dB;" ⇒ 1043)"},
    {271, R"(rewind · "PCF+3;" ⇒ 1043)"},
    {272, R"(rewind · " T\x02\x00\x00\x00\x05T\x02\x00\x00\x00" ⇒ 1204)"},
    {273, R"(rewind · "\x17\x00" · seek 31 · range 5 0x01..0x02 ⇒ 1205)"},
    {274, R"(rewind · "\x00\x00\x02\x00" ⇒ check 1416)"},  // check 1416 reads on from offset 4
    {275, R"(rewind · "SYMANTEC TOUCHBA" ⇒ 1208)"},
    {276, R"(seek 1029 · "\x00Rich" · skip 1 · "\x00" ⇒ 1218)"},
    {277, R"(rewind · "\x00\x01\x00\x00Standard Jet DB" ⇒ 1222)"},  // Jet database
    {278, R"(seek 4 · "Reflex2" ⇒ 1209)"},
    {279, R"(seek 8 · "\x00\x00\x02\x00\x00\x80" · skip 6 · "\x00\x07" ⇒ 1219)"},
    {280, R"(rewind · "DOC\x00\x00\x00\x00\x00        \x00\x00\x02\x00" ⇒ 1085)"},
    {281, R"(rewind · "DOC\x00\x00\x00\x00\x00        \x00\x00\x03\x00" ⇒ 1085)"},
    {282, R"(rewind · "\x94\xA6.\x00" ⇒ 1087)"},
    {283, R"(rewind · "\x91\xA6\x22\x00" ⇒ 1086)"},
    {284, R"(rewind · "\x00M\x01\x02" ⇒ 1089)"},
    {285, R"(rewind · "\x1AM\x02\x01" ⇒ 1088)"},
    {286, R"(ext "JSH" · rewind · "DOC\x00\x00\x00\x00\x00        " ⇒ 1534)"},  // extension and content together
    {287, R"(rewind · "\x09\x06\x00" + "D" ⇒ 1533)"},
    {288, R"(rewind · "C4CAD" ⇒ 1532)"},
    {289, R"(rewind · "\x00\x00\x00\x00" · skip 2 · "\x02\x0A" · seek 90 · "\x00" · seek 512 · "\x06" ⇒ 1081)"},
    {290, R"(rewind · ".** " · either 0x31 0x32 ⇒ 1092)"},
    {291, R"(rewind · "\x01\xC2" · seek 1312 · "\xFF\xFF" ⇒ 1423)"},
    {292, R"(rewind · "<!OPS, Version = " · skip 1 · "." · skip 1 · ">" ⇒ 1128)"},
    {293, R"(rewind · "<!OPS, Version = " · skip 1 · "." · skip 1 · either 0x20 0x2C ⇒ 1134)"},
    {294, R"(⇒ check 1141)"},
    {295, R"(rewind · "\xB1h\xDE:" ⇒ 1539)"},
    // Mostly checks, for formats without a fixed signature.
    {296, R"(⇒ check 1206)"},
    {297, R"(rewind · "\x0A" · range 1 0x00..0x05 · either 0x00 0x01 · range 1 0x01..0x08 · seek 65 · range 1 0x01..0x04 ⇒ 1502)"},  // PCX header: manufacturer byte, version, encoding, bits per pixel, and the plane count at 65
    {298, R"(⇒ check 1588)"},
    {299, R"(rewind · "8BPS" ⇒ 1591)"},  // Photoshop image
    {300, R"(⇒ check 1518)"},
    {301, R"(rewind · "\x00" · seek 65 · "PNTG" ⇒ 1518)"},
    {302, R"(⇒ check 1201)"},
    {303, R"(rewind · "\x9D" + "From:" ⇒ 1023)"},
    {304, R"(⇒ check 1034)"},
    {305, R"(⇒ check 1018)"},
    {306, R"(rewind · "t\x00" · seek 118 · "@\x00" ⇒ check 1021)"},
    {307, R"(seek 118 · "|N" ⇒ check 1077)"},
    {308, R"(⇒ check 1025)"},
    {309, R"(⇒ check 1212)"},
    {310, R"(rewind · "P\xC3" ⇒ 1810)"},
    {311, R"(⇒ check 1505)"},
    {312, R"(rewind · "\x9B" + "11h" ⇒ 1098)"},
    {313, R"(rewind · "\x1B[11h" ⇒ 1098)"},
    {314, R"(rewind · "2^\x10\x10" ⇒ 1808)"},
    {315, R"(rewind · "\xB2\x97\xE1i" ⇒ 1811)"},
    {316, R"(rewind · "HB\xD1\x07" ⇒ 1124)"},
    {317, R"(rewind · "\xFF\xFF" · skip 5 · either 0x00 0x02 ⇒ 1565)"},
    {318, R"(⇒ check 1528)"},
    {319, R"(⇒ check 1807)"},
    {320, R"(rewind · "\x1F\x9D" · range 1 0x09..0x10 ⇒ 1806)"},  // compress (.Z), 9 to 16 bits
    {321, R"(rewind · "\x1F\x9D" · range 1 0x89..0x90 ⇒ 1806)"},  // compress (.Z), block mode, 9 to 16 bits
    {322, R"(rewind · "\x1F\x8B" ⇒ 1815)"},  // gzip
    {323, R"(rewind · "<MIFFile" ⇒ check 1168)"},  // MIF header of any version, after builtin:152 to builtin:160; check 1168 reads on from offset 8
    {324, R"(⇒ check 1023)"},
    {325, R"(rewind · "AC10" · range 1 0x30..0x31 · range 1 0x30..0x39 ⇒ 1585)"},  // DWG version strings AC1000 to AC1019, after builtin:73 to builtin:75
    {326, R"(⇒ check 1132)"},
    {327, R"(⇒ check 1557)"},
    {328, R"(seekend -7 · "0\x02\xFE\xFC\xFE\x01\x00" ⇒ 1063)"},  // seven bytes before the end of the file
    {329, R"(⇒ check 1003)"},
    {330, R"(⇒ check 1020)"},
    {331, R"(⇒ check 1019)"},
    {332, R"(ext "RBF" ⇒ check 1210)"},  // extension and content together
    {333, R"(ext "RBF" ⇒ check 1213)"},  // extension and content together
};
// clang-format on

constexpr std::string_view kName = "builtin";
using Builtin = FISigCompiledTable<kRecords, kName>;

}  // namespace

constinit const FISigTableView FIBuiltinTable = Builtin::kView;
