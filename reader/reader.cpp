#include "reader/reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "reader/scan.h"

namespace {

// The state is set here; the window and the scratch block are written before
// anything reads them, so they are left as they were.
FIReader* Start(void* storage, void* block, IOHandle* handle) {
  std::memset(storage, 0, offsetof(FIReader, window));
  FIReader* r = static_cast<FIReader*>(storage);
  r->overrun = 0;
  r->scratch_zero_from = FI_SCRATCH_SIZE;
  r->handle = handle;
  r->block = block;
  r->bytes = r->cur = r->window;
  return r;
}

}  // namespace

FIReader* FIReaderCreateWith(IOHandle* handle, FIAllocFn alloc) {
  void* block = (alloc != nullptr ? alloc : std::malloc)(sizeof(FIReader));
  if (block == nullptr) return nullptr;
  return Start(block, block, handle);
}

FIReader* FIReaderCreateIn(FIReaderStorage& storage, IOHandle* handle) {
  return Start(storage.bytes, nullptr, handle);
}

extern "C" FIReader* FIReaderCreate(IOHandle* handle) {
  return FIReaderCreateWith(handle, nullptr);
}

extern "C" IOHandle* FIReaderDestroy(FIReader* reader) {
  if (reader == nullptr) return nullptr;
  IOHandle* handle = reader->handle;
  std::free(reader->block);
  return handle;
}

uint32_t FIReaderTell(const FIReader* r) {
  return r->base + r->filled - static_cast<uint32_t>(static_cast<int32_t>(r->remaining)) +
         r->overrun;
}

bool FIReaderViewChecked(FIReader* r, uint32_t offset, IOView* view) {
  IOHandle* h = r->handle;
  const IOView shown = *view;
  if (shown.length > 0 && !r->view_limit_known) {
    uint32_t at = 0, end = 0;
    const bool sized = h->tell(h, &at) == 0 && h->seek(h, IOSEEK_END, 0) == 0 && h->tell(h, &end) == 0;
    if (h->seek(h, IOSEEK_SET, static_cast<int32_t>(at)) != 0 || !sized) {
      r->views_refused = true;
      return false;
    }
    r->view_limit_known = true;
    r->view_limit = end;
  }
  const bool broken = (shown.length > 0 && shown.data == nullptr) ||
                      (shown.length > 0 && (offset > r->view_limit || shown.length > r->view_limit - offset)) ||
                      (offset != 0 && shown.length > 0 && shown.data == r->view_start);
  if (broken) {
    r->views_refused = true;
    return false;
  }
  if (offset == 0 && shown.length > 0) r->view_start = shown.data;
  *view = shown;
  return true;
}

int16_t FIReaderFill(FIReader* r) {
  IOHandle* h = r->handle;
  uint32_t count = 0;
  IOView view{};
  // Offsets are 32-bit: the data ends where they do, however much a handle
  // would go on delivering.
  const bool last = r->filled > UINT32_MAX - r->base;
  r->base += r->filled;
  if (last || (r->end_known && r->base >= r->end_at)) {
    r->bytes = r->window;
  } else if (FIReaderView(r, r->base, &view)) {
    // The same bytes a read would deliver, where they lie.
    count = std::min(view.length, FI_WINDOW_SIZE);
    r->bytes = count > 0 ? view.data : r->window;
    if (view.length == 0) {
      r->end_known = true;
      r->end_at = r->base;
    }
  } else {
    r->bytes = r->window;
    uint32_t at = 0;
    bool positioned = h->tell(h, &at) == 0 && at == r->base;
    // A refused repositioning would deliver bytes from elsewhere as if they
    // lay at base: deliver nothing instead.
    if (!positioned) positioned = h->seek(h, IOSEEK_SET, static_cast<int32_t>(r->base)) == 0;
    if (!positioned || h->read(h, r->window, FI_WINDOW_SIZE, &count) != 0 || count > FI_WINDOW_SIZE)
      count = 0;
  }
  r->filled = count;
  if (count == 0) {
    // Past the end: remaining stays at -1 and the further gets are counted in
    // overrun, so the 16-bit count never wraps into a stale window.
    r->overrun += static_cast<uint32_t>(-1 - r->remaining);
    r->remaining = -1;
    r->cur = r->bytes;
    return -1;
  }
  r->overrun = 0;
  r->cur = r->bytes + 1;
  r->remaining = static_cast<int16_t>(count - 1);
  return r->bytes[0];
}

bool FILearnPlainStart(FIReader* r, uint32_t length) {
  while (r->plain_until < length) {
    IOView view{};
    const bool shown = FIReaderView(r, r->plain_until, &view);
    if (!shown || view.length == 0) {
      // Nothing shown there: the end of the file when the handle says so.
      r->plain_whole = shown;
      r->plain_final = true;
      return false;
    }
    const uint32_t want = std::min(view.length, length - r->plain_until);
    const size_t plain = FIFindNotPlainText(view.data, want);
    r->plain_until += static_cast<uint32_t>(plain);
    if (plain < want) {
      r->plain_final = true;
      return false;
    }
  }
  return true;
}

int16_t FIReaderSeekOutside(FIReader* r, int32_t offset, FISeekOrigin origin) {
  uint32_t target;
  if (origin == FI_SEEK_CUR) {
    target = FIReaderTell(r) + static_cast<uint32_t>(offset);
  } else if (origin == FI_SEEK_END) {
    IOHandle* h = r->handle;
    if (h->seek(h, IOSEEK_END, offset) != 0) return -1;
    if (h->tell(h, &target) != 0) return -1;
  } else {
    target = static_cast<uint32_t>(offset);
  }
  if (FIReaderSeekInWindow(r, target)) return 0;
  r->overrun = 0;
  r->filled = 0;
  r->remaining = 0;
  r->base = target;
  r->bytes = r->cur = r->window;
  IOHandle* h = r->handle;
  return h->seek(h, IOSEEK_SET, static_cast<int32_t>(target)) == 0 ? 0 : -1;
}

int16_t FIReadLine(char* buffer, uint16_t limit, FIReader* r) {
  assert(limit >= 1);
  uint16_t stored = 0;
  int16_t result = 1;
  bool ended = false;
  do {
    // The bytes before a line end that the window holds are stored at once.
    uint32_t n = 0;
    const uint8_t* p = FIReaderSpan(r, &n);
    n = std::min<uint32_t>(n, limit - stored);
    if (n > 0) {
      const size_t t = FIFindAnyOf<10, 13>(p, n);
      std::memcpy(buffer + stored, p, t);
      FIReaderConsume(r, static_cast<uint32_t>(t));
      stored = static_cast<uint16_t>(stored + t);
      if (stored == limit) break;
    }
    int16_t x = FIGetByte(r);
    if (x == 10 || x == 13) {
      int16_t pair = (x == 10) ? 13 : 10;
      if (FIGetByte(r) != pair) FIUngetByte(r);
      ended = true;
    } else if (x < 0) {
      result = 0;
      ended = true;
    } else {
      buffer[stored++] = static_cast<char>(x);
    }
  } while (!ended && stored < limit);
  buffer[stored] = 0;
  return result;
}

int32_t FIRawRead(IOHandle* handle, void* buffer, uint16_t size, uint16_t* count) {
  uint32_t delivered = 0;
  if (handle->read(handle, buffer, size, &delivered) != 0) return -1;
  *count = static_cast<uint16_t>(delivered);
  return 0;
}

int32_t FIRawSeek(IOHandle* handle, int32_t offset, FISeekOrigin origin) {
  return handle->seek(handle, origin, offset) == 0 ? 0 : -1;
}
