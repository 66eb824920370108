// The buffered reader: a 2048-byte window over an IOHandle, with the typed
// reads, line reads and raw handle access that matching uses.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zovfi.h"
#include "zovut.h"

constexpr uint32_t FI_WINDOW_SIZE = 2048;

// Where a seek counts from. The reader's and the raw seeks take the offset
// first and then the origin; a handle's own seek slot takes them the other
// way round (zovut.h), as its layout is fixed.
enum FISeekOrigin : int16_t {
  FI_SEEK_SET = IOSEEK_SET,
  FI_SEEK_CUR = IOSEEK_CUR,
  FI_SEEK_END = IOSEEK_END,
};
constexpr uint32_t FI_SCRATCH_SIZE = 4096;

struct FIReader {
  int16_t remaining;   // window bytes not yet delivered; -1 after a get past the end
  uint32_t filled;     // valid bytes in the window
  uint32_t base;       // file offset of the window's first byte
  // Where the handle showed that its data ends (IOINFO_VIEW with nothing
  // there), when it did: fills from there on deliver nothing without asking.
  uint32_t end_at;
  bool end_known;
  // The file's first plain_until bytes are known to be plain text; plain_final
  // once the byte after them is known not to be, or cannot be looked at, and
  // plain_whole when they are the whole file.
  uint32_t plain_until;
  bool plain_final;
  bool plain_whole;
  // Views (IOINFO_VIEW) stop being asked for once one answer broke the
  // contract; view_start is where the bytes at offset 0 were shown.
  bool views_refused;
  bool view_limit_known;
  uint32_t view_limit;  // the data's size, learned at the first view that shows bytes
  const uint8_t* view_start;
  uint8_t window[FI_WINDOW_SIZE];
  const uint8_t* cur;  // next byte to deliver
  IOHandle* handle;    // not owned
  void* block;         // the allocation holding this reader; null in storage the caller keeps
  uint32_t overrun;    // gets past the end beyond the one that remaining records
  // The window's bytes: window, or the handle's own bytes where it shows them
  // in place (IOINFO_VIEW), which spares copying them.
  const uint8_t* bytes;
  // Where the scratch block is known to hold only zeros from on.
  uint32_t scratch_zero_from;
  // Block that raw-reading checks read the start of the file into; one per
  // identification, so that identifications may run side by side.
  uint8_t scratch[FI_SCRATCH_SIZE];
};

using FIAllocFn = void* (*)(size_t size);

// Creates a reader over handle from one block of alloc (null: malloc; the
// block is released with free); null when no memory can be had. No I/O.
FIReader* FIReaderCreateWith(IOHandle* handle, FIAllocFn alloc);
// Room for a reader that its caller keeps, on its stack for one
// identification: FIReaderCreateIn makes the reader there without an
// allocation, and FIReaderDestroy leaves the room alone.
struct FIReaderStorage {
  alignas(FIReader) unsigned char bytes[sizeof(FIReader)];
};
FIReader* FIReaderCreateIn(FIReaderStorage& storage, IOHandle* handle);
// FIReaderCreate / FIReaderDestroy are declared in zovfi.h.

// Asks the handle to show its bytes from offset on (IOINFO_VIEW) and checks
// the answer once, here, for everything that reads through views. True with
// *view filled when the handle showed them (length 0: nothing lies there).
// An answer that breaks the contract (bytes missing where a length is given,
// a length that runs past the end of the data, the bytes of offset 0 shown
// for another offset) makes this and every later ask of the identification
// answer false, so that the handle is read instead. The data's size is asked
// of the handle (seek to the end, tell, seek back) at the first view that
// shows bytes.
bool FIReaderViewChecked(FIReader* reader, uint32_t offset, IOView* view);
inline bool FIReaderView(FIReader* r, uint32_t offset, IOView* view) {
  if (r->views_refused) return false;
  *view = IOView{offset, nullptr, 0};
  if (r->handle->getinfo(r->handle, IOINFO_VIEW, view) != 0) return false;
  // The common answers settled here; the first that shows bytes, and any
  // that looks wrong, are checked in full.
  if (view->length == 0) return true;
  if (r->view_limit_known && view->data != nullptr && offset <= r->view_limit &&
      view->length <= r->view_limit - offset && (offset == 0) == (view->data == r->view_start))
    return true;
  return FIReaderViewChecked(r, offset, view);
}

