// Deflated bytes for the tests' hand-made streams and archives: raw deflate
// (a ZIP member's data) or a gzip file, by zlib.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

inline constexpr int kRawDeflate = -15;     // window bits: no header or trailer
inline constexpr int kGzipDeflate = 15 + 16;  // window bits: a gzip wrapper

inline std::vector<uint8_t> Deflated(const void* data, size_t size, int window_bits) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, window_bits, 9, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> out(deflateBound(&z, size) + 32);
  z.next_in = static_cast<Bytef*>(const_cast<void*>(data));
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}
