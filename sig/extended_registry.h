// The extended table's checks: the IDs (2000..2999) its records hand over to,
// each with its routine and the IDs it can answer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

#include "checks/extended_checks.h"
#include "formats/extended_ids.h"

struct FIExtendedCheckEntry {
  uint16_t id;
  FICheckFn check;
  std::span<const FormatId> answers;
};

namespace fi_extended_answers {
inline constexpr FormatId kElf[] = {FIID_ELF32_OBJECT, FIID_ELF32_EXECUTABLE, FIID_ELF32_SHARED, FIID_ELF32_CORE,
                                    FIID_ELF32_PIE,    FIID_ELF64_OBJECT,     FIID_ELF64_EXECUTABLE,
                                    FIID_ELF64_SHARED, FIID_ELF64_CORE,       FIID_ELF64_PIE, FIID_ELF_OTHER};
inline constexpr FormatId kCafeBabe[] = {FIID_MACHO_FAT, FIID_JAVA_CLASS};
inline constexpr FormatId kPe[] = {FIID_PE32, FIID_PE32_PLUS, FIID_DOTNET, FIID_DOS_MZ};
inline constexpr FormatId kCoff[] = {FIID_COFF_OBJECT};
inline constexpr FormatId kPyc[] = {FIID_PYC_2,    FIID_PYC_3_0_TO_3_5, FIID_PYC_3_6,  FIID_PYC_3_7,
                                    FIID_PYC_3_8,  FIID_PYC_3_9,        FIID_PYC_3_10, FIID_PYC_3_11,
                                    FIID_PYC_3_12, FIID_PYC_3_13,       FIID_PYC_3_14};
inline constexpr FormatId kTerminfo[] = {FIID_TERMINFO, FIID_TERMINFO_EXTENDED};
inline constexpr FormatId kLzma[] = {FIID_LZMA_ALONE};
inline constexpr FormatId kOgg[] = {FIID_OGG_VORBIS, FIID_OGG_OPUS,   FIID_OGG_SPEEX,
                                    FIID_OGG_FLAC,   FIID_OGG_THEORA, FIID_OGG};
inline constexpr FormatId kId3[] = {FIID_MP3_ID3, FIID_AAC_ADTS, FIID_FLAC};
inline constexpr FormatId kMpegAudio[] = {FIID_MP3, FIID_AAC_ADTS};
inline constexpr FormatId kAc3[] = {FIID_AC3, FIID_EAC3};
inline constexpr FormatId kIso[] = {FIID_MP4,  FIID_M4A,  FIID_M4V,  FIID_MOV,  FIID_THREE_GPP, FIID_THREE_GPP2,
                                    FIID_HEIF, FIID_HEIC, FIID_AVIF, FIID_ISO_MEDIA};
inline constexpr FormatId kEbml[] = {FIID_MATROSKA, FIID_WEBM};
inline constexpr FormatId kTs[] = {FIID_MPEG_TS};
inline constexpr FormatId kSfnt[] = {FIID_TRUETYPE, FIID_OPENTYPE_CFF};
}  // namespace fi_extended_answers

// Sorted by id.
inline constexpr FIExtendedCheckEntry FIExtendedCheckRegistry[] = {
    {FIID_ELF32_OBJECT, FICheckElf, fi_extended_answers::kElf},
    {FIID_MACHO_FAT, FICheckCafeBabe, fi_extended_answers::kCafeBabe},
    {FIID_PE32, FICheckPe, fi_extended_answers::kPe},
    {FIID_COFF_OBJECT, FICheckCoff, fi_extended_answers::kCoff},
    {FIID_PYC_3_6, FICheckPyc, fi_extended_answers::kPyc},
    {FIID_TERMINFO, FICheckTerminfo, fi_extended_answers::kTerminfo},
    {FIID_LZMA_ALONE, FICheckLzmaAlone, fi_extended_answers::kLzma},
    {FIID_OGG, FICheckOggCodec, fi_extended_answers::kOgg},
    {FIID_MP3_ID3, FICheckId3Audio, fi_extended_answers::kId3},
    {FIID_MP3, FICheckMpegAudio, fi_extended_answers::kMpegAudio},
    {FIID_AC3, FICheckAc3, fi_extended_answers::kAc3},
    {FIID_MP4, FICheckIsoMedia, fi_extended_answers::kIso},
    {FIID_MATROSKA, FICheckEbml, fi_extended_answers::kEbml},
    {FIID_MPEG_TS, FICheckMpegTs, fi_extended_answers::kTs},
    {FIID_TRUETYPE, FICheckSfnt, fi_extended_answers::kSfnt},
};
inline constexpr size_t FIExtendedCheckRegistrySize = std::size(FIExtendedCheckRegistry);

static_assert(std::is_sorted(std::begin(FIExtendedCheckRegistry), std::end(FIExtendedCheckRegistry),
                             [](const FIExtendedCheckEntry& a, const FIExtendedCheckEntry& b) { return a.id < b.id; }),
              "the extended registry is sorted by id");
static_assert(std::all_of(std::begin(FIExtendedCheckRegistry), std::end(FIExtendedCheckRegistry),
                          [](const FIExtendedCheckEntry& e) {
                            return e.id >= 2000 && e.id <= 2999 &&
                                   std::find(e.answers.begin(), e.answers.end(), e.id) != e.answers.end();
                          }),
              "each extended check's id lies in 2000..2999 and is one of its answers");

// The routine registered under id, or null.
constexpr FICheckFn FIFindExtendedCheck(uint16_t id) {
  const FIExtendedCheckEntry* end = FIExtendedCheckRegistry + FIExtendedCheckRegistrySize;
  const FIExtendedCheckEntry* it = std::lower_bound(
      FIExtendedCheckRegistry, end, id, [](const FIExtendedCheckEntry& e, uint16_t key) { return e.id < key; });
  return (it != end && it->id == id) ? it->check : nullptr;
}
