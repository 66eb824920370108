#include "ut/views.h"

#include <cstdint>
#include <new>

#include "ut/explode.h"

namespace {

bool Readable(const IOHandle* parent) {
  return parent != nullptr && parent->read != nullptr && parent->seek != nullptr;
}

// Positions the parent at offset and reads up to size bytes of it.
int32_t ParentRead(IOHandle* parent, uint64_t offset, void* buffer, uint32_t size,
                   uint32_t* count) {
  *count = 0;
  if (offset > static_cast<uint64_t>(INT32_MAX)) return -1;
  if (parent->seek(parent, IOSEEK_SET, static_cast<int32_t>(offset)) != 0) return -1;
  uint32_t got = 0;
  if (parent->read(parent, buffer, size, &got) != 0 || got > size) return -1;
  *count = got;
  return 0;
}

int32_t NoInfo(IOHandle*, uint32_t, void*) { return -1; }

// ---- a range of the parent ----

struct RangeView {
  UTHandle head;
  IOHandle* parent;
  uint32_t start;
  uint32_t length;
  uint32_t position;
};

RangeView* Range(IOHandle* h) { return reinterpret_cast<RangeView*>(h); }

int32_t RangeClose(IOHandle* h) {
  delete Range(h);
  return 0;
}

int32_t RangeRead(IOHandle* h, void* buffer, uint32_t size, uint32_t* count) {
  RangeView* v = Range(h);
  *count = 0;
  if (v->position >= v->length) return 0;
  uint32_t left = v->length - v->position;
  uint32_t got = 0;
  if (ParentRead(v->parent, uint64_t{v->start} + v->position, buffer, size < left ? size : left,
                 &got) != 0)
    return -1;
  v->position += got;
  *count = got;
  return 0;
}

int32_t RangeSeek(IOHandle* h, int32_t origin, int32_t offset) {
  RangeView* v = Range(h);
  int64_t to = UTSeekTarget(origin, offset, v->position, v->length);
  if (to < 0) return -1;
  v->position = static_cast<uint32_t>(to);
  return 0;
}

int32_t RangeTell(IOHandle* h, uint32_t* position) {
  *position = Range(h)->position;
  return 0;
}

// ---- the decoded contents of the parent ----

struct DecodeView {
  UTHandle head;
  IOHandle* parent;
  uint32_t input_at;  // parent offset of the next compressed byte
  uint32_t position;  // offset in the decoded data
  UTExplode state;
};

DecodeView* Decoded(IOHandle* h) { return reinterpret_cast<DecodeView*>(h); }

int32_t Pull(void* user, uint8_t* buffer, uint32_t size) {
  DecodeView* v = static_cast<DecodeView*>(user);
  uint32_t got = 0;
  if (ParentRead(v->parent, v->input_at, buffer, size, &got) != 0) return -1;
  if (got > UINT32_MAX - v->input_at) return -1;
  v->input_at += got;
  return static_cast<int32_t>(got);
}

void Restart(DecodeView* v) {
  v->input_at = 0;
  UTExplodeInit(&v->state, Pull, v);
}

// Decodes and drops data up to offset to, or up to the end when the data end
// first; restarts from the beginning for an offset already passed. False when
// the data cannot be decoded.
bool DecodeUpTo(DecodeView* v, uint64_t to) {
  if (to < v->state.produced) Restart(v);
  while (v->state.produced < to) {
    uint64_t gap = to - v->state.produced;
    uint32_t step = gap < 65536 ? static_cast<uint32_t>(gap) : 65536;
    int32_t got = UTExplodeRead(&v->state, nullptr, step);
    if (got < 0) return false;
    if (static_cast<uint32_t>(got) < step) break;
  }
  return true;
}

int32_t DecodeClose(IOHandle* h) {
  delete Decoded(h);
  return 0;
}

int32_t DecodeRead(IOHandle* h, void* buffer, uint32_t size, uint32_t* count) {
  DecodeView* v = Decoded(h);
  *count = 0;
  if (!DecodeUpTo(v, v->position)) return -1;
  if (v->state.produced < v->position) return 0;  // past the end of the data
  uint32_t room = UINT32_MAX - v->position;
  int32_t got = UTExplodeRead(&v->state, static_cast<uint8_t*>(buffer), size < room ? size : room);
  if (got < 0) return -1;
  v->position += static_cast<uint32_t>(got);
  *count = static_cast<uint32_t>(got);
  return 0;
}

int32_t DecodeSeek(IOHandle* h, int32_t origin, int32_t offset) {
  DecodeView* v = Decoded(h);
  uint64_t end = 0;
  if (origin == 2) {
    // The end is known only once everything has been decoded.
    if (!DecodeUpTo(v, UINT32_MAX)) return -1;
    end = v->state.produced;
  }
  int64_t to = UTSeekTarget(origin, offset, v->position, end);
  if (to < 0) return -1;
  v->position = static_cast<uint32_t>(to);
  return 0;
}

int32_t DecodeTell(IOHandle* h, uint32_t* position) {
  *position = Decoded(h)->position;
  return 0;
}

}  // namespace

IOHandle* UTRangeOpen(const IORangeSpec* spec) {
  if (spec == nullptr || !Readable(spec->parent)) return nullptr;
  RangeView* v = new (std::nothrow) RangeView{};
  if (v == nullptr) return nullptr;
  v->head.ops = IOHandle{RangeClose, RangeRead, nullptr, RangeSeek, RangeTell, NoInfo,
                         UTOpenSubObject};
  v->parent = spec->parent;
  v->start = spec->start;
  v->length = spec->end > spec->start ? spec->end - spec->start : 0;
  return &v->head.ops;
}

IOHandle* UTDecodeOpen(const IODecodeSpec* spec) {
  if (spec == nullptr || !Readable(spec->parent) || spec->method != IODECODE_IMPLODE)
    return nullptr;
  DecodeView* v = new (std::nothrow) DecodeView{};
  if (v == nullptr) return nullptr;
  v->head.ops = IOHandle{DecodeClose, DecodeRead, nullptr, DecodeSeek, DecodeTell, NoInfo,
                         UTOpenSubObject};
  v->parent = spec->parent;
  Restart(v);
  return &v->head.ops;
}
