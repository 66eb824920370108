// Plain text or not: control bytes, line-end consistency and the share of
// bytes of 128 or more in the first 4096 bytes.
#include <bit>
#include <cstring>

#include "text/ext_text.h"

#include "reader/reader.h"
#include "reader/scan.h"

namespace {

constexpr uint32_t kSampleMax = 4096;
constexpr uint16_t kFailedRead = 0xFFFF;  // a failed read is examined as this value
constexpr uint8_t kCR = 0x0D, kLF = 0x0A;

struct Tallies {
  uint16_t crlf = 0, crcrlf = 0, lone_cr = 0, lone_lf = 0;
  uint16_t space = 0, at = 0, high = 0, low = 0;
  bool stopped = false;
};

// Bytes read ahead but not yet examined, taken back in reading order.
struct HeldBack {
  uint16_t bytes[2];
  int count = 0;
  void Push(uint16_t b) { bytes[count++] = b; }
  uint16_t Pop() {
    uint16_t b = bytes[0];
    bytes[0] = bytes[1];
    --count;
    return b;
  }
};

constexpr bool IsForbiddenControl(uint16_t b) { return b < 0x20 && b != 0x08 && b != 0x09 && b != 0x12; }

// Bit i set when byte i is a CR or a forbidden control byte. Every other byte
// only adds to the tallies, an LF to the lone LFs and the low bytes whatever
// the bytes before it: an LF that pairs with a CR is taken in that CR's step.
inline uint32_t SpecialBits(FIBytes16 v) {
  const uint32_t control = FILaneBits((v & FISplat16(0xE0)) == FISplat16(0));  // below 0x20
  if (control == 0) return 0;
  return control & ~FILaneBits((v == FISplat16(0x08)) | (v == FISplat16(0x09)) |
                               (v == FISplat16(0x0A)) | (v == FISplat16(0x12)));
}

inline uint32_t SumLanes(FIBytes16 v) {
  uint64_t half[2];
  std::memcpy(half, &v, sizeof half);
  constexpr uint64_t kEven = 0x00FF00FF00FF00FFull;
  const uint64_t pairs = (half[0] & kEven) + ((half[0] >> 8) & kEven) + (half[1] & kEven) +
                         ((half[1] >> 8) & kEven);
  return static_cast<uint32_t>((pairs * 0x0001000100010001ull) >> 48);
}

// Sixteen bytes from kFirstLanes + 16 - n: n lanes of 0xFF, then zeros.
constexpr uint8_t kFirstLanes[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Spaces, at signs, high bytes and LFs counted lane by lane. A lane gains at
// most one per group: the window holds at most 128 whole groups, and the lanes
// are added into the totals every 127 partial groups, so no lane passes 255.
struct LaneCounts {
  static_assert(FI_WINDOW_SIZE / 16 + 127 <= 255);
  FIBytes16 space{}, at{}, high{}, lf{};
  uint32_t partials = 0;
  uint32_t space_total = 0, at_total = 0, high_total = 0, lf_total = 0;
  void AddAll(FIBytes16 v) {
    space -= v == FISplat16(0x20);
    at -= v == FISplat16(0x40);
    high -= v > FISplat16(0x7F);
    lf -= v == FISplat16(kLF);
  }
  void AddFirst(FIBytes16 v, uint32_t n) {
    const FIBytes16 keep = FILoad16(kFirstLanes + 16 - n);
    space -= (v == FISplat16(0x20)) & keep;
    at -= (v == FISplat16(0x40)) & keep;
    high -= (v > FISplat16(0x7F)) & keep;
    lf -= (v == FISplat16(kLF)) & keep;
    if (++partials == 127) Flush();
  }
  void Flush() {
    space_total += SumLanes(space);
    at_total += SumLanes(at);
    high_total += SumLanes(high);
    lf_total += SumLanes(lf);
    space = at = high = lf = FIBytes16{};
    partials = 0;
  }
};

#if FI_WIDE_SCANS
FI_WIDE inline uint32_t SumLanes32(FIBytes32 v) {
  typedef char Chars32 __attribute__((vector_size(32)));
  typedef long long Sums __attribute__((vector_size(32)));
  const Sums sums = (Sums)__builtin_ia32_psadbw256((Chars32)v, (Chars32)FIBytes32{});
  return static_cast<uint32_t>(sums[0] + sums[1] + sums[2] + sums[3]);
}

// Counts the whole groups of thirty-two bytes from e on, up to limit, that
// hold neither a CR nor a forbidden control byte, into the totals of lanes;
// answers where it stopped. A window holds at most 64 such groups, so no
// lane passes 255.
FI_WIDE uint32_t CountOrdinary32(const uint8_t* s, uint32_t e, uint32_t limit, LaneCounts& lanes) {
  static_assert(FI_WINDOW_SIZE / 32 <= 255);
  FIBytes32 space{}, at{}, high{}, lf{};
  for (; limit - e >= 32; e += 32) {
    const FIBytes32 v = FILoad32(s + e);
    const FIBytes32 control = (FIBytes32)((v & FISplat32(0xE0)) == FISplat32(0));
    const FIBytes32 allowed = (FIBytes32)((v == FISplat32(0x08)) | (v == FISplat32(0x09)) |
                                          (v == FISplat32(0x0A)) | (v == FISplat32(0x12)));
    if (FILaneBits32(control & ~allowed) != 0) break;
    space -= v == FISplat32(0x20);
    at -= v == FISplat32(0x40);
    high -= v > FISplat32(0x7F);
    lf -= v == FISplat32(kLF);
  }
  lanes.space_total += SumLanes32(space);
  lanes.at_total += SumLanes32(at);
  lanes.high_total += SumLanes32(high);
  lanes.lf_total += SumLanes32(lf);
  return e;
}
#endif

// Examines the bytes the window holds, at most room of them, with the same
// effect as the byte-at-a-time step in Scan. Only a CR (it looks two bytes
// ahead) and a forbidden byte (it ends the scan) do more than add to the
// tallies, so the bytes between them are counted sixteen at a time. A CR's
// look-ahead bytes come straight from the window; a CR whose look-ahead would
// cross the window's end is left to the byte-at-a-time step. Consumes what
// the gets would have taken; bytes taken but not yet examined (at most two,
// after a CR) go to held, to be examined next. Answers the count examined.
uint32_t ScanWindow(FIReader* r, uint32_t room, Tallies& t, HeldBack& held) {
  uint32_t span = 0;
  const uint8_t* s = FIReaderSpan(r, &span);
  const uint32_t limit = span < room ? span : room;
  LaneCounts lanes;
  uint32_t e = 0;         // bytes examined
  uint32_t in_steps = 0;  // of them, bytes of CR steps
  uint32_t taken = 0;     // bytes taken from the window, e or more
  while (e < limit) {
    FIBytes16 v;
    uint32_t special = 0;
#if FI_WIDE_SCANS
    if (FIWideScans()) e = CountOrdinary32(s, e, limit, lanes);
#endif
    while (limit - e >= 16) {
      v = FILoad16(s + e);
      special = SpecialBits(v);
      if (special != 0) break;
      lanes.AddAll(v);
      e += 16;
    }
    if (special == 0) {
      if (e == limit) break;
      // The last, short group: lanes past limit are not examined, and the
      // window's last bytes are copied so that no load reads past them.
      if (span - e >= 16) {
        v = FILoad16(s + e);
      } else {
        uint8_t tail[16] = {};
        std::memcpy(tail, s + e, limit - e);
        v = FILoad16(tail);
      }
      special = SpecialBits(v) & ((1u << (limit - e)) - 1);
      if (special == 0) {
        lanes.AddFirst(v, limit - e);
        e = limit;
        break;
      }
    }
    const uint32_t run = static_cast<uint32_t>(std::countr_zero(special));
    lanes.AddFirst(v, run);
    e += run;
    uint32_t step = 1;
    if (s[e] == kCR) {
      if (span - e <= 2) break;
      if (taken < e + 3) taken = e + 3;
      if (s[e + 1] == kCR && s[e + 2] == kLF) {
        ++t.crcrlf;
        step = 3;
      } else if (s[e + 1] == kLF) {
        ++t.crlf;
        step = 2;
      } else {
        ++t.lone_cr;
      }
    } else {
      t.stopped = true;
      if (taken < e + 1) taken = e + 1;
      break;
    }
    ++t.low;
    in_steps += step;
    e += step;
  }
  lanes.Flush();
  t.space = static_cast<uint16_t>(t.space + lanes.space_total);
  t.at = static_cast<uint16_t>(t.at + lanes.at_total);
  t.high = static_cast<uint16_t>(t.high + lanes.high_total);
  t.lone_lf = static_cast<uint16_t>(t.lone_lf + lanes.lf_total);
  t.low = static_cast<uint16_t>(t.low + (e - in_steps - lanes.high_total));
  if (taken < e) taken = e;
  FIReaderConsume(r, taken);
  if (!t.stopped)
    for (uint32_t k = e; k < taken; ++k) held.Push(s[k]);
  return e;
}

Tallies Scan(FIReader* r, uint32_t sample) {
  Tallies t;
  HeldBack held;
  uint32_t consumed = 0;
  while (consumed + 1 < sample) {
    if (held.count == 0) {
      const uint32_t examined = ScanWindow(r, sample - 1 - consumed, t, held);
      consumed += examined;
      if (t.stopped) break;
      if (examined > 0) continue;
    }
    // One byte at a time across the window's end or from the held bytes.
    uint16_t b;
    if (held.count > 0) {
      b = held.Pop();
    } else {
      int16_t x = FIGetByte(r);
      b = x < 0 ? kFailedRead : static_cast<uint16_t>(x);
    }
    if (b == kCR) {
      // Look at the two bytes that follow; a failed read yields no byte.
      uint16_t next[2];
      int n = 0;
      while (n < 2 && held.count > 0) next[n++] = held.Pop();
      while (n < 2) {
        int16_t x = FIGetByte(r);
        if (x < 0) break;
        next[n++] = static_cast<uint16_t>(x);
      }
      if (n == 2 && next[0] == kCR && next[1] == kLF) {
        ++t.crcrlf;
        consumed += 2;
      } else if (n >= 1 && next[0] == kLF) {
        ++t.crlf;
        if (n == 2) held.Push(next[1]);
        consumed += 1;
      } else {
        ++t.lone_cr;
        for (int i = 0; i < n; ++i) held.Push(next[i]);
      }
    } else if (b == kLF) {
      ++t.lone_lf;
    } else if (IsForbiddenControl(b)) {
      t.stopped = true;
      break;
    } else if (b == 0x20) {
      ++t.space;
    } else if (b == 0x40) {
      ++t.at;
    }
    if (b >= 0x80)
      ++t.high;
    else
      ++t.low;
    ++consumed;
  }
  return t;
}
FormatId Decide(const Tallies& t, uint32_t sample) {
  const uint32_t expected = sample / 302 > 10 ? 10 : sample / 302;
  const uint32_t tolerated = expected / 4;
  const uint32_t paired = t.crlf > t.crcrlf ? t.crlf : t.crcrlf;
  const bool consistent =
      (paired >= expected && t.lone_lf <= tolerated && t.lone_cr <= tolerated) ||
      (paired <= tolerated && t.lone_lf >= expected && t.lone_cr <= tolerated) ||
      (paired <= tolerated && t.lone_lf <= tolerated && t.lone_cr >= expected);
  const uint32_t high = t.high, low = t.low, at = t.at;
  FormatId result = FIID_UNKNOWN;
  if (consistent) {
    if (t.at > t.space) {
      if (high >= 2 * (low - at) && at > 2)
        result = FIID_UNKNOWN;
      else
        result = low >= 6 * high ? FIID_TEXT : FIID_UNKNOWN;
    } else {
      result = low >= 4 * high ? FIID_TEXT : FIID_UNKNOWN;
    }
  }
  // Pure 7-bit data without forbidden control bytes is text whatever its line ends.
  if (result == FIID_UNKNOWN && !t.stopped && t.high == 0) result = FIID_TEXT;
  if (result == FIID_TEXT && sample / 4 < (t.stopped ? 1u : 0u)) result = FIID_UNKNOWN;
  return result;
}

// The size of the sample: the data's length as the reader finds it at the
// end, at most kSampleMax.
uint32_t SampleOf(FIReader* reader) {
  FIReaderSeek(reader, 0, FI_SEEK_END);
  const uint32_t length = FIReaderTell(reader);
  return length < kSampleMax ? length : kSampleMax;
}

FormatId ScanFromStart(FIReader* reader, uint32_t sample) {
  FIReaderSeek(reader, 0, FI_SEEK_SET);
  return Decide(Scan(reader, sample), sample);
}

}  // namespace

extern "C" int16_t FIExtTextID(FIReader* reader, FormatId* id) {
  *id = ScanFromStart(reader, SampleOf(reader));
  return 0;
}

FormatId FIExtTextAfterWalk(FIReader* reader) {
  const uint32_t sample = SampleOf(reader);
  // Scan examines the sample's first sample - 1 bytes. Plain bytes hold no
  // forbidden control byte and no high byte, and such data Decide calls text.
  // The bytes were learned from the handle's views, which show what its reads
  // would deliver; where views have since been refused, the scan reads.
  const uint32_t examined = sample > 0 ? sample - 1 : 0;
  if (!reader->views_refused && FIStartKnownPlainText(reader, examined)) return FIID_TEXT;
  return ScanFromStart(reader, sample);
}
