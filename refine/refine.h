// The refine stage: after the walk (and the text test) has given a first
// answer, a refiner registered for that answer may look inside the file and
// name what it is more specifically: the document a ZIP package holds, the
// vocabulary of an XML file, the kind of a plain text. Refiners run only with
// FIFLAG_EXTENDED; without it every answer stays the walk's.
#pragma once

#include <cstdint>
#include <span>

#include "zovfi.h"

struct FIRefineInput {
  IOHandle* handle;         // the file, at any position: a refiner seeks as it needs
  FormatId first;           // the answer so far
  uint32_t flags;           // the caller's flags
  bool has_class_id;        // a compound document whose root class ID is known
  const uint8_t* class_id;  // 16 bytes in stored order, when has_class_id
};

struct FIRefined {
  FormatId id = 0;            // 0: nothing more specific
  FormatId inner = 0;         // decompression: what the data holds
  const char* basis = nullptr;  // the refiner's key ("refine:zip"), static
};

using FIRefineFn = FIRefined (*)(const FIRefineInput& input);

struct FIRefinerEntry {
  FormatId first;  // the answer this refiner looks behind
  FIRefineFn refine;
};

// The refiners, in the order they are tried (refine/registry.cpp).
std::span<const FIRefinerEntry> FIRefiners();

// Runs the refiners registered for input.first, in order, until one names
// something; answers what it named, or an empty FIRefined.
FIRefined FIRefine(const FIRefineInput& input);

// The text encoding of a text answer ("us-ascii", "utf-8", "utf-16le",
// "utf-16be", "utf-32le", "utf-32be", "iso-8859-1", "unknown-8bit"), from the
// handle's first bytes; null when it is not text.
const char* FITextEncoding(IOHandle* handle);
