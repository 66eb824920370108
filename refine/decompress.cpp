// Compressed files: zlib, libbz2, liblzma (xz and LZMA alone), libzstd and
// liblz4 (frames, and the legacy format's blocks one at a time through its
// block decoder) decode the stream, and libarchive's compress filter the .Z
// files, in chunks read from the handle; decoding stops at
// kFIMaxInflatedBytes of output or kFIMaxCompressedBytes of input. The data
// is identified through the one-call function over a memory handle, without
// FIFLAG_UNCOMPRESS so that nothing nests. The answer stays the compressed format with the data's ID as inner,
// except for formats whose usual file is compressed (SVGZ, Gnumeric), which
// answer what they are, with no inner answer.
#include "refine/decompress.h"

#include <archive.h>
#include <bzlib.h>
#include <lz4.h>
#include <lz4frame.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <cstring>
#include <memory>
#include <string>

#include "formats/container_ids.h"
#include "formats/extended_ids.h"
#include "refine/prefix.h"
#include "zovut.h"

namespace {

constexpr size_t kChunk = 64u << 10;
constexpr uint64_t kXzMemoryLimit = 128u << 20;  // xz -9 needs 65 MiB; larger dictionaries are refused
constexpr int kZstdWindowLogMax = 27;           // 128 MiB windows at most

// Compressed bytes, chunk by chunk, from the start of the handle.
struct Input {
  IOHandle* handle;
  FIInflateWork* work;
  uint8_t buffer[kChunk];
  bool ended = false;

  size_t have = 0, pos = 0;  // the chunk Take() reads from

  // The next chunk, or an empty one at the end or past the input bound.
  size_t Next() {
    if (ended || work->bytes_read >= kFIMaxCompressedBytes) return 0;
    const size_t count = FIRead(handle, buffer, kChunk);
    ended = count < kChunk;
    work->bytes_read += count;
    return count;
  }

  // The next n bytes, across chunks, appended to to (which grows only as
  // bytes arrive); false where the input ends first.
  bool Take(std::vector<uint8_t>* to, size_t n) {
    while (n > 0) {
      if (pos == have) {
        have = Next();
        pos = 0;
        if (have == 0) return false;
      }
      const size_t part = have - pos < n ? have - pos : n;
      to->insert(to->end(), buffer + pos, buffer + pos + part);
      pos += part;
      n -= part;
    }
    return true;
  }
};

// Output room left under the bound.
size_t Room(const std::vector<uint8_t>& out) { return kFIMaxInflatedBytes - out.size(); }

// Grows out by n bytes and answers where they go.
uint8_t* Grow(std::vector<uint8_t>* out, size_t n) {
  const size_t at = out->size();
  out->resize(at + n);
  return out->data() + at;
}

bool InflateGzip(Input& in, std::vector<uint8_t>* out) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return false;
  bool ok = true;
  while (Room(*out) > 0) {
    if (z.avail_in == 0) {
      z.avail_in = static_cast<uInt>(in.Next());
      z.next_in = in.buffer;
      if (z.avail_in == 0) break;  // input ended before the stream did
    }
    const size_t room = Room(*out) < kChunk ? Room(*out) : kChunk;
    z.next_out = Grow(out, room);
    z.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&z, Z_NO_FLUSH);
    out->resize(out->size() - z.avail_out);
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      ok = false;
      break;
    }
  }
  inflateEnd(&z);
  return ok;
}

bool InflateBzip2(Input& in, std::vector<uint8_t>* out) {
  bz_stream b{};
  if (BZ2_bzDecompressInit(&b, 0, 0) != BZ_OK) return false;
  bool ok = true;
  while (Room(*out) > 0) {
    if (b.avail_in == 0) {
      b.avail_in = static_cast<unsigned>(in.Next());
      b.next_in = reinterpret_cast<char*>(in.buffer);
      if (b.avail_in == 0) break;
    }
    const size_t room = Room(*out) < kChunk ? Room(*out) : kChunk;
    b.next_out = reinterpret_cast<char*>(Grow(out, room));
    b.avail_out = static_cast<unsigned>(room);
    const int rc = BZ2_bzDecompress(&b);
    out->resize(out->size() - b.avail_out);
    if (rc == BZ_STREAM_END) break;
    if (rc != BZ_OK) {
      ok = false;
      break;
    }
  }
  BZ2_bzDecompressEnd(&b);
  return ok;
}

