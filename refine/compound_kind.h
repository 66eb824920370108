// Compound documents the built-in table does not name (Windows Installer,
// Outlook items, Visio, Publisher, ...), by the root class ID and the names
// of the streams and storages inside.
#pragma once

#include "refine/refine.h"

FIRefined FIRefineCompoundKind(const FIRefineInput& input);
