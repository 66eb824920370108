// What the check tests share: byte fixtures, one check run over in-memory
// bytes, and the whole table walk over them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "api/identify.h"
#include "checks/checks.h"
#include "fake_handle.h"
#include "zovut.h"

// ---- Fixtures ----------------------------------------------------------------

using Bytes = std::vector<uint8_t>;

inline Bytes B(std::initializer_list<uint8_t> bytes) { return Bytes(bytes); }
inline Bytes T(const std::string& text) { return Bytes(text.begin(), text.end()); }
inline Bytes Fill(size_t n, uint8_t b) { return Bytes(n, b); }

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Bytes given by value, as text.
inline std::string Chars(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Words as text, in either byte order.
inline std::string Be16(uint16_t v) { return Chars({v >> 8, v & 0xFF}); }
inline std::string Le16(uint16_t v) { return Chars({v & 0xFF, v >> 8}); }
inline std::string Be32(uint32_t v) {
  return Chars({static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xFF),
                static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)});
}
inline std::string Le32(uint32_t v) {
  return Chars({static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF), static_cast<int>(v >> 24)});
}

// n copies of s, one after another.
inline std::string Times(size_t n, const std::string& s) {
  std::string all;
  for (size_t i = 0; i < n; ++i) all += s;
  return all;
}
inline Bytes Times(size_t n, const Bytes& b) {
  Bytes all;
  for (size_t i = 0; i < n; ++i) all.insert(all.end(), b.begin(), b.end());
  return all;
}

// size bytes of fill, with each piece laid over it at its offset.
inline std::string Lay(size_t size, char fill,
                       std::initializer_list<std::pair<size_t, std::string>> pieces) {
  std::string s(size, fill);
  for (const auto& [at, piece] : pieces) {
    if (s.size() < at + piece.size()) s.resize(at + piece.size(), fill);
    s.replace(at, piece.size(), piece);
  }
  return s;
}

// A file image: zeros of a given size (or a text), with bytes and
// little-endian values put at offsets; it grows to take what is put past its end.
struct Image {
  Bytes bytes;
  explicit Image(size_t size = 0) : bytes(size, 0) {}
  explicit Image(const std::string& text) : bytes(text.begin(), text.end()) {}

  Image& At(size_t offset, std::initializer_list<uint8_t> b) {
    return Put(offset, b.begin(), b.end());
  }
  Image& Text(size_t offset, const std::string& text) {
    return Put(offset, text.begin(), text.end());
  }
  Image& U16(size_t offset, uint16_t v) {
    return At(offset, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
  }
  Image& U32(size_t offset, uint32_t v) {
    return At(offset, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                       static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)});
  }
  Image& Size(size_t size) {
    bytes.resize(size);
    return *this;
  }

 private:
  template <typename It>
  Image& Put(size_t offset, It begin, It end) {
    const size_t n = static_cast<size_t>(end - begin);
    if (bytes.size() < offset + n) bytes.resize(offset + n);
    std::copy(begin, end, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return *this;
  }
};

// A named input and what the check answers for it.
template <typename Data>
struct CaseOf {
  const char* what;
  Data bytes;
  FormatId id;
};
using TextCase = CaseOf<std::string>;
using ByteCase = CaseOf<Bytes>;
using ImageCase = CaseOf<Image>;

// A check, an input and what the check answers for it.
struct ScanCase {
  const char* what;
  FICheckFn check;
  Bytes bytes;
  FormatId id;
};

// ---- One check ------------------------------------------------------------------

namespace check_walk_internal {

// Runs check over a fresh reader on file, placed first by place(reader); then,
// unless file refuses seeks, tells or reads, makes sure the reader is still
// usable: it rewinds and delivers the first byte.
template <typename Place>
FormatId Run(FICheckFn check, FakeHandle& file, Place place) {
  FIReader* reader = FIReaderCreate(file.handle());
  EXPECT_NE(reader, nullptr);
  if (reader == nullptr) return 0;
  place(reader);
  const FormatId id = check(reader);
  if (!file.refuse_seek && !file.refuse_read && !file.refuse_tell) {
    EXPECT_EQ(FIReaderSeek(reader, 0, FI_SEEK_SET), 0);
    EXPECT_EQ(FIGetByte(reader), file.data.empty() ? -1 : file.data[0]);
  }
  EXPECT_EQ(FIReaderDestroy(reader), file.handle());
  return id;
}

}  // namespace check_walk_internal

// Runs check over file with the reader standing after the first `after`
// bytes, as the record that calls it leaves it.
inline FormatId RunCheckOn(FICheckFn check, FakeHandle& file, size_t after = 0) {
  return check_walk_internal::Run(check, file, [after](FIReader* reader) {
    for (size_t i = 0; i < after; ++i) FIGetByte(reader);
  });
}

