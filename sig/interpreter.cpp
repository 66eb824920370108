#include "sig/interpreter.h"

#include <cstring>

#include "sig/registry.h"

namespace {

inline uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline int32_t I32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) |
                              (static_cast<uint32_t>(p[3]) << 24));
}

}  // namespace

FormatId FISigRun(const uint8_t* record, size_t size, FIReader* r, const FISigContext& ctx,
                  uint16_t* check_id) {
  size_t p = 0;
  size_t ext = 0;  // extension cursor, 0..3
  // Operands must lie within the record: a malformed record fails.
  auto has = [&](size_t n) { return size - p >= n; };
  while (p < size) {
    uint8_t op = record[p];
    if (op != SIG_OP) {
      int16_t b = FIGetByte(r);
      if (b < 0 || b != op) return 0;
      ++p;
      continue;
    }
    if (!has(2)) return 0;
    const uint8_t* a = record + p + 2;  // operands
    switch (record[p + 1]) {
      case SIG_LITFF: {
        if (FIGetByte(r) != 0xFF) return 0;
        p += 2;
        break;
      }
      case SIG_SEEK:
      case SIG_SEEKEND: {
        if (!has(kSigOpSize<SIG_SEEK>)) return 0;
        const FISeekOrigin origin = record[p + 1] == SIG_SEEK ? FI_SEEK_SET : FI_SEEK_END;
        if (FIReaderSeek(r, I32(a), origin) != 0) return 0;
        p += kSigOpSize<SIG_SEEK>;
        break;
      }
      case SIG_NOTBYTE: {
        if (!has(kSigOpSize<SIG_NOTBYTE>)) return 0;
        int16_t b = FIGetByte(r);
        if (b < 0 || b == a[0]) return 0;
        p += kSigOpSize<SIG_NOTBYTE>;
        break;
      }
      case SIG_BYTERANGE: {
        if (!has(kSigOpSize<SIG_BYTERANGE>)) return 0;
        for (unsigned i = 0; i < a[0]; ++i) {
          int16_t b = FIGetByte(r);
          if (b < 0 || b < a[1] || b > a[2]) return 0;
        }
        p += kSigOpSize<SIG_BYTERANGE>;
        break;
      }
      case SIG_WORDOUTSIDE: {
        if (!has(kSigOpSize<SIG_WORDOUTSIDE>)) return 0;
        uint16_t lo = U16(a + 1), hi = U16(a + 3);
        for (unsigned i = 0; i < a[0]; ++i) {
          int32_t w = FIReadWordLE(r);
          if (w < 0 || w == 0xFFFF || (lo <= w && w <= hi)) return 0;
        }
        p += kSigOpSize<SIG_WORDOUTSIDE>;
        break;
      }
      case SIG_SKIP: {
        if (!has(kSigOpSize<SIG_SKIP>)) return 0;
        for (unsigned i = 0; i < a[0]; ++i)
          if (FIGetByte(r) < 0) return 0;
        p += kSigOpSize<SIG_SKIP>;
        break;
      }
      case SIG_RESULT: {
        if (!has(kSigOpSize<SIG_RESULT>)) return 0;
        return U16(a);
      }
      case SIG_REWIND: {
        if (FIReaderSeek(r, 0, FI_SEEK_SET) != 0) return 0;
        p += 2;
        break;
      }
      case SIG_CHECK: {
        if (!has(kSigOpSize<SIG_CHECK>)) return 0;
        uint16_t id = U16(a);
        if (FICheckFn check = FIFindCheck(id)) {
          if (check_id != nullptr) *check_id = id;
          return check(r);
        }
        p += 3;  // no check: go on at the id's second byte
        break;
      }
      case SIG_EITHER: {
        if (!has(kSigOpSize<SIG_EITHER>)) return 0;
        int16_t b = FIGetByte(r);
        if (b < 0 || (b != a[0] && b != a[1])) return 0;
        p += kSigOpSize<SIG_EITHER>;
        break;
      }
      case SIG_EXT: {
        if (!has(kSigOpSize<SIG_EXT>)) return 0;
        size_t n = a[0];
        if (!has(kSigOpSize<SIG_EXT> + n) || n > 3 - ext) return 0;
        if (std::memcmp(a + 1, ctx.extension + ext, n) != 0) return 0;
        ext += n;
        p += kSigOpSize<SIG_EXT> + n;
        break;
      }
      case SIG_CLSID: {
        if (!has(kSigOpSize<SIG_CLSID>)) return 0;
        if (!ctx.has_class_id || std::memcmp(a, ctx.class_id, 16) != 0) return 0;
        p += kSigOpSize<SIG_CLSID>;
        break;
      }
      default:  // SIG_END, SIG_TABLEEND and unassigned codes do nothing
        p += 2;
        break;
    }
  }
  return 0;
}