// Where the data is known to end: at the size the handle gave with views it
// shows, or where a view showed nothing. False when neither is known.
inline bool FIReaderKnownEnd(const FIReader* r, uint32_t* end) {
  if (r->end_known) {
    *end = r->end_at;
    return true;
  }
  if (r->view_limit_known && !r->views_refused) {
    *end = r->view_limit;
    return true;
  }
  return false;
}

// The data's size as the handle gave it when it first showed bytes in place,
// which is where its seeks from the end count from. False while views are not
// in use.
inline bool FIReaderShownSize(const FIReader* r, uint32_t* size) {
  if (!r->view_limit_known || r->views_refused) return false;
  *size = r->view_limit;
  return true;
}

// True when the window holds the byte at target.
inline bool FIReaderHolds(const FIReader* r, uint32_t target) {
  return target >= r->base && target - r->base < r->filled;
}

// Moves to target when the window holds it, without a call on the handle.
inline bool FIReaderSeekInWindow(FIReader* r, uint32_t target) {
  if (!FIReaderHolds(r, target)) return false;
  r->overrun = 0;
  r->remaining = static_cast<int16_t>(r->filled - (target - r->base));
  r->cur = r->bytes + (target - r->base);
  return true;
}
// What FIReaderPeek answers besides a byte.
constexpr int16_t FI_PEEK_PAST_END = -1;  // nothing lies there: a get would find nothing
constexpr int16_t FI_PEEK_UNSEEN = -2;    // neither the window nor a view of the handle holds it

// The byte at offset that a seek there and a get would deliver, looked at in
// the window or in the bytes the handle shows, without moving the reader.
inline int16_t FIReaderPeek(FIReader* r, uint32_t offset) {
  if (FIReaderHolds(r, offset)) return r->bytes[offset - r->base];
  uint32_t end = 0;
  if (FIReaderKnownEnd(r, &end) && offset >= end) return FI_PEEK_PAST_END;
  IOView view{};
  if (!FIReaderView(r, offset, &view)) return FI_PEEK_UNSEEN;
  return view.length > 0 ? view.data[0] : FI_PEEK_PAST_END;
}

// Seeks that leave the window, or go from the end, call the handle.
int16_t FIReaderSeekOutside(FIReader* reader, int32_t offset, FISeekOrigin origin);
inline int16_t FIReaderSeek(FIReader* r, int32_t offset, FISeekOrigin origin) {
  if (origin != FI_SEEK_CUR && origin != FI_SEEK_END && FIReaderSeekInWindow(r, static_cast<uint32_t>(offset))) return 0;
  return FIReaderSeekOutside(r, offset, origin);
}
uint32_t FIReaderTell(const FIReader* reader);
// Fills the next window and answers its first byte, or -1. Only the get calls it.
int16_t FIReaderFill(FIReader* reader);

inline int16_t FIGetByte(FIReader* r) {
  if (--r->remaining < 0) return FIReaderFill(r);
  return *r->cur++;
}

// Gives back the byte of the get just made.
inline void FIUngetByte(FIReader* r) {
  ++r->remaining;
  if (r->filled != 0) --r->cur;
}

inline IOHandle* FIReaderHandle(const FIReader* r) { return r->handle; }

// The bytes that the next gets would deliver from the window without a
// refill: *count of them (0 when the window is used up). A scan may look at
// them in bulk and then consume what it used, exactly as that many gets.
inline const uint8_t* FIReaderSpan(const FIReader* r, uint32_t* count) {
  *count = r->remaining > 0 ? static_cast<uint32_t>(r->remaining) : 0;
  return r->cur;
}
inline void FIReaderConsume(FIReader* r, uint32_t count) {
  r->remaining = static_cast<int16_t>(r->remaining - static_cast<int16_t>(count));
  r->cur += count;
}

