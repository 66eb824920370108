// Escaping of paths for the tool's two outputs.
#pragma once

#include <string>
#include <string_view>

// For plain output: control bytes, backslashes and bytes that are not valid
// UTF-8 become backslash escapes, so that a path never breaks a line.
std::string EscapePlain(std::string_view bytes);

// A JSON string literal (with quotes). Bytes that are not valid UTF-8 become
// \udcXX (XX the byte), which no valid UTF-8 text yields: lossless.
std::string JsonString(std::string_view bytes);
