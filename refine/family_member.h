// Families the built-in table answers by one signature for all their members
// (MZ executables, PNG images, Photoshop images): with the extended answers
// the extended table tells which member the file is.
#pragma once

#include "refine/refine.h"

FIRefined FIRefineFamilyMember(const FIRefineInput& input);
