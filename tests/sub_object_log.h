// A handle that passes every operation on to another handle and logs the
// sub-objects opened through it: how many, which kinds, how many at once, and
// the order in which they were closed. It can be told to refuse a kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ut/handle.h"

struct SubObjectLog {
  int attempts = 0, opened = 0, closed = 0, open_now = 0, most_open = 0;
  std::vector<std::string> names;     // names asked for, kinds 11 and 12
  std::vector<uint32_t> close_kinds;  // kinds in the order they were closed
  uint32_t refuse_kind = 0;           // a kind that never opens
};

struct Tracked {
  IOHandle ops;  // first: the IOHandle* is the Tracked*
  IOHandle* inner;
  SubObjectLog* log;
  uint32_t kind;

  Tracked(IOHandle* wrapped, SubObjectLog* l, uint32_t k = 0) : inner(wrapped), log(l), kind(k) {
    ops = IOHandle{Close, Read, nullptr, Seek, Tell, Info, Open};
  }
  IOHandle* handle() { return &ops; }
  static Tracked* Of(IOHandle* h) { return reinterpret_cast<Tracked*>(h); }

  static int32_t Close(IOHandle* h) {
    Tracked* t = Of(h);
    t->log->closed++;
    t->log->open_now--;
    t->log->close_kinds.push_back(t->kind);
    int32_t rc = t->inner->close(t->inner);
    delete t;
    return rc;
  }
  static int32_t Read(IOHandle* h, void* b, uint32_t n, uint32_t* c) {
    return Of(h)->inner->read(Of(h)->inner, b, n, c);
  }
  static int32_t Seek(IOHandle* h, int32_t origin, int32_t offset) {
    return Of(h)->inner->seek(Of(h)->inner, origin, offset);
  }
  static int32_t Tell(IOHandle* h, uint32_t* p) { return Of(h)->inner->tell(Of(h)->inner, p); }
  static int32_t Info(IOHandle* h, uint32_t code, void* b) {
    return Of(h)->inner->getinfo(Of(h)->inner, code, b);
  }

  // Every spec record begins with its parent handle, here a Tracked.
  template <typename Spec>
  static int32_t Forward(IOHandle** result, uint32_t kind, const void* spec) {
    Spec copy = *static_cast<const Spec*>(spec);
    Tracked* parent = Of(copy.parent);
    copy.parent = parent->inner;
    IOHandle* inner = nullptr;
    int32_t rc = UTOpenSubObject(&inner, kind, &copy, 1);
    if (rc != 0) return rc;
    SubObjectLog* log = parent->log;
    log->opened++;
    if (++log->open_now > log->most_open) log->most_open = log->open_now;
    *result = (new Tracked(inner, log, kind))->handle();
    return 0;
  }

  static int32_t Open(IOHandle** result, uint32_t kind, void* spec, uint32_t) {
    *result = nullptr;
    SubObjectLog* log = Of(*static_cast<IOHandle**>(spec))->log;
    log->attempts++;
    if (kind == IOSUB_STREAM || kind == IOSUB_STORAGE)
      log->names.push_back(static_cast<const SubObjectSpec*>(spec)->name);
    if (kind == log->refuse_kind) return -1;
    switch (kind) {
      case IOSUB_STREAM:
      case IOSUB_STORAGE:
        return Forward<SubObjectSpec>(result, kind, spec);
      case IOSUB_RANGE:
        return Forward<IORangeSpec>(result, kind, spec);
      case IOSUB_DECODE:
        return Forward<IODecodeSpec>(result, kind, spec);
      default:
        return -1;
    }
  }
};
