// Compound documents (structured storage) read through libgsf.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zovut.h"

struct UTCompound;

// Opens the compound document in a file or a memory block; null when the
// bytes are not a readable compound document. The memory must outlive it.
UTCompound* UTCompoundOpenPath(const char* path);
UTCompound* UTCompoundOpenMemory(const void* data, size_t size);
void UTCompoundClose(UTCompound* doc);
// The root storage's class ID in stored order.
void UTCompoundClassId(const UTCompound* doc, uint8_t class_id[16]);

// Opens the child called name (exact, case-sensitive) of the document's top
// storage as a handle of the host layer: a stream, or with storage set a
// storage, whose handle opens children of its own. Null when there is no
// readable child of that name and kind. Close the handle with its close slot.
IOHandle* UTCompoundOpenChild(UTCompound* doc, const char* name, bool storage);
