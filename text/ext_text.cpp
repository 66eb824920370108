// Plain text or not: control bytes, line-end consistency and the share of
// bytes of 128 or more in the first 4096 bytes.
#include <array>

#include "reader/reader.h"

namespace {

constexpr uint32_t kSampleMax = 4096;
constexpr uint16_t kFailedRead = 0xFFFF;  // a failed read is examined as this value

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

// Bytes that only add to the tallies: neither line ends nor forbidden.
constexpr std::array<bool, 256> kOrdinary = [] {
  std::array<bool, 256> table{};
  for (unsigned b = 0; b < 256; ++b) table[b] = !(b == 0x0D || b == 0x0A || IsForbiddenControl(b));
  return table;
}();

Tallies Scan(FIReader* r, uint32_t sample) {
  Tallies t;
  HeldBack held;
  uint32_t consumed = 0;
  while (consumed + 1 < sample) {
    if (held.count == 0) {
      // Bytes that are neither line ends nor forbidden control bytes only
      // add to the tallies: take a run of them straight from the window.
      uint32_t n = 0;
      const uint8_t* s = FIReaderSpan(r, &n);
      const uint32_t room = sample - 1 - consumed;
      if (n > room) n = room;
      uint32_t i = 0;
      while (i < n && kOrdinary[s[i]]) ++i;
      uint16_t spaces = 0, ats = 0, highs = 0;  // a run is at most 2048 bytes
      for (uint32_t k = 0; k < i; ++k) {
        spaces = static_cast<uint16_t>(spaces + (s[k] == 0x20));
        ats = static_cast<uint16_t>(ats + (s[k] == 0x40));
        highs = static_cast<uint16_t>(highs + (s[k] >> 7));
      }
      if (i > 0) {
        t.space = static_cast<uint16_t>(t.space + spaces);
        t.at = static_cast<uint16_t>(t.at + ats);
        t.high = static_cast<uint16_t>(t.high + highs);
        t.low = static_cast<uint16_t>(t.low + (i - highs));
        FIReaderConsume(r, i);
        consumed += i;
        continue;
      }
    }
    uint16_t b;
    if (held.count > 0) {
      b = held.Pop();
    } else {
      int16_t x = FIGetByte(r);
      b = x < 0 ? kFailedRead : static_cast<uint16_t>(x);
    }
    if (b == 0x0D) {
      // Look at the two bytes that follow; a failed read yields no byte.
      uint16_t next[2];
      int n = 0;
      while (n < 2 && held.count > 0) next[n++] = held.Pop();
      while (n < 2) {
        int16_t x = FIGetByte(r);
        if (x < 0) break;
        next[n++] = static_cast<uint16_t>(x);
      }
      if (n == 2 && next[0] == 0x0D && next[1] == 0x0A) {
        ++t.crcrlf;
        consumed += 2;
      } else if (n >= 1 && next[0] == 0x0A) {
        ++t.crlf;
        if (n == 2) held.Push(next[1]);
        consumed += 1;
      } else {
        ++t.lone_cr;
        for (int i = 0; i < n; ++i) held.Push(next[i]);
      }
    } else if (b == 0x0A) {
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

}  // namespace

extern "C" int16_t FIExtTextID(FIReader* reader, FormatId* id) {
  FIReaderSeek(reader, 0, 2);
  const uint32_t length = FIReaderTell(reader);
  const uint32_t sample = length < kSampleMax ? length : kSampleMax;
  FIReaderSeek(reader, 0, 0);
  *id = Decide(Scan(reader, sample), sample);
  return 0;
}
