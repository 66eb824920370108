// Header consistency: a stored checksum that balances a span of words (1010),
// a page directory whose pages begin with 0x86 (1025), and a name that recurs
// at a place the header computes (1212).
#include "checks/checks.h"

namespace {

// Seeks to offset and reads a little-endian word; -1 on a refused seek or
// when the data ends inside the word.
int32_t WordAt(FIReader* reader, int32_t offset) {
  if (FIReaderSeek(reader, offset, FI_SEEK_SET) != 0) return -1;
  return FIReadWordLE(reader);
}

}  // namespace

FormatId FICheckHeaderChecksum(FIReader* reader) {
  const int32_t span_end = WordAt(reader, 4);
  if (span_end < 0) return 0;
  const int32_t span_start = WordAt(reader, 6);
  if (span_start < 0) return 0;
  const int32_t stored = WordAt(reader, 8);
  if (stored < 0) return 0;

  const uint32_t end = static_cast<uint32_t>(span_end) + 32;
  if (end > 2048) return 0;
  uint16_t pos = static_cast<uint16_t>(span_start + 32);
  // The counter steps by 2 in an even modulus, so with the two ends of
  // different parity it never meets the end: the loop would only stop at the
  // end of the data, with no match.
  if ((pos ^ end) & 1) return 0;
  if (FIReaderSeek(reader, pos, FI_SEEK_SET) != 0) return 0;

  uint32_t sum = 0;
  while (pos != end) {
    const int32_t word = FIReadWordLE(reader);
    if (word < 0) return 0;
    sum += static_cast<uint32_t>(word);
    pos = static_cast<uint16_t>(pos + 2);
  }
  // 65536 - (sum mod 65536) is not reduced again: a zero sum never matches.
  return static_cast<uint32_t>(stored) == 65536 - (sum % 65536) ? kFmtChecksumSuiteDoc : 0;
}

FormatId FICheckPageDirectory(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  for (int i = 0; i < 3; ++i)
    if (FIGetByte(reader) != 0) return 0;

  const int32_t count = WordAt(reader, 256);
  if (count <= 0) return 0;
  uint16_t pages = static_cast<uint16_t>(count);
  if (FIReadWordLE(reader) != 0) return 0;  // 258
  for (int i = 0; i < 2; ++i) {            // 260, 262
    const int32_t word = FIReadWordLE(reader);
    if (word < 0) return 0;
    if (word != 0) --pages;  // unsigned: 1 lowered twice is 65535
  }
  if (FIReadWordLE(reader) != 0) return 0;  // 264
  if (pages > 3) pages = 3;

  if (FIReaderSeek(reader, 266, FI_SEEK_SET) != 0) return 0;
  uint16_t numbers[3];
  for (uint16_t i = 0; i < pages; ++i) {
    const int32_t n = FIReadWordLE(reader);
    if (n <= 0) return 0;
    numbers[i] = static_cast<uint16_t>(n);
  }
  for (uint16_t i = 0; i < pages; ++i) {
    if (FIReaderSeek(reader, static_cast<int32_t>(uint32_t{numbers[i]} * 1024), FI_SEEK_SET) != 0) return 0;
    if (FIGetByte(reader) != 0x86) return 0;
  }
  return kFmtPageDirectoryDoc;
}

namespace {

// Compares the next eight bytes with name, stopping at the first difference;
// a byte past the end compares as -1 on either side.
bool NameFollows(FIReader* reader, const int16_t name[8]) {
  for (int i = 0; i < 8; ++i)
    if (FIGetByte(reader) != name[i]) return false;
  return true;
}

}  // namespace

FormatId FICheckRepeatedName(FIReader* reader) {
  if (WordAt(reader, 0) != 0xFF37) return 0;
  const int32_t length = WordAt(reader, 14);  // -1 stays -1 and fails below
  if (length + 15 < 1024) return 0;

  if (FIReaderSeek(reader, 34, FI_SEEK_SET) != 0) return 0;
  int16_t name[8];
  for (int16_t& b : name) b = FIGetByte(reader);

  if (FIReaderSeek(reader, length + 15, FI_SEEK_SET) != 0) return 0;
  if (NameFollows(reader, name)) return kFmtRepeatedNameDb;
  if (FIReaderSeek(reader, length + 57, FI_SEEK_SET) != 0) return 0;
  return NameFollows(reader, name) ? kFmtRepeatedNameDb : 0;
}
