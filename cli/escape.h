// Escaping of paths for the tool's two outputs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// For plain output: control bytes, backslashes and bytes that are not valid
// UTF-8 become backslash escapes, so that a path never breaks a line; so do
// the bytes of C1 controls (U+0080..U+009F, which some terminals take as
// escape sequences) and of bidirectional overrides (U+202A..U+202E,
// U+2066..U+2069, which reorder what follows on the line).
std::string EscapePlain(std::string_view bytes);
// The same, appended to out.
void AppendPlain(std::string& out, std::string_view bytes);

// A JSON string literal (with quotes). Bytes that are not valid UTF-8 become
// \udcXX (XX the byte), which no valid UTF-8 text yields: lossless. Controls
// and the characters above are written as \u escapes.
std::string JsonString(std::string_view bytes);
// The same, appended to out.
void AppendJson(std::string& out, std::string_view bytes);

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i);
