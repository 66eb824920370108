// File-level identification and the naming of format IDs.
#include <cstring>

#include "zovfi.h"
#include "zovut.h"

namespace {
constexpr uint32_t kNameBase = 0x10000;
}

extern "C" int16_t FIIdFile(uint32_t kind, const void* spec, uint32_t flags, FormatId* id) {
  *id = 0;
  IOHandle* handle = nullptr;
  if (IOOpen(&handle, kind, spec, 1) != 0 || handle == nullptr) return -1;
  int16_t status = FIIdHandle(handle, flags, id);
  handle->close(handle);
  return status;
}

extern "C" int16_t FIIdFileEx(uint32_t kind, const void* spec, uint32_t flags, FormatId* id,
                              char* name, uint16_t size) {
  int16_t status = FIIdFile(kind, spec, flags, id);
  if (status == 0 && name != nullptr) UTGetString(kNameBase + *id, name, size, 0);
  return status;
}

extern "C" int32_t FIGetNextId(uint16_t* cursor, FormatId* id, char* name, uint16_t size) {
  ++*cursor;
  while (UTGetString(kNameBase + *cursor, name, size, 0) != 0) {
    if (*cursor == 9999) break;
    ++*cursor;
  }
  *id = *cursor;
  return *cursor != 9999 ? 1 : 0;
}

extern "C" int32_t FIGetFirstId(uint16_t* cursor, FormatId* id, char* name, uint16_t size) {
  *cursor = 999;
  return FIGetNextId(cursor, id, name, size);
}

extern "C" int32_t FIGetIDString(FormatId id, char* name, uint16_t size) {
  if (name == nullptr) return 0;
  if (id < 1000 || id > 5015) {
    name[0] = 0;
    return 0;
  }
  UTGetString(kNameBase + id, name, size, 0);
  // The host may leave the buffer unterminated: never read past its size.
  return static_cast<int32_t>(strnlen(name, size));
}
