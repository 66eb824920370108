// Names and compound-document answers shared by the file and memory handles.
#include <cstring>

#include "ut/compound.h"
#include "ut/own_handles.h"

namespace {
const uint8_t kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
}  // namespace

UTName UTNameNarrow(const char* text) {
  UTName name{};
  if (text == nullptr) return name;
  name.present = true;
  // A long path keeps its end, where the extension is.
  size_t length = std::strlen(text);
  size_t skip = length > UT_NAME_BYTES - 1 ? length - (UT_NAME_BYTES - 1) : 0;
  std::memcpy(name.bytes, text + skip, length - skip);
  return name;
}

UTName UTNameWide(const char16_t* units, size_t count) {
  UTName name{};
  name.present = true;
  name.wide = true;
  // A long path keeps its end, where the extension is.
  if (count > UT_NAME_BYTES / 2 - 1) {
    units += count - (UT_NAME_BYTES / 2 - 1);
    count = UT_NAME_BYTES / 2 - 1;
  }
  for (size_t i = 0; i < count; ++i) {
    name.bytes[2 * i] = static_cast<uint8_t>(units[i] & 0xFF);
    name.bytes[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
  }
  return name;
}

int32_t UTCommonInfo(const UTHandle* handle, const UTName& name, uint32_t code, void* buffer) {
  switch (code) {
    case IOINFO_NAME:
      if (buffer == nullptr) return -1;
      std::memcpy(buffer, name.bytes, UT_NAME_BYTES);
      return name.present ? 0 : -1;
    case IOINFO_NAMEKIND: {
      if (buffer == nullptr) return -1;
      uint32_t kind = name.wide ? IONAME_WIDE : 0;
      std::memcpy(buffer, &kind, sizeof kind);
      return 0;
    }
    case IOINFO_COMPOUND:
      return handle->compound != nullptr ? 0 : -1;
    case IOINFO_CLASSID: {
      if (handle->compound == nullptr || buffer == nullptr) return -1;
      uint8_t class_id[16];
      UTCompoundClassId(handle->compound, class_id);
      std::memcpy(buffer, class_id, sizeof class_id);
      return 0;
    }
    default:
      return -1;
  }
}

bool UTIsCompoundSignature(const uint8_t* bytes, size_t size) {
  return size >= sizeof kCompoundSignature &&
         std::memcmp(bytes, kCompoundSignature, sizeof kCompoundSignature) == 0;
}
