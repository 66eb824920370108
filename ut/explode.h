// Decoder for PKWARE Data Compression Library "implode" data (explode).
//
// The data begin with two bytes: the literal mode (0: literals are stored as
// plain bytes, 1: literals are coded) and the dictionary size as a bit count
// (4, 5 or 6: 1024, 2048 or 4096 bytes). A bit stream follows, read from the
// low bit of each byte up: a 0 bit starts a literal, a 1 bit a copy of 2 to
// 518 earlier bytes; the length 519 ends the data.
#pragma once

#include <cstddef>
#include <cstdint>

// Supplies compressed bytes: stores up to size bytes, answers the count (0 at
// the end of the data) or -1 when the bytes cannot be had.
using UTExplodeSource = int32_t (*)(void* user, uint8_t* buffer, uint32_t size);

constexpr uint32_t UT_EXPLODE_WINDOW = 4096;  // the largest dictionary
constexpr uint32_t UT_EXPLODE_INPUT = 4096;   // compressed bytes buffered

enum UTExplodeStatus : int8_t { UT_EXPLODE_RUNNING = 0, UT_EXPLODE_DONE = 1, UT_EXPLODE_FAILED = -1 };

struct UTExplode {
  UTExplodeSource source;
  void* user;
  uint8_t input[UT_EXPLODE_INPUT];
  uint32_t in_have;    // bytes in input
  uint32_t in_next;    // next unused byte of input
  uint32_t bit_buffer; // bits not yet used, lowest first
  uint32_t bit_count;
  bool header_read;
  bool coded_literals;
  uint32_t dict_bits;
  uint8_t window[UT_EXPLODE_WINDOW];  // the last bytes produced
  uint64_t produced;                  // bytes produced since the start
  uint32_t copy_left;                 // bytes of the current copy still to produce
  uint32_t copy_distance;
  UTExplodeStatus status;
};

// Prepares s to decode the data that source delivers from its start.
void UTExplodeInit(UTExplode* s, UTExplodeSource source, void* user);

// Decodes the next size bytes into out (null: decodes and drops them). Answers
// the count produced, less than size only when the data have ended, or -1 when
// the data cannot be decoded (a bad header, a copy from before the start, a
// source that fails or ends before the end code); a failed decoder stays failed.
int32_t UTExplodeRead(UTExplode* s, uint8_t* out, uint32_t size);

// Decodes a whole block. Answers 0 with *out_size set when the data ended
// within out_capacity bytes, -1 when they cannot be decoded or do not fit.
int32_t UTExplodeBuffer(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_capacity,
                        size_t* out_size);
