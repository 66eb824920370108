// Text encodings judged from a file's first bytes.
#pragma once

#include <cstdint>
#include <span>

// How many leading bytes the encoding is judged from.
inline constexpr size_t kFIEncodingBytes = 4096;

// "us-ascii", "utf-8", "utf-16le", "utf-16be", "utf-32le", "utf-32be",
// "iso-8859-1" or "unknown-8bit"; null when the bytes hold NULs that are not
// those of UTF-16 or UTF-32 text. whole: the bytes are the entire file, so a
// multi-byte sequence cut at their end is an error rather than the prefix's cut.
const char* FIEncodingOf(std::span<const uint8_t> bytes, bool whole);

// True when the bytes are UTF-16 or UTF-32 text: a byte-order mark, or NULs
// where such text has them.
bool FIIsWideText(std::span<const uint8_t> bytes);

// True when the bytes hold no control byte but tab, LF, FF and CR, no DEL,
// and some byte of 0x80 or more.
bool FIIsTextWithHighBytes(std::span<const uint8_t> bytes);

// What FIEncodingOf answers for bytes that are all plain text (tab, LF, CR,
// 0x20..0x7E), which hold no byte-order mark, NUL or high byte.
const char* FIPlainTextEncoding();
