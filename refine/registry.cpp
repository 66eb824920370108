// The refiners, by the first answer they look behind.
#include "refine/refine.h"

#include <iterator>

namespace {

constexpr FIRefinerEntry kRefiners[] = {
    {0, nullptr},  // placeholder until the first refiner
};

}  // namespace

std::span<const FIRefinerEntry> FIRefiners() { return {kRefiners, 0}; }

FIRefined FIRefine(const FIRefineInput& input) {
  for (const FIRefinerEntry& entry : FIRefiners()) {
    if (entry.first != input.first) continue;
    FIRefined refined = entry.refine(input);
    if (refined.id != 0) return refined;
  }
  return {};
}

const char* FITextEncoding(IOHandle*) { return nullptr; }
