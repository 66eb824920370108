// ZIP packages: the document kind a ZIP archive holds (OpenDocument, Office
// Open XML, EPUB, Java and Android archives, iWork, Sketch, ...), told by
// libzip from the central directory and a few small members.
#pragma once

#include <cstdint>

#include "refine/refine.h"

// Bounds on what one archive may cost.
inline constexpr uint64_t kFIZipMaxBytesRead = 512u << 10;  // archive bytes read through the handle
inline constexpr uint64_t kFIZipMaxMemberBytes = 64u << 10;  // a member larger than this is not inflated
inline constexpr uint32_t kFIZipMaxNamesScanned = 4096;    // names looked at one by one

// What one refinement did, for callers that bound it.
struct FIZipWork {
  uint64_t bytes_read = 0;      // archive bytes read through the handle
  uint64_t bytes_inflated = 0;  // member bytes delivered by libzip
  uint32_t members_opened = 0;
  uint32_t names_scanned = 0;
};

FIRefined FIRefineZip(const FIRefineInput& input, FIZipWork* work);
FIRefined FIRefineZipPackage(const FIRefineInput& input);
