// Helpers shared by the checks that scan a raw block from the start of the
// file in the reader's scratch buffer.
#pragma once

#include <cstdint>

#include "reader/raw_block.h"
#include "reader/reader.h"

// Searches a bit string, most significant bit of each byte first, for the
// first position where the 32 bits that start there, ANDed with mask, equal
// pattern; bits at or past the end of the count bytes read as zero. *position
// and *bit (0..7) give the starting bit and receive, on success, the bit
// advance bits past the start of the match. Answers non-zero when found.
int FIFindBitPattern(const uint8_t** position, uint8_t* bit, uint16_t count, uint32_t mask,
                     uint32_t pattern, uint32_t advance);

// Parses length bytes of octal digits, skipping NUL and space wherever they
// stand. Answers 0 when the field is octal, 1 at the first other byte; *value
// receives the digits accumulated so far in either case (wrapping at 32 bits).
int FIParseOctalField(const uint8_t* text, uint16_t length, uint32_t* value);

// Reads the next 80-byte line at the handle's position into line (80 bytes;
// bytes not delivered read as zero), consumes a CR LF, LF CR, CR or LF that
// follows, and stores the number in columns 74..80 in *sequence. Answers 1
// when the line was read, 0 when not.
int FIReadIgesLine(IOHandle* handle, uint8_t* line, uint32_t* sequence);
