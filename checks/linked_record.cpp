// Checks for files with the extension RBF: records linked by 1-based 32-bit
// pointers (1210), and a table of 12-byte entries holding a sentinel (1213).
#include "checks/checks.h"

namespace {

// b0 + b1 * 2^8 + b2 * 2^16 + b3 * 2^24 of four gets, each -1 included as it
// came, in wrapping 32-bit arithmetic: a value that runs past the end of the
// data comes out negative.
int32_t ReadValue(FIReader* reader) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v += static_cast<uint32_t>(static_cast<int32_t>(FIGetByte(reader))) << (8 * i);
  return static_cast<int32_t>(v);
}

int32_t Add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The magnitude of a signed 16-bit name length; 0x8000 stays negative and a
// failed word read (-1) gives 1.
int32_t NameLength(FIReader* reader) {
  int32_t n = static_cast<int16_t>(FIReadWordLE(reader));
  return n < 0 && n != -32768 ? -n : n;
}

// Seeks to the alternative pointer of the record at offset (after its name)
// and answers that pointer's offset; false when a seek fails.
bool SeekAlternative(FIReader* reader, int32_t offset, int32_t* at) {
  if (FIReaderSeek(reader, Add(offset, 8), FI_SEEK_SET) != 0) return false;
  *at = Add(Add(offset, 10), NameLength(reader));
  return FIReaderSeek(reader, *at, FI_SEEK_SET) == 0;
}

}  // namespace

// Follows one forward pointer and accepts when the record reached points back.
FormatId FICheckLinkedRecords(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  int32_t v = ReadValue(reader);
  int32_t p = Add(v, -1);
  if (v == 0) {
    int32_t at = 0;
    if (!SeekAlternative(reader, 0, &at)) return 0;
    p = Add(ReadValue(reader), -1);
  }
  if (FIReaderSeek(reader, p, FI_SEEK_SET) != 0) return 0;
  int32_t u = ReadValue(reader);
  int32_t target = 0, expected = 0;
  if (u != 0) {
    target = Add(u, -1);
    expected = p;
  } else {
    if (!SeekAlternative(reader, p, &expected)) return 0;
    target = Add(ReadValue(reader), -1);
  }
  if (FIReaderSeek(reader, Add(target, 4), FI_SEEK_SET) != 0) return 0;
  int32_t back = Add(ReadValue(reader), -1);
  return back == expected && back > 0 ? kFmtRbfLinked : 0;
}

// A file of 512-byte blocks whose 12-byte entries below offset 504 include
// one that starts FF FF FF 7F.
FormatId FICheckSentinelEntries(FIReader* reader) {
  static const int16_t kSentinel[4] = {0xFF, 0xFF, 0xFF, 0x7F};
  if (FIReaderSeek(reader, 0, FI_SEEK_END) == 0 && FIReaderTell(reader) % 512 != 0) return 0;
  for (int32_t entry = 0; entry < 504; entry += 12) {
    if (FIReaderSeek(reader, entry, FI_SEEK_SET) != 0) return 0;
    bool match = true;
    for (int i = 0; i < 4; ++i)
      if (FIGetByte(reader) != kSentinel[i]) match = false;
    if (match) return kFmtRbfSentinel;
  }
  return 0;
}
