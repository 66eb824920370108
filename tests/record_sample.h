// Synthesizes, from a signature record's own bytecode, a small file that
// satisfies every operation of the record. Used by the table tests, the
// benchmark's corpus and the fuzzers' seeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sig/interpreter.h"
#include "sig/registry.h"

struct RecordSample {
  std::vector<uint8_t> data;
  std::string name = "sample";  // gets the record's extension, if it tests one
  bool compound = false;
  uint8_t class_id[16] = {};
  FormatId answer = 0;      // the record's SIG_RESULT, 0 when it ends in a check
  uint16_t check = 0;       // the check it hands over to, if any
};

inline RecordSample SynthesizeRecord(const uint8_t* rec, size_t size, uint8_t filler = 0) {
  RecordSample s;
  std::vector<uint8_t> tail;  // bytes placed relative to the end
  bool at_end = false;
  size_t pos = 0;
  auto put = [&](uint8_t b) {
    if (at_end) {
      tail.push_back(b);
      return;
    }
    if (s.data.size() <= pos) s.data.resize(pos + 1, filler);
    s.data[pos++] = b;
  };
  auto i32 = [&](size_t at) {
    return static_cast<int32_t>(rec[at] | (rec[at + 1] << 8) | (rec[at + 2] << 16) |
                                (static_cast<uint32_t>(rec[at + 3]) << 24));
  };
  for (size_t p = 0; p < size;) {
    if (rec[p] != SIG_OP) {
      put(rec[p++]);
      continue;
    }
    const uint8_t* a = rec + p + 2;
    switch (rec[p + 1]) {
      case SIG_LITFF: put(0xFF); p += 2; break;
      case SIG_SEEK: pos = static_cast<size_t>(i32(p + 2)); at_end = false; p += 6; break;
      case SIG_SEEKEND: at_end = true; p += 6; break;
      case SIG_REWIND: pos = 0; at_end = false; p += 2; break;
      case SIG_NOTBYTE: put(static_cast<uint8_t>(a[0] + 1)); p += 3; break;
      case SIG_BYTERANGE: for (int i = 0; i < a[0]; ++i) put(a[1]); p += 5; break;
      case SIG_WORDOUTSIDE: {
        uint16_t hi = static_cast<uint16_t>(a[3] | (a[4] << 8));
        uint16_t lo = static_cast<uint16_t>(a[1] | (a[2] << 8));
        uint16_t w = hi < 0xFFFE ? static_cast<uint16_t>(hi + 1) : static_cast<uint16_t>(lo - 1);
        for (int i = 0; i < a[0]; ++i) { put(static_cast<uint8_t>(w)); put(static_cast<uint8_t>(w >> 8)); }
        p += 7;
        break;
      }
      case SIG_SKIP: for (int i = 0; i < a[0]; ++i) put(filler); p += 3; break;
      case SIG_EITHER: put(a[0]); p += 4; break;
      case SIG_EXT:
        s.name += '.';
        s.name.append(reinterpret_cast<const char*>(a + 1), a[0]);
        p += 3 + a[0];
        break;
      case SIG_CLSID: s.compound = true; std::memcpy(s.class_id, a, 16); p += 18; break;
      case SIG_RESULT: s.answer = static_cast<FormatId>(a[0] | (a[1] << 8)); p = size; break;
      case SIG_CHECK:
        s.check = static_cast<uint16_t>(a[0] | (a[1] << 8));
        if (FIFindCheck(s.check) == nullptr) {  // no check: a three-byte no-op
          s.check = 0;
          p += 3;
          break;
        }
        p = size;
        break;
      default: p += 2; break;
    }
  }
  s.data.insert(s.data.end(), tail.begin(), tail.end());
  return s;
}
