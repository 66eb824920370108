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
