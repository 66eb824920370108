// Strict JSON over a prefix: RFC 8259 grammar, UTF-8 left unchecked (the
// text test and the encoding judge that), a cut inside a value accepted only
// when the bytes end there and the file goes on.
#include "refine/json_prefix.h"

#include <cstring>

#include "reader/scan.h"

namespace {

// The bytes that end a run of a string's plain characters: the closing
// quote, an escape, and the control bytes a string may not hold.
inline FIBytes16 StringStops(FIBytes16 v) {
  return (FIBytes16)((v == FISplat16('"')) | (v == FISplat16('\\')) | (v < FISplat16(0x20)));
}

// The bytes that are not JSON white space.
inline FIBytes16 NotSpace(FIBytes16 v) {
  return ~(FIBytes16)((v == FISplat16(' ')) | (v == FISplat16('\t')) | (v == FISplat16('\r')) |
                      (v == FISplat16('\n')));
}

enum class Step { kOk, kBad, kCut };

struct Scanner {
  const uint8_t* p;
  const uint8_t* end;
  int depth = 0;

  bool AtEnd() const { return p >= end; }
  // Runs of white space (the indentation of pretty-printed JSON) are passed
  // over sixteen bytes at a time; a value that follows at once is seen by
  // its first byte.
  void Space() {
    if (p >= end || !(*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) return;
    ++p;
    p += FIFindLane(p, static_cast<size_t>(end - p), NotSpace);
  }
  // White space within a line: what may follow a value of JSON Lines.
  void SpaceInLine() {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
  }

  Step Literal(const char* word) {
    const size_t n = std::strlen(word);
    for (size_t i = 0; i < n; ++i, ++p) {
      if (p >= end) return Step::kCut;
      if (*p != static_cast<uint8_t>(word[i])) return Step::kBad;
    }
    return Step::kOk;
  }

  Step String() {
    ++p;  // the opening quote
    while (true) {
      p += FIFindLane(p, static_cast<size_t>(end - p), StringStops);
      if (p >= end) return Step::kCut;
      const uint8_t c = *p++;
      if (c == '"') return Step::kOk;
      if (c < 0x20) return Step::kBad;
      if (c != '\\') continue;
      if (p >= end) return Step::kCut;
      const uint8_t e = *p++;
      if (e == 'u') {
        for (int i = 0; i < 4; ++i, ++p) {
          if (p >= end) return Step::kCut;
          const uint8_t h = *p;
          if (!((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F'))) return Step::kBad;
        }
      } else if (std::strchr("\"\\/bfnrt", e) == nullptr || e == 0) {
        return Step::kBad;
      }
    }
  }

  Step Digits(bool* any) {
    *any = false;
    while (p < end && *p >= '0' && *p <= '9') ++p, *any = true;
    return p >= end ? Step::kCut : Step::kOk;
  }

  Step Number() {
    if (*p == '-') ++p;
    if (p >= end) return Step::kCut;
    if (*p == '0') {
      ++p;
    } else if (*p >= '1' && *p <= '9') {
      bool any;
      if (Digits(&any) == Step::kCut) return Step::kCut;
    } else {
      return Step::kBad;
    }
    if (p >= end) return Step::kCut;
    if (*p == '.') {
      ++p;
      bool any;
      const Step s = Digits(&any);
      if (s == Step::kCut) return Step::kCut;
      if (!any) return Step::kBad;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
      ++p;
      if (p < end && (*p == '+' || *p == '-')) ++p;
      bool any;
      const Step s = Digits(&any);
      if (s == Step::kCut) return Step::kCut;
      if (!any) return Step::kBad;
    }
    return Step::kOk;
  }

  Step Value() {
    Space();
    if (p >= end) return Step::kCut;
    switch (*p) {
      case '{':
      case '[':
        return Container();
      case '"':
        return String();
      case 't':
        return Literal("true");
      case 'f':
        return Literal("false");
      case 'n':
        return Literal("null");
      default:
        return (*p == '-' || (*p >= '0' && *p <= '9')) ? Number() : Step::kBad;
    }
  }

  Step Container() {
    const uint8_t close = *p == '{' ? '}' : ']';
    const bool object = close == '}';
    if (++depth > kFIJsonMaxDepth) return Step::kBad;
    ++p;
    Space();
    if (p >= end) return Step::kCut;
    if (*p == close) {
      ++p;
      --depth;
      return Step::kOk;
    }
    while (true) {
      if (object) {
        Space();
        if (p >= end) return Step::kCut;
        if (*p != '"') return Step::kBad;
        Step s = String();
        if (s != Step::kOk) return s;
        Space();
        if (p >= end) return Step::kCut;
        if (*p++ != ':') return Step::kBad;
      }
      Step s = Value();
      if (s != Step::kOk) return s;
      Space();
      if (p >= end) return Step::kCut;
      if (*p == ',') {
        ++p;
        continue;
      }
      if (*p == close) {
        ++p;
        --depth;
        return Step::kOk;
      }
      return Step::kBad;
    }
  }
};

}  // namespace

FIJsonVerdict FIScanJson(std::span<const uint8_t> bytes, bool whole) {
  Scanner s{bytes.data(), bytes.data() + bytes.size()};
  // A UTF-8 byte-order mark may lead.
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) s.p += 3;
  size_t values = 0;
  while (true) {
    s.Space();
    if (s.AtEnd()) break;
    if (*s.p != '{' && *s.p != '[') return FIJsonVerdict::kInvalid;
    const Step step = s.Container();
    if (step == Step::kBad) return FIJsonVerdict::kInvalid;
    if (step == Step::kCut) {
      if (whole) return FIJsonVerdict::kInvalid;
      return values == 0 ? FIJsonVerdict::kTruncated : FIJsonVerdict::kLines;
    }
    ++values;
    // The next value of JSON Lines starts on a line of its own.
    s.SpaceInLine();
    if (s.AtEnd()) break;
    if (*s.p != '\n') return FIJsonVerdict::kInvalid;
  }
  if (values == 0) return FIJsonVerdict::kInvalid;
  return values == 1 ? FIJsonVerdict::kComplete : FIJsonVerdict::kLines;
}
