// The host layer's own handles over files and memory blocks, and what they share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ut/handle.h"
#include "zovut.h"

constexpr size_t UT_NAME_BYTES = 256;

// The name a handle reports through getinfo 3 and 14.
struct UTName {
  uint8_t bytes[UT_NAME_BYTES];  // NUL-terminated; 16-bit little-endian units when wide
  bool wide;
  bool present;
};

// The name from an 8-bit string, cut to its last 255 bytes; null gives no name.
UTName UTNameNarrow(const char* text);
// The name from 16-bit units, cut to the last 127 of them.
UTName UTNameWide(const char16_t* units, size_t count);

// The getinfo answers every handle of ours gives: the name, its kind, and the
// compound-document questions.
int32_t UTCommonInfo(const UTHandle* handle, const UTName& name, uint32_t code, void* buffer);

// True when the bytes begin with the compound-document signature.
bool UTIsCompoundSignature(const uint8_t* bytes, size_t size);

// Opens a regular file for reading; null for anything else, without blocking.
IOHandle* UTOpenFile(const char* path, const UTName& name);
// Opens a handle reading the caller's block, which must outlive it.
IOHandle* UTOpenMemory(const IOMemorySpec& spec);

// Reads a file handle has asked of the kernel so far; 0 for any other handle.
uint32_t UTFileKernelReads(IOHandle* handle);