// Whether the file's first length bytes are all plain text bytes (tab, LF,
// CR, 0x20..0x7E), which no binary pattern a scan seeks is made of. Learned
// once per identification, as far as asked, from the bytes the handle shows
// in place; false where it shows none.
bool FILearnPlainStart(FIReader* reader, uint32_t length);
inline bool FIStartIsPlainText(FIReader* r, uint32_t length) {
  return length <= r->plain_until || (!r->plain_final && FILearnPlainStart(r, length));
}
// Whether the first length bytes are already known to be plain text, without
// learning more.
inline bool FIStartKnownPlainText(const FIReader* r, uint32_t length) { return length <= r->plain_until; }
// Whether the next count bytes that the gets would deliver from the window
// (FIReaderSpan) are known to be plain text, without learning more.
inline bool FIWindowRunKnownPlainText(const FIReader* r, uint32_t count) {
  const uint64_t at = uint64_t{r->base} + static_cast<uint64_t>(r->cur - r->bytes);
  return count == 0 || at + count <= r->plain_until;
}
// The same for the first length bytes or, when the file is shorter, all of it.
inline bool FIStartIsPlainTextUpTo(FIReader* r, uint32_t length) {
  return FIStartIsPlainText(r, length) || r->plain_whole;
}

// The raw-read block of this identification. Code that writes into it says
// how far with FIScratchWritten, so that clearing it stays exact.
inline uint8_t* FIScratchBuffer(FIReader* r) { return r->scratch; }
// Records that the first n bytes of the scratch block may have been written.
inline void FIScratchWritten(FIReader* r, uint32_t n) {
  if (n > r->scratch_zero_from) r->scratch_zero_from = n < FI_SCRATCH_SIZE ? n : FI_SCRATCH_SIZE;
}
// Makes the scratch block's bytes from..to zero, clearing only what may not
// be zero already; the block is known to be zero from `from` on when nothing
// past to may be other than zero.
inline void FIScratchZeroRange(FIReader* r, uint32_t from, uint32_t to) {
  if (r->scratch_zero_from <= from) return;
  if (r->scratch_zero_from <= to) {
    std::memset(r->scratch + from, 0, r->scratch_zero_from - from);
    r->scratch_zero_from = from;
  } else if (to > from) {
    std::memset(r->scratch + from, 0, to - from);
  }
}

// Typed reads: -1 when the data ends.
inline int32_t FIReadWordBE(FIReader* r) {
  int32_t a = FIGetByte(r);
  int32_t b = FIGetByte(r);
  if (a < 0 || b < 0) return -1;
  return a * 256 + b;
}

inline int32_t FIReadWordLE(FIReader* r) {
  int32_t a = FIGetByte(r);
  int32_t b = FIGetByte(r);
  if (a < 0 || b < 0) return -1;
  return b * 256 + a;
}

inline int32_t FIReadDWordBE(FIReader* r, uint32_t* value) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    int32_t b = FIGetByte(r);
    if (b < 0) return -1;
    v = (v << 8) | static_cast<uint32_t>(b);
  }
  *value = v;
  return 0;
}

inline int32_t FIReadDWordLE(FIReader* r, uint32_t* value) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    int32_t b = FIGetByte(r);
    if (b < 0) return -1;
    v |= static_cast<uint32_t>(b) << (8 * i);
  }
  *value = v;
  return 0;
}

// Reads one line of at most limit characters into buffer (limit + 1 bytes).
// CR, LF, CR LF and LF CR end a line and are not stored. Answers 1, or 0 when
// the data ended.
int16_t FIReadLine(char* buffer, uint16_t limit, FIReader* reader);

// Raw handle access; the reader's window is untouched and the next refill
// repositions the handle.
int32_t FIRawRead(IOHandle* handle, void* buffer, uint16_t size, uint16_t* count);
int32_t FIRawSeek(IOHandle* handle, int32_t offset, FISeekOrigin origin);
