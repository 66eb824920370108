// The checks of the extended table: entries as in the built-in registry
// (sig/registry.h, which includes this file after its entry type), sorted by
// id, ids from 2000..2999; each lists the IDs its check can answer.
#pragma once

#include "checks/extended_checks.h"
#include "formats/extended_ids.h"

inline constexpr FICheckEntry FIExtendedCheckRegistry[] = {
    {FIID_ELF32_OBJECT, FICheckElf,
     {FIID_ELF32_OBJECT, FIID_ELF32_EXECUTABLE, FIID_ELF32_SHARED, FIID_ELF32_CORE, FIID_ELF32_PIE,
      FIID_ELF64_OBJECT, FIID_ELF64_EXECUTABLE, FIID_ELF64_SHARED, FIID_ELF64_CORE, FIID_ELF64_PIE,
      FIID_ELF_OTHER}},  // class and type; shared objects that are executables
    {FIID_MACHO_FAT, FICheckCafeBabe, {FIID_MACHO_FAT, FIID_JAVA_CLASS}},  // by the word after CA FE BA BE
    {FIID_PE32, FICheckPe, {FIID_PE32, FIID_PE32_PLUS, FIID_DOTNET, FIID_DOS_MZ}},
    {FIID_COFF_OBJECT, FICheckCoff, {FIID_COFF_OBJECT}},
    {FIID_PYC_3_6, FICheckPyc,
     {FIID_PYC_2, FIID_PYC_3_0_TO_3_5, FIID_PYC_3_6, FIID_PYC_3_7, FIID_PYC_3_8, FIID_PYC_3_9, FIID_PYC_3_10,
      FIID_PYC_3_11, FIID_PYC_3_12, FIID_PYC_3_13, FIID_PYC_3_14}},  // by magic number
    {FIID_TERMINFO, FICheckTerminfo, {FIID_TERMINFO, FIID_TERMINFO_EXTENDED}},
    {FIID_LZMA_ALONE, FICheckLzmaAlone, {FIID_LZMA_ALONE}},
    {FIID_APNG, FICheckApng, {FIID_APNG}},
    {FIID_OGG, FICheckOggCodec,
     {FIID_OGG_VORBIS, FIID_OGG_OPUS, FIID_OGG_SPEEX, FIID_OGG_FLAC, FIID_OGG_THEORA, FIID_OGG}},
    {FIID_MP3_ID3, FICheckId3Audio, {FIID_MP3_ID3, FIID_AAC_ADTS, FIID_FLAC}},  // what the tag stands before
    {FIID_MP3, FICheckMpegAudio, {FIID_MP3, FIID_AAC_ADTS}},
    {FIID_AC3, FICheckAc3, {FIID_AC3, FIID_EAC3}},
    {FIID_MP4, FICheckIsoMedia,
     {FIID_MP4, FIID_M4A, FIID_M4V, FIID_MOV, FIID_THREE_GPP, FIID_THREE_GPP2, FIID_HEIF, FIID_HEIC, FIID_AVIF,
      FIID_ISO_MEDIA}},  // by brand
    {FIID_MATROSKA, FICheckEbml, {FIID_MATROSKA, FIID_WEBM}},  // by DocType
    {FIID_MPEG_TS, FICheckMpegTs, {FIID_MPEG_TS}},
    {FIID_PCLXL, FICheckPjl, {FIID_PCLXL, FIID_PCL}},
    {FIID_TRUETYPE, FICheckSfnt, {FIID_TRUETYPE, FIID_OPENTYPE_CFF}},
    {FIID_DFONT, FICheckDfont, {FIID_DFONT}},
    {FIID_OPENPGP, FICheckOpenPgp, {FIID_OPENPGP}},
};

static_assert(std::is_sorted(std::begin(FIExtendedCheckRegistry), std::end(FIExtendedCheckRegistry),
                             [](const FICheckEntry& a, const FICheckEntry& b) { return a.id < b.id; }),
              "the extended registry is sorted by id");
static_assert(std::all_of(std::begin(FIExtendedCheckRegistry), std::end(FIExtendedCheckRegistry),
                          [](const FICheckEntry& e) {
                            return e.id >= 2000 && e.id <= 2999 &&
                                   std::find(e.answers.begin(), e.answers.end(), e.id) != e.answers.end();
                          }),
              "each extended check's id lies in 2000..2999 and is one of its answers");
