// XML vocabularies (SVG, XHTML, feeds, schemas, office XML, ...) by the root
// element, its namespace and the DOCTYPE.
#pragma once

#include <cstdint>
#include <span>

#include "refine/refine.h"

// How much of the file the reader is given.
inline constexpr size_t kFIXmlPrefixBytes = 16u << 10;

// The vocabulary of an XML document's first bytes, or 0.
FormatId FIXmlVocabularyOf(std::span<const uint8_t> bytes);

FIRefined FIRefineXmlVocabulary(const FIRefineInput& input);
