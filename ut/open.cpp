// IOOpen: handles from a path (8-bit or 16-bit) or from a memory block.
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "ut/own_handles.h"

namespace {

// Longest path handed to the system, in bytes; longer ones cannot be opened.
constexpr size_t kMaxPathBytes = PATH_MAX;

uint16_t UnitAt(const void* text, size_t i) {
  uint16_t unit;  // the caller's array need not be aligned
  std::memcpy(&unit, static_cast<const uint8_t*>(text) + 2 * i, sizeof unit);
  return unit;
}

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Converts a NUL-terminated UTF-16 path to UTF-8 and copies its units. False
// for an unpaired surrogate (no UTF-8 path names it) or a path too long to open.
bool WidePath(const void* text, std::string& path, std::u16string& units) {
  for (size_t i = 0;; ++i) {
    uint16_t u = UnitAt(text, i);
    if (u == 0) return true;
    units += static_cast<char16_t>(u);
    uint32_t c = u;
    if (u >= 0xD800 && u <= 0xDBFF) {
      uint16_t low = UnitAt(text, i + 1);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      units += static_cast<char16_t>(low);
      c = 0x10000 + ((static_cast<uint32_t>(u) - 0xD800) << 10) + (low - 0xDC00u);
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return false;
    }
    AppendUtf8(path, c);
    if (path.size() > kMaxPathBytes) return false;
  }
}

IOHandle* OpenWide(const void* spec) {
  try {
    std::string path;
    std::u16string units;
    if (!WidePath(spec, path, units)) return nullptr;
    return UTOpenFile(path.c_str(),
                      UTNameWide(units.data(), units.size()));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

extern "C" int32_t IOOpen(IOHandle** result, uint32_t kind, const void* spec, uint32_t) {
  if (result == nullptr) return -1;
  *result = nullptr;
  if (spec == nullptr) return -1;
  IOHandle* handle = nullptr;
  switch (kind) {
    case IOSPEC_PATH: {
      const char* path = static_cast<const char*>(spec);
      handle = UTOpenFile(path, UTNameNarrow(path));
      break;
    }
    case IOSPEC_WIDEPATH:
      handle = OpenWide(spec);
      break;
    case IOSPEC_MEMORY:
      handle = UTOpenMemory(*static_cast<const IOMemorySpec*>(spec));
      break;
    default:
      break;
  }
  if (handle == nullptr) return -1;
  *result = handle;
  return 0;
}
