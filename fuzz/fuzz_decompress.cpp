// The decompressing refiner: the first byte picks the codec, the rest is the
// stream; the output stays within its bound. Gzip input is also identified
// through the refiner, which identifies what it decompressed.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "formats/container_ids.h"
#include "fuzz/memory_input.h"
#include "refine/decompress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  constexpr FICodec kCodecs[] = {FICodec::kGzip, FICodec::kBzip2, FICodec::kXz,       FICodec::kZstd,
                                 FICodec::kLz4,  FICodec::kCompress, FICodec::kLzmaAlone,
                                 FICodec::kLz4Legacy};
  const FICodec codec = kCodecs[data[0] % std::size(kCodecs)];
  MemoryInput in(data + 1, size - 1, "input.gz");
  if (in.handle == nullptr) return 0;
  std::vector<uint8_t> out;
  FIInflateWork work;
  FIInflate(in.handle, codec, &out, &work);
  if (out.size() > kFIMaxInflatedBytes || work.bytes_read > kFIMaxCompressedBytes + 65536) __builtin_trap();
  if (codec == FICodec::kGzip || codec == FICodec::kCompress) {
    const FormatId first = codec == FICodec::kGzip ? fiid::kGzip : fiid::kCompress;
    const FIRefineInput input{in.handle, first, FIFLAG_EXTTEXT | FIFLAG_EXTENDED | FIFLAG_UNCOMPRESS, false, nullptr};
    FIRefineDecompress(input);
  }
  return 0;
}
