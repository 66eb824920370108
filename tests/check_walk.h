// Runs a check over in-memory bytes, directly or through the whole table walk.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "api/identify.h"
#include "checks/checks.h"
#include "fake_handle.h"

// Bytes given by value, for binary fixtures.
inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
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

// Runs check over bytes with the reader standing after the first `after`
// bytes, as the record that calls it leaves it; then makes sure the reader is
// still usable.
inline FormatId RunCheck(FICheckFn check, const std::string& bytes, size_t after = 0) {
  FakeHandle file(bytes);
  FIReader* reader = FIReaderCreate(file.handle());
  EXPECT_NE(reader, nullptr);
  if (reader == nullptr) return 0;
  for (size_t i = 0; i < after; ++i) FIGetByte(reader);
  FormatId id = check(reader);
  EXPECT_EQ(FIReaderSeek(reader, 0, 0), 0);
  EXPECT_EQ(FIGetByte(reader), bytes.empty() ? -1 : static_cast<uint8_t>(bytes[0]));
  EXPECT_EQ(FIReaderDestroy(reader), file.handle());
  return id;
}

// The table walk over bytes: the identification with the record that gave it,
// and every record that would answer, in table order.
struct WalkResult {
  FIMatch first;
  std::vector<FIMatch> all;

  bool CheckAnswers(uint16_t check) const {
    for (const FIMatch& m : all)
      if (m.check == check) return true;
    return false;
  }
};

inline WalkResult Walk(const std::string& bytes) {
  FakeHandle file(bytes);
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
