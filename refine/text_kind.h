// Kinds of plain text (scripts, JSON, PEM, calendars, mail, source code, ...)
// and of PostScript files, by markers in their first bytes.
#pragma once

#include <cstdint>
#include <span>

#include "refine/refine.h"

inline constexpr size_t kFITextPrefixBytes = 4u << 10;
inline constexpr size_t kFIPostScriptPrefixBytes = 4u << 10;

// The kind of the text in bytes (whole: the file ends there), or 0.
FormatId FITextKindOf(std::span<const uint8_t> bytes, bool whole);

// Plain text: its kind; or, where its first 4096 bytes hold NULs and are not
// UTF-16 or UTF-32 text, FIID_UNKNOWN.
FIRefined FIRefineTextKind(const FIRefineInput& input);
// Not identified: plain text where the bytes are UTF-16, UTF-32 or UTF-8
// text (a byte-order mark, or multi-byte sequences and no control bytes).
FIRefined FIRefineUnicodeText(const FIRefineInput& input);
FIRefined FIRefinePostScript(const FIRefineInput& input);
