// Printer data behind a PJL job header (2261): the universal exit
// language, then @PJL command lines; what follows them is PCL XL (its stream
// header) or PCL (a reset).
#include <cstring>

#include "checks/extended_checks.h"
#include "formats/extended_ids.h"

FormatId FICheckPjl(FIReader* reader) {
  // The record matched ESC "%-12345X". Lines that begin with "@PJL" are
  // passed over, at most kMaxLines of at most kMaxLine bytes; the twelve bytes
  // after them decide.
  constexpr int kMaxLines = 64, kMaxLine = 256;
  constexpr uint32_t kHead = 12;
  for (int line = 0; line < kMaxLines; ++line) {
    char head[kHead] = {};
    uint32_t got = 0;
    for (; got < kHead; ++got) {
      const int16_t c = FIGetByte(reader);
      if (c < 0) break;
      head[got] = static_cast<char>(c);
    }
    if (got == kHead && std::memcmp(head, ") HP-PCL XL;", kHead) == 0) return FIID_PCLXL;
    if (got >= 2 && head[0] == 0x1B && head[1] == 'E') return FIID_PCL;
    if (got < 4 || std::memcmp(head, "@PJL", 4) != 0) return 0;
    const void* feed = std::memchr(head, '\n', got);
    if (feed != nullptr) {
      // The line ended among the bytes read: back to the byte after it.
      const uint32_t after = static_cast<uint32_t>(static_cast<const char*>(feed) - head) + 1;
      if (FIReaderSeek(reader, -static_cast<int32_t>(got - after), FI_SEEK_CUR) != 0) return 0;
      continue;
    }
    if (got < kHead) return 0;
    int n = 0;
    for (int16_t c = 0; n < kMaxLine && c != '\n'; ++n) {
      c = FIGetByte(reader);
      if (c < 0) return 0;
    }
    if (n == kMaxLine) return 0;
  }
  return 0;
}
