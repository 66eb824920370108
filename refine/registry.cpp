// The refiners, by the first answer they look behind.
#include "refine/refine.h"

#include <iterator>

#include "formats/container_ids.h"
#include "formats/extended_ids.h"
#include "formats/ids.h"
#include "refine/compound_kind.h"
#include "refine/decompress.h"
#include "refine/family_member.h"
#include "refine/text_kind.h"
#include "refine/xml_vocabulary.h"
#include "refine/zip_package.h"

namespace {

constexpr FIRefinerEntry kRefiners[] = {
    {fiid::kZip, FIRefineZipPackage},
    {fiid::kZipSfx, FIRefineZipPackage},
    {fiid::kXml, FIRefineXmlVocabulary},
    {fiid::kHtml, FIRefineXmlVocabulary},
    {FIID_TEXT, FIRefineTextKind},
    {fiid::kPostScript, FIRefinePostScript},
    {FIID_UNKNOWN, FIRefineCompoundKind},
    {FIID_UNKNOWN, FIRefineUnicodeText},
    {kFmtMz, FIRefineFamilyMember},
    {kFmtPng, FIRefineFamilyMember},
    {kFmtPsd, FIRefineFamilyMember},
    {fiid::kGzip, FIRefineDecompress},
    {fiid::kCompress, FIRefineDecompress},
    {FIID_BZIP2, FIRefineDecompress},
    {FIID_XZ, FIRefineDecompress},
    {FIID_LZMA_ALONE, FIRefineDecompress},
    {FIID_ZSTD, FIRefineDecompress},
    {FIID_LZ4_FRAME, FIRefineDecompress},
    {FIID_LZ4_LEGACY, FIRefineDecompress},
};

}  // namespace

std::span<const FIRefinerEntry> FIRefiners() { return kRefiners; }

FIRefined FIRefine(const FIRefineInput& input) {
  for (const FIRefinerEntry& entry : FIRefiners()) {
    if (entry.first != input.first) continue;
    FIRefined refined = entry.refine(input);
    if (refined.id != 0) return refined;
  }
  return {};
}
