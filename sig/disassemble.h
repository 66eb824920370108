// Signature records back to their text notation (see sig/notation.h).
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the notation of the record at record, of at most size bytes, into
// out (capacity bytes, NUL-terminated, cut to fit) and answers the length of
// the whole text, as snprintf does. The text ends with the record's answer and
// its end marker; bytes that form no operation of the notation are written as
// hexadecimal pairs ("FF 02"), and a hand-over to an id whose second byte is
// the next operation's FF as its three bytes ("FF 0C 00").
size_t FIDisassemble(const uint8_t* record, size_t size, char* out, size_t capacity);
