// An in-memory IOHandle for tests: counts its calls and can be told to refuse
// seeks, tells or reads, or to deliver short reads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zovut.h"

struct FakeHandle {
  IOHandle ops;  // first member: the handle's address is the FakeHandle's
  std::vector<uint8_t> data;
  std::string name;
  std::u16string wide_name;  // used when not empty
  uint32_t pos = 0;
  bool refuse_seek = false, refuse_tell = false, refuse_read = false;
  uint32_t max_read = 0xFFFFFFFF;  // deliver at most this much per read
  int reads = 0, seeks = 0, tells = 0, closes = 0;
  bool compound = false;
  uint8_t class_id[16] = {};
  bool class_id_fails = false;

  explicit FakeHandle(std::vector<uint8_t> bytes = {}, std::string file_name = {})
      : data(std::move(bytes)), name(std::move(file_name)) {
    ops = IOHandle{Close, Read, nullptr, Seek, Tell, GetInfo, nullptr};
  }
  explicit FakeHandle(const std::string& bytes, std::string file_name = {})
      : FakeHandle(std::vector<uint8_t>(bytes.begin(), bytes.end()), std::move(file_name)) {}
  FakeHandle(const FakeHandle&) = delete;
  FakeHandle& operator=(const FakeHandle&) = delete;

  IOHandle* handle() { return &ops; }
  static FakeHandle* Of(IOHandle* h) { return reinterpret_cast<FakeHandle*>(h); }

  static int32_t Close(IOHandle* h) { Of(h)->closes++; return 0; }
  static int32_t Read(IOHandle* h, void* buf, uint32_t size, uint32_t* count) {
    FakeHandle* f = Of(h);
    f->reads++;
    if (f->refuse_read) return -1;
    uint32_t n = 0;
    if (f->pos < f->data.size()) n = static_cast<uint32_t>(f->data.size() - f->pos);
    if (n > size) n = size;
    if (n > f->max_read) n = f->max_read;
    if (n) std::memcpy(buf, f->data.data() + f->pos, n);
    f->pos += n;
    *count = n;
    return 0;
  }
  static int32_t Seek(IOHandle* h, int32_t origin, int32_t offset) {
    FakeHandle* f = Of(h);
    f->seeks++;
    if (f->refuse_seek) return -1;
    int64_t from = origin == 1 ? f->pos : origin == 2 ? static_cast<int64_t>(f->data.size()) : 0;
    int64_t to = from + offset;
    if (to < 0 || to > 0xFFFFFFFFll) return -1;
    f->pos = static_cast<uint32_t>(to);
    return 0;
  }
  static int32_t Tell(IOHandle* h, uint32_t* position) {
    FakeHandle* f = Of(h);
    f->tells++;
    if (f->refuse_tell) return -1;
    *position = f->pos;
    return 0;
  }
  static int32_t GetInfo(IOHandle* h, uint32_t code, void* buffer) {
    FakeHandle* f = Of(h);
    switch (code) {
      case IOINFO_NAME:
        if (!f->wide_name.empty()) {
          std::memset(buffer, 0, 256);
          std::memcpy(buffer, f->wide_name.data(),
                      std::min<size_t>(f->wide_name.size() * 2, 254));
          return 0;
        }
        if (f->name.empty()) return -1;
        std::strncpy(static_cast<char*>(buffer), f->name.c_str(), 255);
        static_cast<char*>(buffer)[255] = 0;
        return 0;
      case IOINFO_NAMEKIND:
        *static_cast<uint32_t*>(buffer) = f->wide_name.empty() ? 0 : IONAME_WIDE;
        return 0;
      case IOINFO_COMPOUND:
        return f->compound ? 0 : -1;
      case IOINFO_CLASSID:
        if (!f->compound || f->class_id_fails) return -1;
        std::memcpy(buffer, f->class_id, 16);
        return 0;
      default:
        return -1;
    }
  }
};
