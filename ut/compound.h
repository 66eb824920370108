// Compound documents (structured storage) read through libgsf.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ut/compound_bounds.h"
#include "zovut.h"

struct UTCompound;

enum class UTCompoundStatus { kOpened, kNotCompound, kReadFailed };

// Opens the compound document read through bytes (the reader of the handle
// that holds it, which must stay readable until the document is closed):
// kNotCompound when the bytes are not a readable compound document or pass a
// limit of ut/compound_bounds.h, kReadFailed when reading them failed.
UTCompoundStatus UTCompoundOpen(const UTCompoundBytes& bytes, UTCompound** doc);
// The same over a memory block, which must outlive the document; null when
// it is not one.
UTCompound* UTCompoundOpenMemory(const void* data, size_t size);
void UTCompoundClose(UTCompound* doc);
// The root storage's class ID in stored order.
void UTCompoundClassId(const UTCompound* doc, uint8_t class_id[16]);

// Opens the child called name (exact, case-sensitive) of the document's top
// storage as a handle of the host layer: a stream, or with storage set a
// storage, whose handle opens children of its own. Null when there is no
// readable child of that name and kind. Close the handle with its close slot.
IOHandle* UTCompoundOpenChild(UTCompound* doc, const char* name, bool storage);