inline FormatId RunCheck(FICheckFn check, const std::string& bytes, size_t after = 0) {
  FakeHandle file(bytes);
  return RunCheckOn(check, file, after);
}
inline FormatId RunCheck(FICheckFn check, const Bytes& bytes, size_t after = 0) {
  FakeHandle file(bytes);
  return RunCheckOn(check, file, after);
}
inline FormatId RunCheck(FICheckFn check, const Image& image, size_t after = 0) {
  return RunCheck(check, image.bytes, after);
}

// Runs check over bytes held in a memory block, which shows them in place.
inline FormatId RunCheckInPlace(FICheckFn check, const Bytes& bytes) {
  IOMemorySpec spec{bytes.data(), static_cast<uint32_t>(bytes.size()), "sample"};
  IOHandle* block = nullptr;
  EXPECT_EQ(IOOpen(&block, IOSPEC_MEMORY, &spec, 1), 0);
  if (block == nullptr) return 0;
  FIReader* reader = FIReaderCreate(block);
  const FormatId id = check(reader);
  FIReaderDestroy(reader);
  block->close(block);
  return id;
}
inline FormatId RunCheckInPlace(FICheckFn check, const std::string& bytes) {
  return RunCheckInPlace(check, Bytes(bytes.begin(), bytes.end()));
}

// Runs check over bytes with the reader sought to start.
inline FormatId RunCheckFrom(FICheckFn check, const Bytes& bytes, uint32_t start) {
  FakeHandle file(bytes);
  return check_walk_internal::Run(check, file, [start](FIReader* reader) {
    EXPECT_EQ(FIReaderSeek(reader, static_cast<int32_t>(start), FI_SEEK_SET), 0);
  });
}

// Runs check over bytes on a handle that refuses what `refusal` names
// (&FakeHandle::refuse_seek, refuse_read or refuse_tell).
template <typename Data>
FormatId RunCheckRefusing(FICheckFn check, const Data& bytes, bool FakeHandle::*refusal) {
  FakeHandle file(bytes);
  file.*refusal = true;
  return RunCheckOn(check, file);
}

// Runs every case through check directly, the reader standing after `after` bytes.
template <typename Data, size_t N>
void ExpectCheck(FICheckFn check, const CaseOf<Data> (&cases)[N], size_t after = 0) {
  for (const CaseOf<Data>& c : cases) EXPECT_EQ(RunCheck(check, c.bytes, after), c.id) << c.what;
}
inline void ExpectCheck(FICheckFn check, const std::vector<ByteCase>& cases) {
  for (const ByteCase& c : cases) EXPECT_EQ(RunCheck(check, c.bytes), c.id) << c.what;
}

// ---- The table walk --------------------------------------------------------------

// The identification with the record that gave it, and every record that
// would answer, in table order.
struct WalkResult {
  FIMatch first;
  std::vector<FIMatch> all;

  bool CheckAnswers(uint16_t check) const {
    for (const FIMatch& m : all)
      if (m.check == check) return true;
    return false;
  }
};

// The walk over file; it must succeed and leave the handle at offset 0.
inline WalkResult WalkOn(FakeHandle& file) {
  WalkResult result;
  FIIdOptions options;
  options.match = &result.first;
  options.user = &result.all;
  options.candidate = [](void* user, const FIMatch& m) {
    static_cast<std::vector<FIMatch>*>(user)->push_back(m);
  };
  FormatId id = 0;
  EXPECT_EQ(FIIdentify(file.handle(), 0, &id, options), 0);
  EXPECT_EQ(file.pos, 0u);
  result.first.id = id;
  return result;
}

// The walk over bytes, in a file of the given name (none by default).
inline WalkResult Walk(const std::string& bytes, const std::string& name = {}) {
  FakeHandle file(bytes, name);
  return WalkOn(file);
}
inline WalkResult Walk(const Bytes& bytes, const std::string& name = {}) {
  FakeHandle file(bytes, name);
  return WalkOn(file);
}

// Through the walk, bytes the check accepts are identified as id by the check;
// bytes it refuses (id 0) are never answered by it.
template <typename Data>
void ExpectWalkThrough(uint16_t check, const Data& bytes, FormatId id,
                       const std::string& what = {}, const std::string& name = {}) {
  const WalkResult walk = Walk(bytes, name);
  if (id != 0) {
    EXPECT_EQ(walk.first.id, id) << what;
    EXPECT_EQ(walk.first.check, check) << what;
  } else {
    EXPECT_FALSE(walk.CheckAnswers(check)) << what;
  }
}
template <typename Data>
void ExpectWalkThrough(uint16_t check, const CaseOf<Data>& c) {
  ExpectWalkThrough(check, c.bytes, c.id, c.what);
}
template <typename Data, size_t N>
void ExpectWalkThrough(uint16_t check, const CaseOf<Data> (&cases)[N]) {
  for (const CaseOf<Data>& c : cases) ExpectWalkThrough(check, c);
}
