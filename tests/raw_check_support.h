// Helpers for the raw-block and image header check tests: byte fixtures, a
// check run over a fresh reader, and the full table walk.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "api/identify.h"
#include "checks/checks.h"
#include "fake_handle.h"

namespace rawcheck {

using Bytes = std::vector<uint8_t>;

inline Bytes B(std::initializer_list<uint8_t> bytes) { return Bytes(bytes); }
inline Bytes T(const std::string& text) { return Bytes(text.begin(), text.end()); }
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
inline Bytes Fill(size_t n, uint8_t b) { return Bytes(n, b); }

// Runs check over a reader created on file, then checks that the reader is
// still usable: it rewinds and delivers the first byte.
inline FormatId RunCheckOn(FICheckFn check, FakeHandle& file, uint32_t start = 0) {
  FIReader* reader = FIReaderCreate(file.handle());
  if (start != 0) {
    EXPECT_EQ(FIReaderSeek(reader, static_cast<int32_t>(start), 0), 0);
  }
  FormatId id = check(reader);
  if (!file.refuse_seek && !file.refuse_read && !file.refuse_tell) {
    EXPECT_EQ(FIReaderSeek(reader, 0, 0), 0);
    EXPECT_EQ(FIGetByte(reader), file.data.empty() ? -1 : file.data[0]);
  }
  FIReaderDestroy(reader);
  return id;
}

inline FormatId RunCheck(FICheckFn check, const Bytes& bytes, uint32_t start = 0) {
  FakeHandle file(bytes);
  return RunCheckOn(check, file, start);
}

// The whole table walk; *match receives the answering record and check.
inline FormatId Walk(const Bytes& bytes, FIMatch* match = nullptr,
                     const std::string& name = "sample") {
  FakeHandle file(bytes, name);
  FIMatch local;
  FIIdOptions options;
  options.match = match ? match : &local;
  FormatId id = 0;
  EXPECT_EQ(FIIdentify(file.handle(), 0, &id, options), 0);
  return id;
}

struct CheckCase {
  const char* what;
  Bytes bytes;
  FormatId id;
};

// Runs every case through check directly.
inline void ExpectCheck(FICheckFn check, const std::vector<CheckCase>& cases) {
  for (const CheckCase& c : cases) {
    EXPECT_EQ(RunCheck(check, c.bytes), c.id) << c.what;
  }
}

}  // namespace rawcheck
