// EBML documents (2207): Matroska and WebM are told apart by the DocType
// element of the EBML header, found by walking the header's children.
#include <cstring>

#include "checks/extended_checks.h"
#include "formats/extended_ids.h"

namespace {

// A variable-length integer: its length from the first byte's leading zeros
// (1 to max bytes). With keep_marker the length bit stays in (element IDs);
// without it the value is the size. false on a malformed or cut integer.
bool ReadVint(FIReader* reader, int max, bool keep_marker, uint64_t* value, uint32_t* length) {
  const int16_t first = FIGetByte(reader);
  if (first <= 0) return false;
  int n = 1;
  while (n <= 8 && (first & (0x80 >> (n - 1))) == 0) ++n;
  if (n > max) return false;
  uint64_t v = keep_marker ? static_cast<uint64_t>(first) : static_cast<uint64_t>(first & (0xFF >> n));
  for (int i = 1; i < n; ++i) {
    const int16_t c = FIGetByte(reader);
    if (c < 0) return false;
    v = v << 8 | static_cast<uint64_t>(c);
  }
  *value = v;
  *length = static_cast<uint32_t>(n);
  return true;
}

}  // namespace

FormatId FICheckEbml(FIReader* reader) {
  // The record matched the EBML header's ID 1A 45 DF A3; its size follows.
  constexpr uint64_t kDocType = 0x4282;
  constexpr uint64_t kMaxHeader = 4096, kMaxDocType = 32;
  constexpr int kMaxChildren = 32;
  uint64_t header = 0;
  uint32_t length = 0;
  if (!ReadVint(reader, 8, false, &header, &length) || header > kMaxHeader) return 0;
  uint64_t left = header;
  for (int child = 0; child < kMaxChildren && left > 0; ++child) {
    uint64_t id = 0, size = 0;
    uint32_t id_length = 0, size_length = 0;
    if (!ReadVint(reader, 4, true, &id, &id_length) || !ReadVint(reader, 8, false, &size, &size_length)) return 0;
    const uint64_t used = id_length + size_length;
    if (used > left || size > left - used) return 0;
    left -= used + size;
    if (id != kDocType) {
      if (FIReaderSeek(reader, static_cast<int32_t>(size), FI_SEEK_CUR) != 0) return 0;
      continue;
    }
    if (size > kMaxDocType) return 0;
    char type[kMaxDocType + 1] = {};
    for (uint64_t i = 0; i < size; ++i) {
      const int16_t c = FIGetByte(reader);
      if (c < 0) return 0;
      type[i] = static_cast<char>(c);
    }
    if (std::strcmp(type, "matroska") == 0) return FIID_MATROSKA;
    if (std::strcmp(type, "webm") == 0) return FIID_WEBM;
    return 0;
  }
  return 0;
}
