// Text formats recognised from raw blocks: X bitmap sources (1571), X pixmaps
// (1572) and IGES files by their Start and Global section lines (1569).
#include <cstring>

#include "checks/checks.h"
#include "checks/raw_block.h"

namespace {

constexpr uint16_t kTokenMax = 48;
using Token = char[kTokenMax + 1];

bool IsWhite(uint8_t c) { return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0D; }

// Copies the token at *p (at most kTokenMax bytes, stopping at whitespace or
// at n) into token and ends it with NUL; *p moves past the copied bytes.
void CopyToken(const uint8_t* block, uint16_t n, uint16_t* p, Token& token) {
  uint16_t length = 0;
  while (*p < n && length < kTokenMax && !IsWhite(block[*p]))
    token[length++] = static_cast<char>(block[(*p)++]);
  token[length] = 0;
}

void SkipWhite(const uint8_t* block, uint16_t n, uint16_t* p) {
  while (*p < n && IsWhite(block[*p])) ++*p;
}

bool Is(const Token& token, const char* text) { return std::strcmp(token, text) == 0; }

constexpr uint16_t kIgesLineLength = 80;
constexpr uint16_t kIgesSectionAt = 72;
constexpr uint16_t kIgesSequenceAt = 73;

}  // namespace

FormatId FICheckXBitmap(FIReader* reader) {
  uint16_t n = 0;
  if (FIReadScratchBlock(reader, 4096, &n) != 0) return 0;
  if (n < 42) return 0;
  const uint8_t* b = FIScratchBuffer(reader);

  uint16_t p = 0;
  if (b[0] == '/') {
    // A leading comment: go on at the first '#' after its closing slash.
    p = 1;
    while (p < n && b[p] != '/') ++p;
    while (p < n && b[p] != '#') ++p;
    if (p >= n) return 0;
  }

  constexpr int kTokens = 14;
  Token tokens[kTokens];
  for (int i = 0; i < kTokens; ++i) {
    if (p >= n) return 0;
    CopyToken(b, n, &p, tokens[i]);
    if (p >= n) return 0;  // every token must be followed by a byte
    SkipWhite(b, n, &p);
  }
  for (int i = 0; i < kTokens; i += 3) tokens[i][6] = 0;  // tokens 0, 3, 6, 9, 12

  // Width and height definitions, optionally the hot spot's two, then the
  // bits array.
  if (!Is(tokens[0], "#defin") || !Is(tokens[3], "#defin")) return 0;
  if (Is(tokens[6], "static")) return 1571;
  if (Is(tokens[6], "#defin") && Is(tokens[9], "#defin") && Is(tokens[12], "static")) return 1571;
  return 0;
}

FormatId FICheckXPixmap(FIReader* reader) {
  uint16_t n = 0;
  if (FIReadScratchBlock(reader, 4096, &n) != 0) return 0;
  if (n == 0) return 0;
  const uint8_t* b = FIScratchBuffer(reader);

  Token tokens[3];
  uint16_t p = 0;
  for (Token& token : tokens) {
    CopyToken(b, n, &p, token);
    SkipWhite(b, n, &p);
  }
  tokens[0][2] = 0;
  tokens[1][3] = 0;
  tokens[2][2] = 0;
  return Is(tokens[0], "/*") && Is(tokens[1], "XPM") && Is(tokens[2], "*/") ? 1572 : 0;
}

int FIReadIgesLine(IOHandle* handle, uint8_t* line, uint32_t* sequence) {
  uint16_t got = 0;
  if (FIRawRead(handle, line, kIgesLineLength, &got) != 0 || got == 0) return 0;
  if (got > kIgesLineLength) got = kIgesLineLength;
  std::memset(line + got, 0, kIgesLineLength - got);  // a short last line reads as zero-padded

  uint8_t end[2] = {0, 0};
  uint16_t tail = 0;
  if (FIRawRead(handle, end, 2, &tail) != 0) return 0;
  if (tail > 2) tail = 2;
  if (tail < 2) std::memset(end + tail, 0, 2 - tail);
  // Consume CR LF, LF CR, or a single CR or LF; give back whatever else was
  // read, never more than was delivered. Lines may also follow each other
  // with no line end at all.
  uint16_t used = 0;
  if ((end[0] == 0x0D && end[1] == 0x0A) || (end[0] == 0x0A && end[1] == 0x0D))
    used = 2;
  else if (end[0] == 0x0D || end[0] == 0x0A)
    used = 1;
  if (tail > used) FIRawSeek(handle, -static_cast<int32_t>(tail - used), 1);

  // Columns 74..80: any byte counts as a digit, a space as zero; a NUL ends
  // the number.
  uint32_t value = 0;
  for (uint16_t i = kIgesSequenceAt; i < kIgesLineLength && line[i] != 0; ++i) {
    value *= 10;
    if (line[i] != 0x20) value += uint32_t{line[i]} - 0x30u;
  }
  *sequence = value;
  return 1;
}

FormatId FICheckIges(FIReader* reader) {
  IOHandle* handle = FIReaderHandle(reader);
  uint8_t* line = FIScratchBuffer(reader);
  if (FIRawSeek(handle, 0, 0) != 0) return 0;
  std::memset(line, 0, FI_SCRATCH_SIZE);

  uint32_t sequence = 0;
  if (!FIReadIgesLine(handle, line, &sequence)) return 0;
  // The Start section: 'S' lines numbered 1, 2, 3 ... It may be arbitrarily
  // long, and only its end decides, so it is read line by line to its end;
  // each line costs two small reads and moves on by at least one byte.
  uint32_t expected = 1;
  while (line[kIgesSectionAt] == 'S') {
    if (sequence != expected) break;
    expected = sequence + 1;
    if (!FIReadIgesLine(handle, line, &sequence)) return 1569;
  }
  return line[kIgesSectionAt] == 'G' && sequence == 1 ? 1569 : 0;
}