bool InflateLzma(Input& in, std::vector<uint8_t>* out, bool alone) {
  lzma_stream x = LZMA_STREAM_INIT;
  const lzma_ret init = alone ? lzma_alone_decoder(&x, kXzMemoryLimit)
                              : lzma_stream_decoder(&x, kXzMemoryLimit, LZMA_CONCATENATED);
  if (init != LZMA_OK) return false;
  bool ok = true;
  lzma_action action = LZMA_RUN;
  while (Room(*out) > 0) {
    if (x.avail_in == 0 && action == LZMA_RUN) {
      x.avail_in = in.Next();
      x.next_in = in.buffer;
      if (x.avail_in == 0) action = LZMA_FINISH;
    }
    const size_t room = Room(*out) < kChunk ? Room(*out) : kChunk;
    x.next_out = Grow(out, room);
    x.avail_out = room;
    const lzma_ret rc = lzma_code(&x, action);
    out->resize(out->size() - x.avail_out);
    if (rc == LZMA_STREAM_END) break;
    if (rc == LZMA_BUF_ERROR && action == LZMA_FINISH) break;  // cut short
    if (rc != LZMA_OK) {
      ok = false;
      break;
    }
  }
  lzma_end(&x);
  return ok;
}

bool InflateZstd(Input& in, std::vector<uint8_t>* out) {
  ZSTD_DStream* d = ZSTD_createDStream();
  if (d == nullptr) return false;
  ZSTD_DCtx_setParameter(d, ZSTD_d_windowLogMax, kZstdWindowLogMax);
  ZSTD_inBuffer src{in.buffer, 0, 0};
  bool ok = true;
  while (Room(*out) > 0) {
    if (src.pos == src.size) {
      src.size = in.Next();
      src.pos = 0;
      if (src.size == 0) break;
    }
    const size_t room = Room(*out) < kChunk ? Room(*out) : kChunk;
    const size_t at = out->size();
    ZSTD_outBuffer dst{Grow(out, room), room, 0};
    const size_t rc = ZSTD_decompressStream(d, &dst, &src);
    out->resize(at + dst.pos);
    if (ZSTD_isError(rc)) {
      ok = false;
      break;
    }
    if (rc == 0 && src.pos == src.size && in.ended) break;
  }
  ZSTD_freeDStream(d);
  return ok;
}

bool InflateLz4(Input& in, std::vector<uint8_t>* out) {
  LZ4F_dctx* d = nullptr;
  if (LZ4F_isError(LZ4F_createDecompressionContext(&d, LZ4F_VERSION))) return false;
  size_t have = 0, pos = 0;
  bool ok = true;
  while (Room(*out) > 0) {
    if (pos == have) {
      have = in.Next();
      pos = 0;
      if (have == 0) break;
    }
    const size_t room = Room(*out) < kChunk ? Room(*out) : kChunk;
    const size_t at = out->size();
    size_t produced = room, consumed = have - pos;
    const size_t rc = LZ4F_decompress(d, Grow(out, room), &produced, in.buffer + pos, &consumed, nullptr);
    out->resize(at + produced);
    pos += consumed;
    if (LZ4F_isError(rc)) {
      ok = false;
      break;
    }
    if (rc == 0) break;  // the frame ended
  }
  LZ4F_freeDecompressionContext(d);
  return ok;
}

