// Files recognised by following lengths and offsets stored in them: a movie's
// first two atoms (1705), a ZIP archive appended to an executable (1803) and
// a chain of records framed by their length (1018).
#include <cstring>

#include "checks/checks.h"

namespace {

constexpr uint32_t kLocalHeader = 0x04034B50;  // "PK\x03\x04"

bool ReadType(FIReader* reader, char type[4]) {
  for (int i = 0; i < 4; ++i) {
    int16_t c = FIGetByte(reader);
    if (c < 0) return false;
    type[i] = static_cast<char>(c);
  }
  return true;
}

// True when the header at offset holds the local file header signature;
// *failed is set when the seek or the read fails.
bool LocalHeaderAt(FIReader* reader, int32_t offset, FISeekOrigin origin, bool* failed) {
  uint32_t value = 0;
  if (FIReaderSeek(reader, offset, origin) != 0 || FIReadDWordLE(reader, &value) != 0) {
    *failed = true;
    return false;
  }
  return value == kLocalHeader;
}

// 1 when the atom type at the reader's position is one a movie starts with; a
// "wide" placeholder is passed over to the type of the atom after it.
int FICheckAtomType(FIReader* reader) {
  char type[4];
  if (!ReadType(reader, type)) return 0;
  if (std::memcmp(type, "wide", 4) == 0) {
    if (FIReaderSeek(reader, 4, FI_SEEK_CUR) != 0 || !ReadType(reader, type)) return 0;
  }
  static const char kAccepted[][5] = {"free", "skip", "mdat", "pnot", "moov"};
  for (const char* accepted : kAccepted)
    if (std::memcmp(type, accepted, 4) == 0) return 1;
  return 0;
}

}  // namespace

FormatId FICheckQuickTime(FIReader* reader) {
  uint32_t size = 0;
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0 || FIReadDWordBE(reader, &size) != 0) return 0;
  if (!FICheckAtomType(reader)) return 0;
  // The second atom's type field; the size is taken as it stands.
  if (FIReaderSeek(reader, static_cast<int32_t>(size + 4u), FI_SEEK_SET) != 0) return 0;
  return FICheckAtomType(reader) ? kFmtQuickTime : 0;
}

FormatId FICheckZipSfx(FIReader* reader) {
  bool failed = false;
  if (LocalHeaderAt(reader, 12784, FI_SEEK_SET, &failed)) return kFmtZipSfx;
  if (failed) return 0;
  if (LocalHeaderAt(reader, 15512, FI_SEEK_SET, &failed)) return kFmtZipSfx;
  if (failed) return 0;

  if (FIReaderSeek(reader, 100, FI_SEEK_SET) != 0) return 0;
  int32_t word = FIReadWordLE(reader);
  if (word < 0) return 0;
  if (LocalHeaderAt(reader, word, FI_SEEK_SET, &failed)) return kFmtZipSfx;
  if (failed) return 0;

  // Through the central directory of an archive without a comment: its offset
  // 6 bytes before the end, then the first entry's local header offset.
  uint32_t directory = 0, local = 0;
  if (FIReaderSeek(reader, -6, FI_SEEK_END) != 0 || FIReadDWordLE(reader, &directory) != 0) return 0;
  if (FIReaderSeek(reader, static_cast<int32_t>(directory + 42u), FI_SEEK_SET) != 0 ||
      FIReadDWordLE(reader, &local) != 0)
    return 0;
  return LocalHeaderAt(reader, static_cast<int32_t>(local), FI_SEEK_SET, &failed) ? kFmtZipSfx : 0;
}

FormatId FICheckFramedRecords(FIReader* reader) {
  // Positions are 16-bit: the sums wrap before they meet the 2048 limit.
  uint16_t position = 0, length = 0;
  for (int record = 0; record < 4; ++record) {
    position = static_cast<uint16_t>(position + length);
    if (position > 2048) return 0;
    if (FIReaderSeek(reader, position, FI_SEEK_SET) != 0) return 0;
    int32_t lead = FIReadWordBE(reader);
    if (lead < 0) return 0;
    length = static_cast<uint16_t>(lead);
    uint16_t trail = static_cast<uint16_t>(position + length - 2);
    if (trail > 2048) return 0;
    if (FIReaderSeek(reader, trail, FI_SEEK_SET) != 0) return 0;
    if (FIReadWordBE(reader) != lead) return 0;
  }
  return kFmtLengthFramedDoc;
}
