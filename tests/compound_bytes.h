// A document held in memory as the bytes the compound-document walk reads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ut/compound_bounds.h"

inline int64_t FIReadVectorAt(void* context, uint64_t offset, uint8_t* out, size_t length) {
  const auto* bytes = static_cast<const std::vector<uint8_t>*>(context);
  if (offset >= bytes->size()) return 0;
  const size_t n = std::min<size_t>(length, bytes->size() - offset);
  std::memcpy(out, bytes->data() + offset, n);
  return static_cast<int64_t>(n);
}

inline UTCompoundBytes FICompoundBytesOf(const std::vector<uint8_t>& bytes) {
  return {FIReadVectorAt, const_cast<std::vector<uint8_t>*>(&bytes), bytes.size()};
}