// The legacy LZ4 format: its magic, then blocks, each a 32-bit little-endian
// compressed size and an independent LZ4 block of at most 8 MiB of data. The
// stream ends with the input or at a size that is another frame's magic.
constexpr uint32_t kLz4LegacyMagic = 0x184C2102;
constexpr uint32_t kLz4FrameMagic = 0x184D2204;
constexpr uint32_t kLz4SkippableMagic = 0x184D2A50;  // 16 of them: the low four bits vary
constexpr uint32_t kLz4SkippableMask = 0xFFFFFFF0;
constexpr size_t kLz4LegacyBlockMax = 8u << 20;

// A 32-bit little-endian word from the input; false at its end.
bool TakeLe32(Input& in, uint32_t* value) {
  std::vector<uint8_t> b;
  if (!in.Take(&b, 4)) return false;
  *value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
  return true;
}

bool InflateLz4Legacy(Input& in, std::vector<uint8_t>* out) {
  uint32_t size = 0;
  if (!TakeLe32(in, &size) || size != kLz4LegacyMagic) return false;
  const uint32_t largest = static_cast<uint32_t>(LZ4_compressBound(static_cast<int>(kLz4LegacyBlockMax)));
  std::vector<uint8_t> block;
  while (Room(*out) > 0) {
    if (!TakeLe32(in, &size)) break;  // the stream ended
    if (size == kLz4LegacyMagic || size == kLz4FrameMagic || (size & kLz4SkippableMask) == kLz4SkippableMagic) break;
    if (size == 0 || size > largest) return false;
    // A block must be whole before the decoder sees it; one cut short (by the
    // file's end or the input bound) ends the stream where it was cut.
    block.clear();
    if (!in.Take(&block, size)) break;
    // The block is whole, so decoding may stop at the room left.
    const int room = static_cast<int>(Room(*out));
    const size_t at = out->size();
    const int n = LZ4_decompress_safe_partial(reinterpret_cast<const char*>(block.data()),
                                              reinterpret_cast<char*>(Grow(out, static_cast<size_t>(room))),
                                              static_cast<int>(size), room, room);
    out->resize(at + (n > 0 ? static_cast<size_t>(n) : 0));
    if (n < 0) return false;
  }
  return true;
}

la_ssize_t ArchiveRead(struct archive*, void* user, const void** buffer) {
  Input* in = static_cast<Input*>(user);
  *buffer = in->buffer;
  return static_cast<la_ssize_t>(in->Next());
}

bool InflateCompress(Input& in, std::vector<uint8_t>* out) {
  struct archive* a = archive_read_new();
  if (a == nullptr) return false;
  archive_read_support_filter_compress(a);
  archive_read_support_format_raw(a);
  bool ok = archive_read_open(a, &in, nullptr, ArchiveRead, nullptr) == ARCHIVE_OK;
  struct archive_entry* entry = nullptr;
  if (ok) ok = archive_read_next_header(a, &entry) == ARCHIVE_OK;
  while (ok && Room(*out) > 0) {
    const size_t room = Room(*out) < kChunk ? Room(*out) : kChunk;
    const size_t at = out->size();
    const la_ssize_t n = archive_read_data(a, Grow(out, room), room);
    out->resize(at + (n > 0 ? static_cast<size_t>(n) : 0));
    if (n < 0) ok = false;
    if (n <= 0) break;
  }
  archive_read_free(a);
  return ok;
}

// The data's own name: the file's, without the compression's extension.
void InnerName(IOHandle* handle, char name[256]) {
  name[0] = 0;
  uint32_t kind = 0;
  if (handle->getinfo(handle, IOINFO_NAMEKIND, &kind) == 0 && kind == IONAME_WIDE) return;
  uint8_t raw[256] = {};
  if (handle->getinfo(handle, IOINFO_NAME, raw) != 0) return;
  raw[255] = 0;
  std::string n(reinterpret_cast<const char*>(raw));
  static constexpr struct {
    const char* tail;
    const char* replacement;
  } kTails[] = {{".tgz", ".tar"}, {".taz", ".tar"}, {".tbz2", ".tar"}, {".txz", ".tar"}, {".svgz", ".svg"},
                {".gz", ""},      {".Z", ""},       {".bz2", ""},       {".xz", ""},       {".lzma", ""},
                {".zst", ""},     {".lz4", ""}};
  for (const auto& t : kTails) {
    const size_t len = std::strlen(t.tail);
    if (n.size() > len && n.compare(n.size() - len, len, t.tail) == 0) {
      n = n.substr(0, n.size() - len) + t.replacement;
      break;
    }
  }
  std::strncpy(name, n.c_str(), 255);
  name[255] = 0;
}

