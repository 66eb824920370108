// Reads at absolute offsets for the extended checks: taken from the window
// where it holds them, they deliver the bytes and leave the reader exactly
// where a seek there and as many gets leave it.
#include <gtest/gtest.h>

#include <vector>

#include "checks/extended_checks.h"
#include "fake_handle.h"
#include "reader/reader.h"

namespace {

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 13 + i / 256);
  return v;
}

// The same reads made the long way: a seek, then one get per byte.
bool SeekAndGets(FIReader* r, uint32_t offset, uint8_t* out, uint32_t count) {
  if (FIReaderSeek(r, static_cast<int32_t>(offset), FI_SEEK_SET) != 0) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const int16_t c = FIGetByte(r);
    if (c < 0) return false;
    out[i] = static_cast<uint8_t>(c);
  }
  return true;
}

}  // namespace

// A sequence of reads within the window, up to its last byte, across its end
// (by one byte, too) and past the data's end: each gives the same bytes and
// leaves the same position and next byte as the long way, over a 5000-byte
// file whose window holds 2048 bytes at a time.
TEST(BytesAt, AsASeekAndGets) {
  const std::vector<uint8_t> data = Pattern(5000);
  FakeHandle fast_file(data), slow_file(data);
  FIReader* fast = FIReaderCreate(fast_file.handle());
  FIReader* slow = FIReaderCreate(slow_file.handle());
  const struct {
    uint32_t offset, count;
  } reads[] = {{0, 8}, {16, 2}, {2040, 8}, {2044, 4}, {2046, 4}, {100, 4}, {2145, 4}, {2048, 8},
               {4095, 2}, {4992, 8}, {4996, 8}, {4999, 1}, {5000, 1}, {3, 0}, {60, 4}};
  for (const auto& read : reads) {
    uint8_t a[8] = {}, b[8] = {};
    const bool got = FIBytesAt(fast, read.offset, a, read.count);
    EXPECT_EQ(got, SeekAndGets(slow, read.offset, b, read.count)) << read.offset << "+" << read.count;
    if (got) {
      for (uint32_t i = 0; i < read.count; ++i) EXPECT_EQ(a[i], data[read.offset + i]) << read.offset + i;
    }
    EXPECT_EQ(FIReaderTell(fast), FIReaderTell(slow)) << read.offset << "+" << read.count;
    EXPECT_EQ(FIGetByte(fast), FIGetByte(slow)) << "after " << read.offset << "+" << read.count;
  }
  FIReaderDestroy(fast);
  FIReaderDestroy(slow);
}
