// Text formats recognised from raw blocks: X bitmap sources (1571), X pixmaps
// (1572) and IGES files by their Start and Global section lines (1569).
#include <cstddef>
#include <cstring>

#include "checks/checks.h"
#include "checks/raw_block.h"

namespace {

// Tokens are runs of bytes other than white space, at most kTokenMax long: a
// longer run goes on as the next token. A token "is" a word when it begins
// with it; the words never hold white space or NUL.
constexpr uint16_t kTokenMax = 48;

bool IsWhite(uint8_t c) { return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0D; }

// End of the token that starts at p (p itself when p >= n).
uint16_t TokenEnd(const uint8_t* block, uint16_t n, uint16_t p) {
  const uint16_t last = n - p < kTokenMax ? n : static_cast<uint16_t>(p + kTokenMax);
  while (p < last && !IsWhite(block[p])) ++p;
  return p;
}

uint16_t SkipWhite(const uint8_t* block, uint16_t n, uint16_t p) {
  while (p < n && IsWhite(block[p])) ++p;
  return p;
}

// True when the token at p begins with word: the word's bytes are all below
// n, and being neither white nor NUL they all belong to the token.
template <size_t N>
bool Begins(const uint8_t* block, uint16_t n, uint16_t p, const char (&word)[N]) {
  return p <= n && size_t{n} - p >= N - 1 && std::memcmp(block + p, word, N - 1) == 0;
}

constexpr uint16_t kIgesLineLength = 80;
constexpr uint16_t kIgesSectionAt = 72;
constexpr uint16_t kIgesSequenceAt = 73;

}  // namespace

FormatId FICheckXBitmap(FIReader* reader) {
  uint16_t n = 0;
  const uint8_t* b = nullptr;
  if (FIReadScratchBlock(reader, 4096, false, &n, &b) != 0) return 0;
  if (n < 42) return 0;

  uint16_t p = 0;
  if (b[0] == '/') {
    // A leading comment: go on at the first '#' after its closing slash.
    const void* slash = std::memchr(b + 1, '/', n - 1u);
    if (slash == nullptr) return 0;
    const uint8_t* from = static_cast<const uint8_t*>(slash);
    const void* hash = std::memchr(from, '#', static_cast<size_t>(b + n - from));
    if (hash == nullptr) return 0;
    p = static_cast<uint16_t>(static_cast<const uint8_t*>(hash) - b);
  }

  // Fourteen tokens, each followed by at least one byte: width and height
  // definitions, optionally the hot spot's two, then the bits array. Tokens
  // 0, 3, 6, 9 and 12 are tested by their first six bytes. Every way of
  // failing answers 0, so the walk stops at the first token that rules the
  // file out; most files fail at the first.
  bool hot_spot = false;
  for (int i = 0; i < 14; ++i) {
    if (p >= n) return 0;
    switch (i) {
      case 0:
      case 3:
        if (!Begins(b, n, p, "#defin")) return 0;
        break;
      case 6:
        hot_spot = !Begins(b, n, p, "static");
        if (hot_spot && !Begins(b, n, p, "#defin")) return 0;
        break;
      case 9:
        if (hot_spot && !Begins(b, n, p, "#defin")) return 0;
        break;
      case 12:
        if (hot_spot && !Begins(b, n, p, "static")) return 0;
        break;
      default:
        break;
    }
    p = TokenEnd(b, n, p);
    if (p >= n) return 0;
    p = SkipWhite(b, n, p);
  }
  return kFmtXbm;
}

FormatId FICheckXPixmap(FIReader* reader) {
  uint16_t n = 0;
  const uint8_t* b = nullptr;
  if (FIReadScratchBlock(reader, 4096, false, &n, &b) != 0) return 0;

  // Three tokens, the first at the very start: "/*", "XPM" and "*/", each
  // tested by its first bytes. The first rules out nearly every file.
  if (!Begins(b, n, 0, "/*")) return 0;
  uint16_t p = SkipWhite(b, n, TokenEnd(b, n, 0));
  if (!Begins(b, n, p, "XPM")) return 0;
  p = SkipWhite(b, n, TokenEnd(b, n, p));
  return Begins(b, n, p, "*/") ? kFmtXpm : 0;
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
  if (tail > used) FIRawSeek(handle, -static_cast<int32_t>(tail - used), FI_SEEK_CUR);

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
  if (FIRawSeek(handle, 0, FI_SEEK_SET) != 0) return 0;
  // Each line is read whole into the block's start, zero-padded when short.
  FIScratchWritten(reader, kIgesLineLength);

  uint32_t sequence = 0;
  if (!FIReadIgesLine(handle, line, &sequence)) return 0;
  // The Start section: 'S' lines numbered 1, 2, 3 ... It may be arbitrarily
  // long, and only its end decides, so it is read line by line to its end;
  // each line costs two small reads and moves on by at least one byte.
  uint32_t expected = 1;
  while (line[kIgesSectionAt] == 'S') {
    if (sequence != expected) break;
    expected = sequence + 1;
    if (!FIReadIgesLine(handle, line, &sequence)) return kFmtIges;
  }
  return line[kIgesSectionAt] == 'G' && sequence == 1 ? kFmtIges : 0;
}
