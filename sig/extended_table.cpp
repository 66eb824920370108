// The extended table: signatures of formats that the built-in table does not
// know, in the notation of sig/notation.h, in two lists.
// - Strong records pin several fixed bytes at fixed offsets, or hand over to
//   a check that verifies structure. Their answer wins over the built-in
//   table's statistical and scanning checks and over the text test.
// - Weak records rest on a short magic or a heuristic; they run only where
//   neither table answered otherwise, before the text test.
// Within a list the first record that answers decides, so a record that would
// also accept what a more specific one accepts stands after it. Answers are
// the IDs of formats/extended_ids.h; checks are those of sig/extended_registry.h.
#include "sig/extended_table.h"

#include "sig/notation.h"
#include "sig/table_index.h"

namespace {

// clang-format off
constexpr FISigSource kStrongRecords[] = {
    // Executables and code.
    {1, R"(rewind · "\x7FELF" ⇒ check 2001)"},  // class, byte order, type
    {2, R"(rewind · "\xFE\xED\xFA\xCE" ⇒ 2012)"},  // Mach-O 32-bit, big-endian
    {3, R"(rewind · "\xCE\xFA\xED\xFE" ⇒ 2012)"},  // Mach-O 32-bit, little-endian
    {4, R"(rewind · "\xFE\xED\xFA\xCF" ⇒ 2013)"},  // Mach-O 64-bit, big-endian
    {5, R"(rewind · "\xCF\xFA\xED\xFE" ⇒ 2013)"},  // Mach-O 64-bit, little-endian
    {6, R"(rewind · "\xCA\xFE\xBA\xBE" ⇒ check 2014)"},  // universal binary or Java class
    {7, R"(rewind · "MZ" ⇒ check 2016)"},  // PE image behind the DOS header, or DOS alone
    {8, R"(rewind · "dex\x0A" · range 3 0x30..0x39 · "\x00" ⇒ 2021)"},  // Dalvik, three-digit version
    {9, R"(rewind · "\x00asm\x01\x00\x00\x00" ⇒ 2022)"},  // WebAssembly binary, version 1
    {10, R"(rewind · skip 2 · "\x0D\x0A" ⇒ check 2025)"},  // compiled Python: magic number, CR LF
    {11, R"(rewind · "BC\xC0\xDE" ⇒ 2034)"},  // LLVM bitcode
    {12, R"(rewind · "\xDE\xC0\x17\x0B" ⇒ 2034)"},  // LLVM bitcode wrapper
    {13, R"(rewind · "\xDE\x12\x04\x95" · "\x00\x00" · range 1 0x00..0x01 · "\x00" ⇒ 2035)"},  // gettext catalogue, little-endian, revision 0 or 1
    {14, R"(rewind · "\x95\x04\x12\xDE" · "\x00" · range 1 0x00..0x01 · "\x00\x00" ⇒ 2035)"},  // the same, big-endian
    {15, R"(rewind · "\x1A\x01" ⇒ check 2036)"},  // terminfo, 16-bit numbers
    {16, R"(rewind · "\x1E\x02" ⇒ check 2036)"},  // terminfo, 32-bit numbers
    {17, R"(rewind · "TZif" · either 0x00 0x32 ⇒ 2038)"},  // time zone data, version 1 or 2
    {18, R"(rewind · "TZif" · either 0x33 0x34 ⇒ 2038)"},  // version 3 or 4
    {19, R"(seek 510 · "\x55\xAA" · skip 2 · "HdrS" ⇒ 2039)"},  // x86 boot sector and setup header
    {20, R"(seek 56 · "ARM\x64" ⇒ 2040)"},  // ARM64 kernel image header magic
    {21, R"(seek 36 · "\x18\x28\x6F\x01" ⇒ 2043)"},  // ARM zImage magic
    {22, R"(rewind · "!<arch>\x0Adebian-binary   " ⇒ 2042)"},  // Debian package: ar with debian-binary first
    {23, R"(rewind · "!<arch>\x0A" ⇒ 2041)"},
    // Archives, compression and filesystems.
    {24, R"(rewind · "7z\xBC\xAF\x27\x1C" ⇒ 2050)"},
    {25, R"(rewind · "\xFD" + "7zXZ\x00" ⇒ 2051)"},
    {26, R"(rewind · "BZh" · range 1 0x31..0x39 · "1AY&SY" ⇒ 2053)"},  // first block
    {27, R"(rewind · "BZh" · range 1 0x31..0x39 · "\x17rE8P\x90" ⇒ 2053)"},  // empty stream: end of stream at once
    {28, R"(rewind · "\x28\xB5\x2F\xFD" ⇒ 2054)"},  // Zstandard frame
    {29, R"(rewind · "\x04\x22\x4D\x18" · range 1 0x40..0x7F ⇒ 2055)"},  // LZ4 frame, version 01 in the flags
    {30, R"(rewind · "LZIP\x01" ⇒ 2057)"},
    {31, R"(rewind · "\x89LZO\x00\x0D\x0A\x1A\x0A" ⇒ 2058)"},
    {32, R"(rewind · "Rar!\x1A\x07\x01\x00" ⇒ 2060)"},
    {33, R"(rewind · "Rar!\x1A\x07\x00" ⇒ 2059)"},
    {34, R"(rewind · "MSCF\x00\x00\x00\x00" ⇒ 2061)"},
    {35, R"(rewind · "070707" ⇒ 2065)"},
    {36, R"(rewind · "070701" ⇒ 2066)"},
    {37, R"(rewind · "070702" ⇒ 2067)"},
    {38, R"(seek 32769 · "BEA01" ⇒ 2069)"},  // UDF: extended area descriptor first
    {39, R"(seek 34817 · "BEA01" ⇒ 2069)"},  // after one ISO 9660 descriptor and its terminator
    {40, R"(seek 36865 · "BEA01" ⇒ 2069)"},  // after two
    {41, R"(seek 38913 · "BEA01" ⇒ 2069)"},
    {42, R"(seek 32769 · "CD001" ⇒ 2068)"},
    {43, R"(rewind · "hsqs" · seek 28 · "\x04\x00" ⇒ 2070)"},  // SquashFS 4, little-endian
    {44, R"(rewind · "sqsh" · seek 28 · "\x00\x04" ⇒ 2070)"},  // big-endian
    {45, R"(rewind · "\x45\x3D\xCD\x28" · seek 16 · "Compressed ROMFS" ⇒ 2071)"},
    {46, R"(rewind · "MSWIM\x00\x00\x00" ⇒ 2072)"},
    {47, R"(rewind · "\xED\xAB\xEE\xDB" · range 1 0x03..0x04 ⇒ 2073)"},  // RPM lead, major version 3 or 4
    {48, R"(seekend -512 · "koly\x00\x00\x00\x04\x00\x00\x02\x00" ⇒ 2074)"},  // UDIF trailer, version 4, 512 bytes
    // Images.
    {49, R"(rewind · "RIFF" · skip 4 · "WEBPVP8" ⇒ 2100)"},
    {50, R"(rewind · "\x00\x00\x00\x0CjP  \x0D\x0A\x87\x0A" ⇒ 2101)"},
    {51, R"(rewind · "\xFF" + "O" + "\xFF" + "Q\x00" ⇒ 2102)"},  // SOC and SIZ markers
    {52, R"(rewind · "\x00\x00\x00\x0CJXL \x0D\x0A\x87\x0A" ⇒ 2104)"},
    {53, R"(rewind · "qoif" ⇒ 2108)"},
    {54, R"(rewind · "\x76\x2F\x31\x01" · range 1 0x01..0x02 ⇒ 2109)"},  // OpenEXR, version 1 or 2
    {55, R"(rewind · "DDS |\x00\x00\x00" ⇒ 2110)"},
    {56, R"(rewind · "gimp xcf " ⇒ 2112)"},
    {57, R"(rewind · "SIMPLE  =                    T" ⇒ 2113)"},
    {58, R"(rewind · "SDPX" · skip 4 · "V" · range 1 0x31..0x32 · ".0" ⇒ 2114)"},  // DPX, big-endian
    {59, R"(rewind · "XPDS" · skip 4 · "V" · range 1 0x31..0x32 · ".0" ⇒ 2114)"},  // little-endian
    {60, R"(rewind · "\x80\x2A\x5F\xD7" ⇒ 2115)"},
    {61, R"(rewind · "#?RADIANCE\x0A" ⇒ 2116)"},
    {62, R"(rewind · "#?RGBE\x0A" ⇒ 2116)"},
    {63, R"(rewind · "\x01\xDA" · range 1 0x00..0x01 · range 1 0x01..0x02 · "\x00" · range 1 0x01..0x03 ⇒ 2117)"},  // SGI: storage, bytes per channel, dimensions
    {64, R"(rewind · "/* Format_version=1, Width=" ⇒ 2118)"},
    {65, R"(rewind · "P7\x0AWIDTH " ⇒ 2119)"},
    {66, R"(rewind · "farbfeld" ⇒ 2121)"},
    {67, R"(rewind · "BPG\xFB" ⇒ 2122)"},
    {68, R"(rewind · "FLIF" · range 1 0x31..0x46 ⇒ 2123)"},
    {69, R"(rewind · "\x89PNG\x0D\x0A\x1A\x0A\x00\x00\x00\x0DIHDR" ⇒ check 2124)"},  // animation control before the image data
    {70, R"(seek 4 · "\x11\xAF" · seek 12 · "\x08\x00" ⇒ 2125)"},  // FLI, 8-bit depth
    {71, R"(seek 4 · "\x12\xAF" · seek 12 · "\x08\x00" ⇒ 2126)"},  // FLC
    {72, R"(rewind · "8BPS\x00\x02" ⇒ 2127)"},
    {73, R"(rewind · "\x8BJNG\x0D\x0A\x1A\x0A" ⇒ 2128)"},
    {74, R"(rewind · "\x8AMNG\x0D\x0A\x1A\x0A" ⇒ 2129)"},
    {75, R"(rewind · "AT&TFORM" · skip 4 · "DJVM" ⇒ 2131)"},
    {76, R"(rewind · "AT&TFORM" · skip 4 · "DJVU" ⇒ 2130)"},
    {77, R"(seek 128 · "DICM" ⇒ 2132)"},
    // Audio.
    {78, R"(rewind · "fLaC" · either 0x00 0x80 · "\x00\x00\x22" ⇒ 2150)"},  // STREAMINFO first, 34 bytes
    {79, R"(rewind · "OggS\x00" ⇒ check 2156)"},
    {80, R"(rewind · "ID3" · range 1 0x02..0x04 · "\x00" ⇒ check 2157)"},
    {81, R"(rewind · "\xFF" · range 1 0xE0..0xFF ⇒ check 2158)"},  // MPEG audio or ADTS frames in a chain
    {82, R"(rewind · "\x0B\x77" ⇒ check 2160)"},
    {83, R"(rewind · "\x7F\xFE\x80\x01" ⇒ 2162)"},  // DTS core, big-endian
    {84, R"(rewind · "\xFE\x7F\x01\x80" ⇒ 2162)"},  // little-endian
    {85, R"(rewind · "\x1F\xFF\xE8\x00" ⇒ 2162)"},  // 14-bit big-endian
    {86, R"(rewind · "FORM" · skip 4 · "AIFF" ⇒ 2163)"},
    {87, R"(rewind · "FORM" · skip 4 · "AIFC" ⇒ 2164)"},
    {88, R"(rewind · ".snd\x00\x00" ⇒ 2165)"},  // data offset below 64 KB
    {89, R"(rewind · "caff\x00\x01" ⇒ 2166)"},
    {90, R"(rewind · "wvpk" · seek 9 · "\x04" ⇒ 2167)"},  // block header, version 4.x
    {91, R"(rewind · "TTA1" ⇒ 2168)"},
    {92, R"(rewind · "riff\x2E\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00" ⇒ 2169)"},
    {93, R"(rewind · "MPCK" ⇒ 2170)"},  // Musepack SV8
    {94, R"(rewind · "MP+" · either 0x07 0x17 ⇒ 2170)"},  // SV7
    {95, R"(rewind · "MAC " · skip 1 · "\x0F" ⇒ 2171)"},  // version 3.9x (0x0F..), 16-bit little-endian
    {96, R"(rewind · "#!AMR-WB\x0A" ⇒ 2173)"},
    {97, R"(rewind · "#!AMR\x0A" ⇒ 2172)"},
    {98, R"(rewind · "RIFF" · skip 4 · "RMIDdata" ⇒ 2174)"},
    {99, R"(seek 1080 · "M.K." ⇒ 2175)"},
    {100, R"(seek 1080 · "M!K!" ⇒ 2175)"},
    {101, R"(seek 1080 · "FLT4" ⇒ 2175)"},
    {102, R"(seek 1080 · range 1 0x32..0x38 · "CHN" ⇒ 2175)"},
    {103, R"(seek 44 · "SCRM" ⇒ 2176)"},
    {104, R"(rewind · "Extended Module: " ⇒ 2177)"},
    {105, R"(rewind · "IMPM" ⇒ 2178)"},
    {106, R"(rewind · "\x80\x00" · skip 2 · "\x03\x12\x04" ⇒ 2179)"},  // ADX: encoding 3, 18-byte blocks, 4 bits
    {107, R"(rewind · "Creative Voice File\x1A" ⇒ 2180)"},
    {108, R"(rewind · "XMF_" · range 1 0x31..0x32 · ".0" · range 1 0x30..0x31 ⇒ 2181)"},  // XMF 1.00, 2.00 and 2.01
    // Video and containers.
    {109, R"(seek 4 · "ftyp" ⇒ check 2200)"},
    {110, R"(rewind · "\x1A\x45\xDF\xA3" ⇒ check 2207)"},
    {111, R"(rewind · "FLV\x01" ⇒ 2209)"},
    {112, R"(rewind · "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C" ⇒ 2210)"},
    {113, R"(rewind · "\x00\x00\x01\xBA" · range 1 0x40..0x7F ⇒ 2211)"},  // MPEG-2 pack header
    {114, R"(rewind · "\x00\x00\x01\xBA" · range 1 0x20..0x2F ⇒ 2211)"},  // MPEG-1
    {115, R"(rewind · "G" ⇒ check 2212)"},
    {116, R"(seek 4 · "G" ⇒ check 2212)"},  // packets with a 4-byte time code
    {117, R"(rewind · "\x00\x00\x01\xB3" ⇒ 2213)"},  // sequence header
    {118, R"(rewind · ".RMF\x00\x00\x00" ⇒ 2216)"},
    {119, R"(rewind · "\x06\x0E\x2B\x34\x02\x05\x01\x01\x0D\x01\x02\x01\x01\x02" ⇒ 2217)"},  // header partition pack
    {120, R"(rewind · "DKIF\x00\x00" ⇒ 2218)"},
    {121, R"(rewind · "YUV4MPEG2 " ⇒ 2219)"},
    {122, R"(rewind · "\x1F\x07\x00" · either 0x3F 0xBF ⇒ 2220)"},  // DIF header block
    {123, R"(rewind · "nut/multimedia container\x00" ⇒ 2221)"},
    {124, R"(rewind · "BIK" · range 1 0x62..0x6B ⇒ 2222)"},
    {125, R"(rewind · "KB2" · range 1 0x61..0x6A ⇒ 2222)"},
    {126, R"(rewind · "SMK" · either 0x32 0x34 ⇒ 2223)"},
    {127, R"(rewind · "FWS" · range 1 0x02..0x40 ⇒ 2224)"},  // version 1 is the built-in table's
    {128, R"(rewind · "CWS" · range 1 0x06..0x40 ⇒ 2225)"},
    {129, R"(rewind · "ZWS" · range 1 0x0D..0x40 ⇒ 2226)"},
    // Documents and data.
    {130, R"(rewind · "SQLite format 3\x00" ⇒ 2250)"},
    {131, R"(seek 12 · "\x61\x15\x06\x00" ⇒ 2251)"},  // Berkeley DB hash, little-endian
    {132, R"(seek 12 · "\x00\x06\x15\x61" ⇒ 2251)"},
    {133, R"(seek 12 · "\x62\x31\x05\x00" ⇒ 2252)"},  // btree
    {134, R"(seek 12 · "\x00\x05\x31\x62" ⇒ 2252)"},
    {135, R"(rewind · "\xCE\x9A\x57\x13" ⇒ 2253)"},  // GDBM, little-endian
    {136, R"(rewind · "\xCD\x9A\x57\x13" ⇒ 2253)"},
    {137, R"(rewind · "\xCF\x9A\x57\x13" ⇒ 2253)"},
    {138, R"(rewind · "\x13\x57\x9A" · range 1 0xCD..0xCF ⇒ 2253)"},  // big-endian
    {139, R"(seek 16 · "\xDE\xC0\xEF\xBE\x01\x00\x00\x00" ⇒ 2254)"},  // LMDB meta page
    {140, R"(rewind · "\x00\x01\x00\x00Standard ACE DB\x00" ⇒ 2255)"},
    {141, R"(rewind · "ITSF" · range 1 0x02..0x03 · "\x00\x00\x00" ⇒ 2256)"},
    {142, R"(seek 60 · "BOOKMOBI" ⇒ 2257)"},
    {143, R"(seek 60 · "TEXtREAd" ⇒ 2258)"},
    {144, R"(rewind · "\xF7\x02\x01\x83\x92\xC0\x1C\x3B\x00\x00" ⇒ 2259)"},  // DVI preamble, standard units
    {145, R"(rewind · ") HP-PCL XL;" ⇒ 2261)"},
    {146, R"(rewind · "\x1B%-12345X" ⇒ check 2261)"},  // PJL job header first
    {147, R"(seek 36 · "acsp" ⇒ 2262)"},
    {148, R"(rewind · "\x00\x01\x00\x00" ⇒ check 2263)"},
    {149, R"(rewind · "OTTO" ⇒ check 2263)"},
    {150, R"(rewind · "true" ⇒ check 2263)"},
    {151, R"(rewind · "ttcf\x00" · range 1 0x01..0x02 · "\x00\x00" ⇒ 2265)"},
    {152, R"(rewind · "wOFF" ⇒ 2266)"},
    {153, R"(rewind · "wOF2" ⇒ 2267)"},
    {154, R"(rewind · "\x00\x00\x01\x00" ⇒ check 2275)"},  // resource file: data at 256
    {155, R"(rewind · seek 10 · range 1 0x01..0x02 · "\x00" · seek 34 · "LP" ⇒ 2268)"},  // EOT version, magic 0x504C
    {156, R"(rewind · "\x01" + "fcp" ⇒ 2269)"},
    {157, R"(rewind · "\x72\xB5\x4A\x86\x00\x00\x00\x00" ⇒ 2271)"},
    {158, R"(rewind · "STARTFONT " ⇒ 2272)"},
    {159, R"(rewind · "\x80\x01" · skip 4 · "%!" ⇒ 2273)"},  // PFB segment, ASCII part first
    {160, R"(rewind · "%!PS-AdobeFont-1." ⇒ 2274)"},
    {161, R"(rewind · "%!FontType1-" ⇒ 2274)"},
    {162, R"(rewind · "Xcur\x10\x00\x00\x00" ⇒ 2276)"},
    {163, R"(rewind · "\xD4\xC3\xB2\xA1\x02\x00\x04\x00" ⇒ 2277)"},
    {164, R"(rewind · "\xA1\xB2\xC3\xD4\x00\x02\x00\x04" ⇒ 2277)"},
    {165, R"(rewind · "\x4D\x3C\xB2\xA1\x02\x00\x04\x00" ⇒ 2277)"},  // nanosecond timestamps
    {166, R"(rewind · "\xA1\xB2\x3C\x4D\x00\x02\x00\x04" ⇒ 2277)"},
    {167, R"(rewind · "\x0A\x0D\x0D\x0A" · seek 8 · "\x4D\x3C\x2B\x1A" ⇒ 2278)"},  // section header block
    {168, R"(rewind · "\x0A\x0D\x0D\x0A" · seek 8 · "\x1A\x2B\x3C\x4D" ⇒ 2278)"},
    {169, R"(rewind · "\x30\x82" · skip 2 · "\x30\x82" · skip 2 · "\xA0\x03\x02\x01" · range 1 0x00..0x02 ⇒ 2280)"},  // certificate, explicit version
    {170, R"(rewind · "PACK\x00\x00\x00" · range 1 0x02..0x03 ⇒ 2281)"},
    {171, R"(rewind · "\xFF" + "tOc\x00\x00\x00\x02" ⇒ 2282)"},
    {172, R"(rewind · "DIRC\x00\x00\x00" · range 1 0x02..0x04 ⇒ 2283)"},
    {173, R"(rewind · "regf" · seek 4096 · "hbin" ⇒ 2284)"},
    {174, R"(rewind · "\x4C\x00\x00\x00\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46" ⇒ 2285)"},
    {175, R"(rewind · "MDMP\x93\xA7" ⇒ 2286)"},
    {176, R"(rewind · "bplist0" · range 1 0x30..0x31 ⇒ 2287)"},
    {177, R"(seek 48 · "RISCV\x00\x00\x00" · "RSC\x05" ⇒ 2288)"},  // RISC-V kernel image header magics
};

constexpr FISigSource kWeakRecords[] = {
    {1, R"(rewind · "\x5D\x00\x00" ⇒ check 2052)"},  // LZMA alone: properties and dictionary size
    {2, R"(rewind · "\x02\x21\x4C\x18" ⇒ 2056)"},  // LZ4 legacy frame
    {3, R"(rewind · "\x60\xEA" · skip 2 · range 1 0x1E..0x22 ⇒ 2062)"},  // ARJ main header: its first size
    {4, R"(rewind · "\xC7\x71" ⇒ 2063)"},  // cpio binary header, little-endian
    {5, R"(rewind · "\x71\xC7" ⇒ 2064)"},
    {6, R"(rewind · "\xFF\x0A" ⇒ 2103)"},  // JPEG XL codestream
    {7, R"(rewind · "icns" ⇒ 2111)"},
    {8, R"(rewind · "P" · either 0x46 0x66 · "\x0A" ⇒ 2120)"},  // portable float map
    {9, R"(rewind · "fLaC" ⇒ 2150)"},
    {10, R"(rewind · "\x00\x00\x00\x01\x67" ⇒ 2214)"},  // H.264: sequence parameter set first
    {11, R"(rewind · "\x00\x00\x00\x01\x09" ⇒ 2214)"},  // access unit delimiter first
    {12, R"(rewind · "\x00\x00\x00\x01\x40\x01" ⇒ 2215)"},  // H.265: video parameter set first
    {13, R"(rewind · "\x00\x00\x00\x01\x46\x01" ⇒ 2215)"},  // access unit delimiter first
    {14, R"(rewind · "\x36\x04" · range 1 0x00..0x05 ⇒ 2270)"},  // PSF 1: mode
    {15, R"(rewind · "\x1B" + "E\x1B" ⇒ 2260)"},  // PCL: reset, then a command
    {16, R"(rewind · "\x4C\x01" · range 1 0x01..0x60 · "\x00" ⇒ check 2020)"},  // COFF object, i386
    {17, R"(rewind · "\x64\x86" · range 1 0x01..0x60 · "\x00" ⇒ check 2020)"},  // x86-64
    {18, R"(rewind · "\xF7\x02" · range 1 0x00..0x01 ⇒ 2259)"},  // DVI preamble, other units
    {19, R"(rewind · "\x64\xAA" · range 1 0x01..0x60 · "\x00" ⇒ check 2020)"},  // ARM64
    {20, R"(rewind · range 1 0x84..0xBF ⇒ check 2279)"},  // OpenPGP packet, old format, tags 1 to 15
    {21, R"(rewind · range 1 0xC1..0xCE ⇒ check 2279)"},  // new format
};
// clang-format on

constexpr std::string_view kStrongName = "ext-strong";
constexpr std::string_view kWeakName = "ext-weak";
using Strong = FISigCompiledTable<kStrongRecords, kStrongName, true>;
using Weak = FISigCompiledTable<kWeakRecords, kWeakName, true>;
static_assert(Strong::kRecordsSeekFirst && Weak::kRecordsSeekFirst,
              "every extended record seeks first, so that the walk may take them by first byte");

}  // namespace

const FISigTableView& FIExtendedStrongTable() { return Strong::kView; }
const FISigTableView& FIExtendedWeakTable() { return Weak::kView; }
