// A small encoder of "implode" data for tests: a token writer (literals,
// copies, the end code) and a greedy compressor built on it.
#pragma once

#include <cstdint>
#include <vector>

class ImplodeWriter {
 public:
  ImplodeWriter(bool coded_literals, int dict_bits, bool header = true)
      : coded_(coded_literals), dict_bits_(dict_bits) {
    Expand(kLiteralRuns, sizeof kLiteralRuns, literal_len_, 256);
    Expand(kLengthRuns, sizeof kLengthRuns, length_len_, 16);
    Expand(kDistanceRuns, sizeof kDistanceRuns, distance_len_, 64);
    Assign(literal_len_, literal_code_, 256);
    Assign(length_len_, length_code_, 16);
    Assign(distance_len_, distance_code_, 64);
    if (header) {
      Put(coded_ ? 1 : 0, 8);
      Put(static_cast<uint32_t>(dict_bits), 8);
    }
  }

  void Literal(uint8_t byte) {
    Put(0, 1);
    if (coded_)
      PutCode(literal_code_[byte], literal_len_[byte]);
    else
      Put(byte, 8);
  }

  // length 2..518; distance 1..(64 << dict_bits), at most 256 for length 2.
  void Copy(uint32_t length, uint32_t distance) {
    PutLength(length);
    uint32_t low_bits = length == 2 ? 2 : static_cast<uint32_t>(dict_bits_);
    uint32_t d = distance - 1;
    uint32_t high = d >> low_bits;
    PutCode(distance_code_[high], distance_len_[high]);
    Put(d & ((1u << low_bits) - 1), low_bits);
  }

  void End() { PutLength(519); }

  // Raw bits, lowest first.
  void Put(uint32_t value, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      if (bits_ % 8 == 0) out_.push_back(0);
      if ((value >> i) & 1) out_.back() |= static_cast<uint8_t>(1u << (bits_ % 8));
      ++bits_;
    }
  }

  const std::vector<uint8_t>& bytes() const { return out_; }

 private:
  static constexpr uint8_t kLiteralRuns[] = {
      11, 124, 8,   7,   28,  7,   188, 13,  76,  4,  10, 8,  12, 10, 12, 10, 8,  23, 8,  9,
      7,  6,   7,   8,   7,   6,   55,  8,   23,  24, 12, 11, 7,  9,  11, 12, 6,  7,  22, 5,
      7,  24,  6,   11,  9,   6,   7,   22,  7,   11, 38, 7,  9,  8,  25, 11, 8,  11, 9,  12,
      8,  12,  5,   38,  5,   38,  5,   11,  7,   5,  6,  21, 6,  10, 53, 8,  7,  24, 10, 27,
      44, 253, 253, 253, 252, 252, 252, 13,  12,  45, 12, 45, 12, 61, 12, 45, 44, 173};
  static constexpr uint8_t kLengthRuns[] = {2, 35, 36, 53, 38, 23};
  static constexpr uint8_t kDistanceRuns[] = {2, 20, 53, 230, 247, 151, 248};
  static constexpr uint16_t kBase[16] = {3, 2, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264};
  static constexpr uint8_t kExtra[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};

  static void Expand(const uint8_t* runs, size_t n, uint8_t* len, int symbols) {
    int k = 0;
    for (size_t i = 0; i < n; ++i)
      for (int r = 0; r <= runs[i] >> 4 && k < symbols; ++r) len[k++] = runs[i] & 15;
  }
  // Canonical codes: by length, then by symbol.
  static void Assign(const uint8_t* len, uint16_t* code, int symbols) {
    uint32_t next = 0;
    for (int l = 1; l <= 13; ++l) {
      for (int s = 0; s < symbols; ++s)
        if (len[s] == l) code[s] = static_cast<uint16_t>(next++);
      next <<= 1;
    }
  }
  // A code goes out from its highest bit, every bit inverted.
  void PutCode(uint32_t code, uint32_t len) {
    for (uint32_t i = len; i-- > 0;) Put(((code >> i) & 1) ^ 1, 1);
  }
  void PutLength(uint32_t length) {
    Put(1, 1);
    int symbol = 0;
    for (int s = 0; s < 16; ++s)
      if (length >= kBase[s] && length < kBase[s] + (1u << kExtra[s])) symbol = s;
    PutCode(length_code_[symbol], length_len_[symbol]);
    Put(length - kBase[symbol], kExtra[symbol]);
  }

  bool coded_;
  int dict_bits_;
  uint8_t literal_len_[256] = {}, length_len_[16] = {}, distance_len_[64] = {};
  uint16_t literal_code_[256] = {}, length_code_[16] = {}, distance_code_[64] = {};
  std::vector<uint8_t> out_;
  uint64_t bits_ = 0;
};

// Greedy compression: at each position the longest earlier match within the
// dictionary (among the last 64 places with the same two bytes), else a literal.
inline std::vector<uint8_t> Implode(const std::vector<uint8_t>& data, bool coded_literals,
                                    int dict_bits) {
  ImplodeWriter w(coded_literals, dict_bits);
  const size_t window = size_t{64} << dict_bits;
  std::vector<int64_t> head(65536, -1), prev(data.size(), -1);
  auto key = [&](size_t i) { return data[i] | data[i + 1] << 8; };
  auto remember = [&](size_t i) {
    if (i + 1 < data.size()) {
      prev[i] = head[key(i)];
      head[key(i)] = static_cast<int64_t>(i);
    }
  };
  size_t i = 0;
  while (i < data.size()) {
    size_t best = 0, best_distance = 0;
    if (i + 1 < data.size()) {
      int64_t c = head[key(i)];
      for (int tries = 0; c >= 0 && tries < 64; c = prev[c], ++tries) {
        size_t distance = i - static_cast<size_t>(c);
        if (distance > window) break;
        size_t n = 0;
        while (n < 518 && i + n < data.size() && data[c + n] == data[i + n]) ++n;
        if (n == 2 && distance > 256) continue;
        if (n > best) best = n, best_distance = distance;
      }
    }
    if (best >= 2) {
      w.Copy(static_cast<uint32_t>(best), static_cast<uint32_t>(best_distance));
      for (size_t k = 0; k < best; ++k) remember(i + k);
      i += best;
    } else {
      w.Literal(data[i]);
      remember(i);
      ++i;
    }
  }
  w.End();
  return w.bytes();
}
