#include "ut/explode.h"

#include <cstring>

namespace {

// A prefix code given by its code lengths, canonical order: shorter codes
// first, equal lengths by symbol. The stream stores every code bit inverted.
constexpr int kMaxBits = 13;

struct Code {
  uint16_t count[kMaxBits + 1];  // codes of each length
  uint16_t symbol[256];          // symbols in code order
};

// Code lengths written as runs: each byte holds a length in its low four bits
// and the run's size minus one in its high four bits.
constexpr uint8_t kLiteralRuns[] = {
    11, 124, 8,   7,   28,  7,   188, 13,  76,  4,  10, 8,  12, 10, 12, 10, 8,  23, 8,  9,
    7,  6,   7,   8,   7,   6,   55,  8,   23,  24, 12, 11, 7,  9,  11, 12, 6,  7,  22, 5,
    7,  24,  6,   11,  9,   6,   7,   22,  7,   11, 38, 7,  9,  8,  25, 11, 8,  11, 9,  12,
    8,  12,  5,   38,  5,   38,  5,   11,  7,   5,  6,  21, 6,  10, 53, 8,  7,  24, 10, 27,
    44, 253, 253, 253, 252, 252, 252, 13,  12,  45, 12, 45, 12, 61, 12, 45, 44, 173};
constexpr uint8_t kLengthRuns[] = {2, 35, 36, 53, 38, 23};
constexpr uint8_t kDistanceRuns[] = {2, 20, 53, 230, 247, 151, 248};

// Copy lengths: base and extra bits per length symbol. Base 264 with 8 extra
// bits reaches 519, the end code.
constexpr uint16_t kLengthBase[16] = {3, 2, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264};
constexpr uint8_t kLengthExtra[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr uint32_t kEndLength = 519;

void Build(Code* code, const uint8_t* runs, size_t run_count, int symbols) {
  uint8_t length[256] = {};
  int n = 0;
  for (size_t i = 0; i < run_count; ++i)
    for (int k = 0; k <= runs[i] >> 4 && n < symbols; ++k) length[n++] = runs[i] & 15;
  std::memset(code->count, 0, sizeof code->count);
  for (int s = 0; s < symbols; ++s) code->count[length[s]]++;
  uint16_t offset[kMaxBits + 2] = {};
  for (int len = 1; len <= kMaxBits; ++len) offset[len + 1] = offset[len] + code->count[len];
  for (int s = 0; s < symbols; ++s)
    if (length[s] != 0) code->symbol[offset[length[s]]++] = static_cast<uint16_t>(s);
}

struct Codes {
  Code literal, length, distance;
  Codes() {
    Build(&literal, kLiteralRuns, sizeof kLiteralRuns, 256);
    Build(&length, kLengthRuns, sizeof kLengthRuns, 16);
    Build(&distance, kDistanceRuns, sizeof kDistanceRuns, 64);
  }
};

const Codes& TheCodes() {
  static const Codes codes;
  return codes;
}

// Makes at least need bits available; false when the source ends or fails.
bool Need(UTExplode* s, uint32_t need) {
  while (s->bit_count < need) {
    if (s->in_next == s->in_have) {
      int32_t got = s->source(s->user, s->input, UT_EXPLODE_INPUT);
      if (got <= 0 || static_cast<uint32_t>(got) > UT_EXPLODE_INPUT) return false;
      s->in_have = static_cast<uint32_t>(got);
      s->in_next = 0;
    }
    s->bit_buffer |= static_cast<uint32_t>(s->input[s->in_next++]) << s->bit_count;
    s->bit_count += 8;
  }
  return true;
}

// Takes count bits (at most 16) into *value.
bool Bits(UTExplode* s, uint32_t count, uint32_t* value) {
  if (!Need(s, count)) return false;
  *value = s->bit_buffer & ((1u << count) - 1);
  s->bit_buffer >>= count;
  s->bit_count -= count;
  return true;
}

// Decodes one symbol; false on a source that ends, or bits that form no code.
bool Decode(UTExplode* s, const Code& code, uint32_t* symbol) {
  int32_t value = 0, first = 0, index = 0;
  for (int len = 1; len <= kMaxBits; ++len) {
    uint32_t bit;
    if (!Bits(s, 1, &bit)) return false;
    value |= static_cast<int32_t>(bit ^ 1u);
    int32_t count = code.count[len];
    if (value - first < count) {
      *symbol = code.symbol[index + value - first];
      return true;
    }
    index += count;
    first = (first + count) << 1;
    value <<= 1;
  }
  return false;
}

void Emit(UTExplode* s, uint8_t byte, uint8_t* out, uint32_t* n) {
  s->window[s->produced % UT_EXPLODE_WINDOW] = byte;
  s->produced++;
  if (out != nullptr) out[*n] = byte;
  ++*n;
}

bool ReadHeader(UTExplode* s) {
  uint32_t mode, dict;
  if (!Bits(s, 8, &mode) || !Bits(s, 8, &dict)) return false;
  if (mode > 1 || dict < 4 || dict > 6) return false;
  s->coded_literals = mode == 1;
  s->dict_bits = dict;
  s->header_read = true;
  return true;
}

// Decodes the next token: a literal goes out at once, a copy is left in
// copy_left / copy_distance. False when the data cannot be decoded.
bool NextToken(UTExplode* s, uint8_t* out, uint32_t* n) {
  const Codes& codes = TheCodes();
  uint32_t is_copy;
  if (!Bits(s, 1, &is_copy)) return false;
  if (!is_copy) {
    uint32_t literal;
    if (s->coded_literals ? !Decode(s, codes.literal, &literal) : !Bits(s, 8, &literal))
      return false;
    Emit(s, static_cast<uint8_t>(literal), out, n);
    return true;
  }
  uint32_t symbol, extra, high, low;
  if (!Decode(s, codes.length, &symbol) || !Bits(s, kLengthExtra[symbol], &extra)) return false;
  uint32_t length = kLengthBase[symbol] + extra;
  if (length == kEndLength) {
    s->status = UT_EXPLODE_DONE;
    return true;
  }
  uint32_t low_bits = length == 2 ? 2 : s->dict_bits;
  if (!Decode(s, codes.distance, &high) || !Bits(s, low_bits, &low)) return false;
  uint32_t distance = (high << low_bits) + low + 1;
  if (distance > s->produced) return false;
  s->copy_left = length;
  s->copy_distance = distance;
  return true;
}

}  // namespace

void UTExplodeInit(UTExplode* s, UTExplodeSource source, void* user) {
  std::memset(s, 0, sizeof *s);
  s->source = source;
  s->user = user;
  s->status = UT_EXPLODE_RUNNING;
}

int32_t UTExplodeRead(UTExplode* s, uint8_t* out, uint32_t size) {
  if (s->status == UT_EXPLODE_FAILED) return -1;
  if (size > INT32_MAX) size = INT32_MAX;
  if (!s->header_read && s->status == UT_EXPLODE_RUNNING && !ReadHeader(s)) {
    s->status = UT_EXPLODE_FAILED;
    return -1;
  }
  uint32_t n = 0;
  while (n < size) {
    if (s->copy_left > 0) {
      uint8_t byte = s->window[(s->produced - s->copy_distance) % UT_EXPLODE_WINDOW];
      s->copy_left--;
      Emit(s, byte, out, &n);
      continue;
    }
    if (s->status == UT_EXPLODE_DONE) break;
    if (!NextToken(s, out, &n)) {
      s->status = UT_EXPLODE_FAILED;
      return -1;
    }
  }
  return static_cast<int32_t>(n);
}

namespace {

struct Block {
  const uint8_t* data;
  size_t size;
};

int32_t FromBlock(void* user, uint8_t* buffer, uint32_t size) {
  Block* block = static_cast<Block*>(user);
  size_t n = block->size < size ? block->size : size;
  if (n > 0) std::memcpy(buffer, block->data, n);
  block->data += n;
  block->size -= n;
  return static_cast<int32_t>(n);
}

}  // namespace

int32_t UTExplodeBuffer(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_capacity,
                        size_t* out_size) {
  Block block{in, in_size};
  UTExplode s;
  UTExplodeInit(&s, FromBlock, &block);
  size_t total = 0;
  for (;;) {
    size_t room = out_capacity - total;
    uint32_t ask = room < 65536 ? static_cast<uint32_t>(room) : 65536;
    int32_t got = UTExplodeRead(&s, out + total, ask);
    if (got < 0) return -1;
    total += static_cast<size_t>(got);
    if (static_cast<uint32_t>(got) < ask) break;
    if (total == out_capacity) {
      // Full: the data must end here, without another byte.
      uint8_t probe;
      int32_t more = UTExplodeRead(&s, &probe, 1);
      if (more != 0) return -1;
      break;
    }
  }
  *out_size = total;
  return 0;
}
