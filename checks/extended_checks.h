// The extended table's procedural checks (2000..2999). Each is written as the
// built-in checks are: it takes the reader as its record left it, reads
// through it within fixed bounds, allocates nothing and answers a FormatId of
// formats/extended_ids.h, or 0 for no match.
#pragma once

#include "checks/checks.h"

// Reads the byte at an absolute offset; -1 when the data ends there or the
// seek fails.
int16_t FIByteAt(FIReader* reader, uint32_t offset);
// Reads count (at most 8) bytes from offset into out; false when they are not
// all there.
bool FIBytesAt(FIReader* reader, uint32_t offset, uint8_t* out, uint32_t count);

// Executables and code (checks/executables.cpp)
FormatId FICheckElf(FIReader* reader);         // 2001: ELF type and class
FormatId FICheckCafeBabe(FIReader* reader);    // 2014: Mach-O universal or Java class
FormatId FICheckPe(FIReader* reader);          // 2016: PE32, PE32+, .NET or DOS MZ
FormatId FICheckCoff(FIReader* reader);        // 2020: COFF object header
FormatId FICheckPyc(FIReader* reader);         // 2025: compiled Python by magic number
FormatId FICheckTerminfo(FIReader* reader);    // 2036: compiled terminfo header
// Compression (checks/compressed.cpp)
FormatId FICheckLzmaAlone(FIReader* reader);   // 2052: LZMA alone header
// Audio frames (checks/media_frames.cpp)
FormatId FICheckId3Audio(FIReader* reader);    // 2157: what follows an ID3v2 tag
FormatId FICheckMpegAudio(FIReader* reader);   // 2158: MPEG audio or ADTS frames from 0
FormatId FICheckAc3(FIReader* reader);         // 2160: AC-3 or E-AC-3 frames
// Ogg (checks/ogg_codec.cpp)
FormatId FICheckOggCodec(FIReader* reader);    // 2156: the first page's codec
// ISO base media (checks/iso_boxes.cpp)
FormatId FICheckIsoMedia(FIReader* reader);    // 2200: the ftyp box's brands
// EBML (checks/ebml.cpp)
FormatId FICheckEbml(FIReader* reader);        // 2207: Matroska or WebM by DocType
// MPEG transport stream (checks/mpeg_ts.cpp)
FormatId FICheckMpegTs(FIReader* reader);      // 2212: packet cadence
// PNG chunks (checks/png_chunks.cpp)
FormatId FICheckApng(FIReader* reader);        // 2124: acTL before the first IDAT
// Printer data (checks/printer_data.cpp)
FormatId FICheckPjl(FIReader* reader);         // 2261: PCL XL or PCL behind PJL lines
// OpenPGP (checks/openpgp.cpp)
FormatId FICheckOpenPgp(FIReader* reader);     // 2279: the first packet's header and fields
// Fonts (checks/fonts.cpp)
FormatId FICheckSfnt(FIReader* reader);        // 2263: sfnt table directory
FormatId FICheckDfont(FIReader* reader);       // 2275: resource map with font resources
