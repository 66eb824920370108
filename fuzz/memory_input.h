// The fuzz input as a memory handle of the host layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zovut.h"

struct MemoryInput {
  IOHandle* handle = nullptr;
  MemoryInput(const uint8_t* data, size_t size, const char* name = nullptr) {
    IOMemorySpec spec{data, static_cast<uint32_t>(size), name};
    if (IOOpen(&handle, IOSPEC_MEMORY, &spec, 1) != 0) handle = nullptr;
  }
  ~MemoryInput() {
    if (handle != nullptr) handle->close(handle);
  }
  MemoryInput(const MemoryInput&) = delete;
  MemoryInput& operator=(const MemoryInput&) = delete;
};
