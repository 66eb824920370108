// Text headers: ASCII DXF (1544), the MIF version line (1168), vCard (1141)
// and a PDF header anywhere in the first 1024 bytes (1557).
#include <cstring>

#include "checks/checks.h"

namespace {

constexpr uint16_t kLineLimit = 128;

bool IsBlank(int c) { return c == ' ' || c == '\t'; }

int Upper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// Parses a DXF group-code line: optional blanks, decimal digits, then blanks
// and anything. A blank line is code 0. Answers false for a stray byte. The
// value saturates so that a long run of digits cannot wrap into 0 or 999.
bool ParseGroupCode(const char* line, uint32_t* code) {
  const char* p = line;
  while (IsBlank(*p)) ++p;
  uint32_t value = 0;
  for (; *p != 0; ++p) {
    if (IsBlank(*p)) break;
    if (*p < '0' || *p > '9') return false;
    if (value < 100000) value = value * 10 + static_cast<uint32_t>(*p - '0');
  }
  *code = value;
  return true;
}

// True when the line holds the single word SECTION in any case, with blanks
// allowed around it.
bool IsSectionWord(const char* line) {
  static const char kWord[] = "SECTION";
  const char* p = line;
  while (IsBlank(*p)) ++p;
  size_t n = 0;
  for (; *p != 0 && !IsBlank(*p); ++p, ++n)
    if (n >= sizeof kWord - 1 || Upper(static_cast<unsigned char>(*p)) != kWord[n]) return false;
  while (IsBlank(*p)) ++p;
  return *p == 0 && n == sizeof kWord - 1;
}

bool SpellsUpper(FIReader* reader, const char* word) {
  for (; *word != 0; ++word)
    if (Upper(FIGetByte(reader)) != *word) return false;
  return true;
}

int16_t SkipBlanks(FIReader* reader) {
  int16_t c;
  do c = FIGetByte(reader);
  while (IsBlank(c));
  return c;
}

}  // namespace

FormatId FICheckDxfText(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  int16_t c;
  do c = FIGetByte(reader);
  while (c == ' ' || c == '\t' || c == '\n' || c == '\r');
  FIUngetByte(reader);

  char line[kLineLimit + 1];
  if (FIReadLine(line, kLineLimit, reader) == 0) return 0;
  for (;;) {
    uint32_t code;
    if (!ParseGroupCode(line, &code)) return 0;
    if (code == 0) {
      FIReadLine(line, kLineLimit, reader);  // a value cut off by the end still counts
      return IsSectionWord(line) ? kFmtDxf : 0;
    }
    if (code != 999) return 0;
    // A comment line, then the next group code.
    if (FIReadLine(line, kLineLimit, reader) == 0) return 0;
    if (FIReadLine(line, kLineLimit, reader) == 0) return 0;
  }
}

FormatId FICheckMifVersion(FIReader* reader) {
  // The record has matched "<MIFFile"; the reader stands after it.
  static const FormatId kPlain[] = {kFmtMif3, kFmtMif4, kFmtMif5, kFmtMif6};
  static const FormatId kJp[] = {kFmtMif3Jp, kFmtMif4Jp, kFmtMif5Jp, kFmtMif6Jp};
  bool jp = false;
  int16_t c = FIGetByte(reader);
  for (;;) {
    if (c < 0 || c == '\r' || c == '\n' || c == '#' || c == '>') return kFmtMif;
    if (c >= '3' && c <= '6') return (jp ? kJp : kPlain)[c - '3'];
    if (c == 'J' || c == 'j') {
      c = FIGetByte(reader);
      if (c == 'p' || c == 'P') {
        jp = true;
        c = FIGetByte(reader);
      }
      continue;  // the byte after J goes through the same rules
    }
    c = FIGetByte(reader);
  }
}

FormatId FICheckVCard(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  if (!SpellsUpper(reader, "BEGIN")) return 0;
  if (SkipBlanks(reader) != ':') return 0;
  if (Upper(SkipBlanks(reader)) != 'V') return 0;
  return SpellsUpper(reader, "CARD") ? kFmtVCard : 0;
}

FormatId FICheckPdfHeader(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  static const char kRest[] = "PDF-";
  for (int32_t counted = 0; counted < 1024;) {
    // Bytes before the next "%" only count; pass over them in the window.
    uint32_t n = 0;
    const uint8_t* span = FIReaderSpan(reader, &n);
    if (n > static_cast<uint32_t>(1024 - counted)) n = static_cast<uint32_t>(1024 - counted);
    const void* mark = n > 0 ? std::memchr(span, '%', n) : nullptr;
    const uint32_t plain = mark ? static_cast<uint32_t>(static_cast<const uint8_t*>(mark) - span) : n;
    FIReaderConsume(reader, plain);
    counted += static_cast<int32_t>(plain);
    if (counted >= 1024) break;
    int16_t c = FIGetByte(reader);
    if (c < 0) return 0;
    ++counted;
    if (c != '%') continue;
    uint32_t ahead = 0;
    const uint8_t* next = FIReaderSpan(reader, &ahead);
    if (ahead >= sizeof kRest - 1) {
      // The rest in the window: no gets, and the reader stays just after
      // this "%", where the seek below would put it back.
      if (std::memcmp(next, kRest, sizeof kRest - 1) != 0) continue;
      FIReaderConsume(reader, sizeof kRest - 1);
      return kFmtPdf;
    }
    size_t i = 0;
    while (i < sizeof kRest - 1 && FIGetByte(reader) == kRest[i]) ++i;
    if (i == sizeof kRest - 1) return kFmtPdf;
    // Resume just after this "%", so that an overlapping candidate is seen.
    if (FIReaderSeek(reader, counted, FI_SEEK_SET) != 0) return 0;
  }
  return 0;
}