struct Compressed {
  FormatId id;
  FICodec codec;
};

constexpr Compressed kCompressed[] = {
    {fiid::kGzip, FICodec::kGzip},       {fiid::kCompress, FICodec::kCompress}, {FIID_BZIP2, FICodec::kBzip2},
    {FIID_XZ, FICodec::kXz},             {FIID_LZMA_ALONE, FICodec::kLzmaAlone}, {FIID_ZSTD, FICodec::kZstd},
    {FIID_LZ4_FRAME, FICodec::kLz4},     {FIID_LZ4_LEGACY, FICodec::kLz4Legacy},
};

bool CodecOf(FormatId first, FICodec* codec) {
  for (const Compressed& c : kCompressed) {
    if (c.id != first) continue;
    *codec = c.codec;
    return true;
  }
  return false;
}

}  // namespace

bool FIInflate(IOHandle* handle, FICodec codec, std::vector<uint8_t>* out, FIInflateWork* work) {
  out->clear();
  out->reserve(kChunk);
  if (handle->seek(handle, 0, 0) != 0) return false;
  auto in = std::make_unique<Input>(Input{handle, work, {}, false});
  bool ok = false;
  switch (codec) {
    case FICodec::kGzip:
      ok = InflateGzip(*in, out);
      break;
    case FICodec::kBzip2:
      ok = InflateBzip2(*in, out);
      break;
    case FICodec::kXz:
    case FICodec::kLzmaAlone:
      ok = InflateLzma(*in, out, codec == FICodec::kLzmaAlone);
      break;
    case FICodec::kZstd:
      ok = InflateZstd(*in, out);
      break;
    case FICodec::kLz4:
      ok = InflateLz4(*in, out);
      break;
    case FICodec::kLz4Legacy:
      ok = InflateLz4Legacy(*in, out);
      break;
    case FICodec::kCompress:
      ok = InflateCompress(*in, out);
      break;
  }
  work->bytes_inflated = out->size();
  work->damaged = !ok;
  handle->seek(handle, 0, 0);
  return ok;
}

FIRefined FIRefineDecompress(const FIRefineInput& input) {
  FICodec codec;
  if (!(input.flags & FIFLAG_UNCOMPRESS) || !CodecOf(input.first, &codec)) return {};
  std::vector<uint8_t> data;
  FIInflateWork work;
  if (!FIInflate(input.handle, codec, &data, &work) || data.empty()) return {};
  char name[256];
  InnerName(input.handle, name);
  IOMemorySpec spec{data.data(), static_cast<uint32_t>(data.size()), name[0] != 0 ? name : nullptr};
  IOHandle* inner = nullptr;
  if (IOOpen(&inner, IOSPEC_MEMORY, &spec, 1) != 0 || inner == nullptr) return {};
  zovfi_result result{};
  zovfi_identify_handle(inner, input.flags & ~FIFLAG_UNCOMPRESS, &result);
  inner->close(inner);
  if (result.id == 0 || result.id == FIID_UNKNOWN) return {};
  // A format of its own names the whole file; there is no inner answer to add.
  if (codec == FICodec::kGzip && result.id == fiid::kSvg) return {fiid::kSvgz, 0, "refine:uncompress"};
  if (result.id == fiid::kGnumeric) return {fiid::kGnumeric, 0, "refine:uncompress"};
  return {input.first, result.id, "refine:uncompress"};
}
