// Kinds of plain text, from the first kFITextPrefixBytes: each test looks for
// markers that the kind's own tools write or require (a #! line, a PEM
// armour line, a BEGIN:VCALENDAR block, a rule with a tab-led recipe), and
// says nothing where the markers are weak. No library reads these markers;
// JSON is checked by the strict scanner of refine/json_prefix.cpp.
#include "refine/text_kind.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "reader/scan.h"
#if FI_WIDE_SCANS
#include <immintrin.h>
#endif

#include "formats/container_ids.h"
#include "refine/byte_search.h"
#include "refine/json_prefix.h"
#include "refine/prefix.h"
#include "refine/text_encoding.h"
#include "refine/xml_vocabulary.h"

namespace {

using std::string_view;

constexpr size_t kMinDelimitedLines = 4;  // lines a CSV/TSV verdict needs
constexpr size_t kMaxLines = 200;         // lines the line-based tests look at

// Whether line starts with start, the first two bytes compared inline: most
// lines differ there, and the full compare is a library call.
inline bool Opens(string_view line, string_view start) {
  if (line.size() < start.size() || start.empty() || line[0] != start[0]) return false;
  return start.size() == 1 || (line[1] == start[1] && line.starts_with(start));
}

// The set bits of x, without the library call that a build for processors
// without a population count instruction would make.
constexpr size_t CountBits(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555u);
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<size_t>((x * 0x0101010101010101u) >> 56);
}
static_assert(CountBits(0) == 0 && CountBits(~uint64_t{0}) == 64 && CountBits(0x8000000000000001u) == 2);

// Where the newlines of a text's prefix are found 64 bytes at a time: a mask
// of them is made, and its bits are written out four at a time whether or
// not they are there, so that the loop over them runs a number of times the
// processor can guess. A block's last steps write up to three entries past
// the newlines it holds (offsets 64 past the block), which the next block or
// the count leaves unread; the array has room for them. The mask is hidden
// from the optimiser after each step: knowing that it is zero, a compiler
// would branch out of the four writes after each newline, which costs a
// wrongly guessed branch on most blocks of real text.
constexpr size_t kNewlineBlock = 64;
constexpr size_t kNewlineStep = 4;

inline void HideFromOptimizer(uint64_t& value) {
#if defined(__GNUC__)
  __asm__("" : "+r"(value));
#endif
}

[[gnu::always_inline]] inline void WriteNewlines(uint64_t mask, size_t base, uint32_t* out) {
  for (; mask != 0; out += kNewlineStep)
    for (size_t k = 0; k < kNewlineStep; ++k) {
      out[k] = static_cast<uint32_t>(base + static_cast<size_t>(std::countr_zero(mask)));
      mask &= mask - 1;
      HideFromOptimizer(mask);
    }
}

// The newlines of the kNewlineBlock bytes at p, as a mask.
inline uint64_t NewlineMask(const uint8_t* p) {
  const FIBytes16 newline = FISplat16('\n');
  uint64_t mask = 0;
  for (size_t k = 0; k < kNewlineBlock; k += 16)
    mask |= static_cast<uint64_t>(FILaneBits(static_cast<FIBytes16>(FILoad16(p + k) == newline))) << k;
  return mask;
}

#if defined(__SSE2__)
// Sixteen bytes at a time; the count of a mask's bits by arithmetic, as a
// build for any x86-64 has no instruction for it. Takes up from *at with
// count found, until max; leaves *at after the last block looked at.
size_t NewlinesNarrow(const char* p, size_t n, uint32_t* out, size_t count, size_t max, size_t* at) {
  const __m128i newline = _mm_set1_epi8('\n');
  auto mask16 = [&](size_t from) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from));
    return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, newline))));
  };
  size_t i = *at;
  for (; i + kNewlineBlock <= n && count < max; i += kNewlineBlock) {
    const uint64_t mask = mask16(i) | mask16(i + 16) << 16 | mask16(i + 32) << 32 | mask16(i + 48) << 48;
    WriteNewlines(mask, i, out + count);
    count += CountBits(mask);
  }
  *at = i;
  return count;
}
#endif

#if FI_WIDE_SCANS
// Thirty-two bytes at a time, with the processor's own bit count and
// trailing-zero count, where it has them (FIWideBitScans).
FI_WIDE_BITS size_t NewlinesWide(const char* p, size_t n, uint32_t* out, size_t max, size_t* at) {
  const __m256i newline = _mm256_set1_epi8('\n');
  size_t i = 0, count = 0;
  for (; i + kNewlineBlock <= n && count < max; i += kNewlineBlock) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
    const uint32_t low_bits = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, newline)));
    const uint32_t high_bits = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, newline)));
    const uint64_t mask = low_bits | static_cast<uint64_t>(high_bits) << 32;
    WriteNewlines(mask, i, out + count);
    count += static_cast<size_t>(__builtin_popcountll(mask));
  }
  *at = i;
  return count;
}
#endif

struct Text {
  string_view all;
  bool whole;
  // The lines of the prefix, split once: line i runs from just after
  // ends[i] to ends[i + 1], where its terminator stands (ends[0] stands one
  // before the start); a last line cut by the prefix is left out. The
  // lines that open with each byte are chained in order, for the tests that
  // look for lines opening with a marker: from the byte's first line, each
  // line names the next that opens with the same byte.
  static constexpr uint32_t kBeforeStart = UINT32_MAX;  // + 1 wraps to 0
  static constexpr uint8_t kNoLine = UINT8_MAX;
  static_assert(kMaxLines < kNoLine);
  // Room for the newlines that a block's last steps write past the count.
  std::array<uint32_t, 1 + kMaxLines + kNewlineBlock + kNewlineStep> ends;
  std::array<uint8_t, 256> first_opening;        // by byte: its first line, or kNoLine
  std::array<uint8_t, kMaxLines> next_opening;   // by line: the next with its byte
  size_t line_count = 0;

  Text(string_view bytes, bool is_whole) : all(bytes), whole(is_whole) {
    const char* p = all.data();
    const size_t n = all.size();
    ends[0] = kBeforeStart;
    size_t count = 0, i = 0;
#if FI_WIDE_SCANS
    if (FIWideBitScans()) count = NewlinesWide(p, n, ends.data() + 1, kMaxLines, &i);
#endif
#if defined(__SSE2__)
    count = NewlinesNarrow(p, n, ends.data() + 1, count, kMaxLines, &i);
#endif
    // The bytes past the last whole block: one more block, ending where the
    // bytes end, with the bytes already looked at masked off.
    if (i < n && n >= kNewlineBlock && count < kMaxLines) {
      const size_t base = n - kNewlineBlock;
      const uint64_t mask = NewlineMask(reinterpret_cast<const uint8_t*>(p) + base) & (~uint64_t{0} << (i - base));
      WriteNewlines(mask, base, ends.data() + 1 + count);
      count += CountBits(mask);
      i = n;
    }
    for (; i < n && count < kMaxLines; ++i)
      if (p[i] == '\n') ends[1 + count++] = static_cast<uint32_t>(i);
    line_count = count < kMaxLines ? count : kMaxLines;
    const size_t after = line_count > 0 ? ends[line_count] + 1u : 0;
    if (whole && after < n && line_count < kMaxLines) ends[1 + line_count++] = static_cast<uint32_t>(n);
    // The chains, built from the last line back. An empty line's first byte
    // is its terminator ('\n' or '\r'), which no test asks for. Locals, as
    // the byte stores could otherwise change them for all the compiler
    // knows; four lines a step.
    first_opening.fill(kNoLine);
    const uint32_t* starts = ends.data();
    uint8_t* first = first_opening.data();
    uint8_t* next = next_opening.data();
#pragma GCC unroll 4
    for (size_t l = line_count; l-- > 0;) {
      const uint8_t initial = static_cast<uint8_t>(p[static_cast<uint32_t>(starts[l] + 1u)]);
      next[l] = first[initial];
      first[initial] = static_cast<uint8_t>(l);
    }
  }

  string_view Line(size_t i) const {
    const size_t at = static_cast<uint32_t>(ends[i] + 1u), stop = ends[i + 1];
    const size_t cr = stop > at && all[stop - 1] == '\r' ? 1 : 0;
    return string_view(all.data() + at, stop - at - cr);
  }

  template <typename Fn>
  void EachLine(Fn fn) const {
    for (size_t i = 0; i < line_count; ++i)
      if (!fn(Line(i))) return;
  }
  // The first line that opens with c, or line_count.
  size_t FirstOpeningWith(char c) const {
    const uint8_t line = first_opening[static_cast<uint8_t>(c)];
    return line == kNoLine ? line_count : line;
  }
  // The next line after line i that opens with the byte it opens with, or
  // line_count.
  size_t NextOpeningAfter(size_t i) const { return next_opening[i] == kNoLine ? line_count : next_opening[i]; }
  // The lines that open with c, in order, until fn answers false.
  template <typename Fn>
  void EachLineOpeningWith(char c, Fn fn) const {
    for (size_t i = FirstOpeningWith(c); i < line_count; i = NextOpeningAfter(i))
      if (!fn(Line(i))) return;
  }
  // Whether some line starts with c: a test whose markers all open a line
  // with characters that no line opens with is settled without the lines.
  bool SomeLineStartsWith(char c) const { return first_opening[static_cast<uint8_t>(c)] != kNoLine; }
  // The first line, cut or not: the prefix up to its first newline.
  string_view FirstLine() const {
    if (line_count > 0) return Line(0);
    string_view line = all;  // no newline in the prefix
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }
  // Whether some line starts with start (one of starts).
  bool HasLineStarting(string_view start) const {
    if (start.empty()) return line_count > 0;
    bool found = false;
    EachLineOpeningWith(start[0], [&](string_view line) {
      found = Opens(line, start);
      return !found;
    });
    return found;
  }
  bool HasLineStartingAny(std::initializer_list<string_view> starts) const {
    for (string_view start : starts)
      if (HasLineStarting(start)) return true;
    return false;
  }
  bool Contains(string_view s) const { return FIContainsBytes(all, s); }
  // Contains, for a needle whose byte at pivot is rare in text.
  bool ContainsBy(string_view s, size_t pivot) const { return FIContainsBytesBy(all, s, pivot); }
};

string_view Word(string_view s, size_t* at) {
  while (*at < s.size() && (s[*at] == ' ' || s[*at] == '\t')) ++*at;
  const size_t start = *at;
  while (*at < s.size() && s[*at] != ' ' && s[*at] != '\t') ++*at;
  return s.substr(start, *at - start);
}

struct Interpreter {
  string_view name;
  bool prefix;  // python3.11, lua5.4, ...
  FormatId id;
};

constexpr Interpreter kInterpreters[] = {
    {"sh", false, fiid::kShellScript},    {"dash", false, fiid::kShellScript}, {"ash", false, fiid::kShellScript},
    {"ksh", false, fiid::kShellScript},   {"bash", false, fiid::kBashScript},  {"zsh", false, fiid::kZshScript},
    {"python", true, fiid::kPythonScript}, {"perl", true, fiid::kPerlScript},  {"ruby", true, fiid::kRubyScript},
    {"node", false, fiid::kNodeScript},   {"nodejs", false, fiid::kNodeScript}, {"awk", false, fiid::kAwkScript},
    {"gawk", false, fiid::kAwkScript},    {"mawk", false, fiid::kAwkScript},   {"nawk", false, fiid::kAwkScript},
    {"tclsh", true, fiid::kTclScript},    {"wish", true, fiid::kTclScript},    {"php", true, fiid::kPhpScript},
    {"lua", true, fiid::kLuaScript},
};

// The first line of all, as Text::FirstLine has it, without the split.
string_view FirstLineOf(string_view all) {
  const void* newline = std::memchr(all.data(), '\n', all.size());
  string_view line = newline == nullptr ? all : all.substr(0, static_cast<const char*>(newline) - all.data());
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

FormatId Script(string_view all) {
  if (!all.starts_with("#!")) return 0;
  const string_view line = FirstLineOf(all);
  size_t at = 2;
  string_view path = Word(line, &at);
  string_view name = path.substr(path.rfind('/') == string_view::npos ? 0 : path.rfind('/') + 1);
  if (name == "env") {
    // env [-S] [-u NAME] [NAME=VALUE] interpreter
    for (int words = 0; words < 8; ++words) {
      name = Word(line, &at);
      if (name == "-u") {
        Word(line, &at);
        continue;
      }
      if (name.starts_with("-") || name.find('=') != string_view::npos) continue;
      break;
    }
  }
  if (name.empty()) return 0;
  for (const Interpreter& i : kInterpreters) {
    if (name == i.name) return i.id;
    if (i.prefix && name.starts_with(i.name)) {
      const string_view rest = name.substr(i.name.size());
      if (rest.find_first_not_of("0123456789.") == string_view::npos) return i.id;
    }
  }
  return 0;
}

FormatId Json(std::span<const uint8_t> bytes, bool whole) {
  switch (FIScanJson(bytes, whole)) {
    case FIJsonVerdict::kComplete:
    case FIJsonVerdict::kTruncated:
      return fiid::kJson;
    case FIJsonVerdict::kLines:
      return fiid::kJsonLines;
    default:
      return 0;
  }
}

FormatId Pem(const Text& t) {
  struct Label {
    string_view line;
    FormatId id;
  };
  static constexpr Label kLabels[] = {
      {"-----BEGIN CERTIFICATE-----", fiid::kPemCertificate},
      {"-----BEGIN X509 CERTIFICATE-----", fiid::kPemCertificate},
      {"-----BEGIN TRUSTED CERTIFICATE-----", fiid::kPemCertificate},
      {"-----BEGIN CERTIFICATE REQUEST-----", fiid::kPemRequest},
      {"-----BEGIN NEW CERTIFICATE REQUEST-----", fiid::kPemRequest},
      {"-----BEGIN PRIVATE KEY-----", fiid::kPemPrivateKey},
      {"-----BEGIN ENCRYPTED PRIVATE KEY-----", fiid::kPemPrivateKey},
      {"-----BEGIN RSA PRIVATE KEY-----", fiid::kPemPrivateKey},
      {"-----BEGIN EC PRIVATE KEY-----", fiid::kPemPrivateKey},
      {"-----BEGIN DSA PRIVATE KEY-----", fiid::kPemPrivateKey},
      {"-----BEGIN OPENSSH PRIVATE KEY-----", fiid::kPemPrivateKey},
      {"-----BEGIN PUBLIC KEY-----", fiid::kPemPublicKey},
      {"-----BEGIN RSA PUBLIC KEY-----", fiid::kPemPublicKey},
  };
  if (!t.SomeLineStartsWith('-')) return 0;
  FormatId id = 0;
  t.EachLineOpeningWith('-', [&](string_view line) {
    if (!Opens(line, "-----BEGIN ")) return true;
    for (const Label& l : kLabels)
      if (line == l.line) id = l.id;
    return false;
  });
  return id;
}

FormatId Calendar(const Text& t) {
  const string_view first = t.FirstLine();
  if (first == "BEGIN:VNOTE") return fiid::kVNote;
  if (first != "BEGIN:VCALENDAR") return 0;
  if (t.HasLineStarting("VERSION:2.0")) return fiid::kICalendar;
  if (t.HasLineStarting("VERSION:1.0")) return fiid::kVCalendar;
  return 0;
}

// A header field name: printable ASCII without the colon, then a colon.
bool IsHeaderField(string_view line, string_view* name) {
  const size_t colon = line.find(':');
  if (colon == 0 || colon == string_view::npos) return false;
  for (size_t i = 0; i < colon; ++i)
    if (line[i] <= ' ' || line[i] > '~') return false;
  *name = line.substr(0, colon);
  return true;
}

FormatId Mail(const Text& t) {
  static constexpr std::array<string_view, 10> kKnown = {"Received", "Return-Path", "From",       "To",
                                                         "Subject",  "Date",        "Message-ID", "MIME-Version",
                                                         "Delivered-To", "Content-Type"};
  const bool mbox = t.FirstLine().starts_with("From ");
  size_t known = 0;
  bool first = true, broken = false;
  t.EachLine([&](string_view line) {
    if (first && mbox) {
      first = false;
      return true;
    }
    first = false;
    if (line.empty()) return false;
    if (line[0] == ' ' || line[0] == '\t') return true;  // a folded line
    string_view name;
    if (!IsHeaderField(line, &name)) {
      broken = true;
      return false;
    }
    for (string_view k : kKnown)
      if (name.size() == k.size() && std::equal(name.begin(), name.end(), k.begin(), [](char a, char b) {
            return (a | 0x20) == (b | 0x20);
          }))
        ++known;
    return true;
  });
  if (broken || known < 2) return 0;
  return mbox ? fiid::kMbox : fiid::kMailMessage;
}

FormatId Encoded(const Text& t) {
  if (t.FirstLine().starts_with("=ybegin ")) return fiid::kYenc;
  // The first =ybegin line with a name, or the first begin line, whichever
  // comes first, decides: uuencoded and xxencoded data are told by the line
  // after the begin line.
  size_t ybegin = t.line_count, begin = t.line_count;
  for (size_t i = t.FirstOpeningWith('='); i < t.line_count; i = t.NextOpeningAfter(i)) {
    const string_view line = t.Line(i);
    if (Opens(line, "=ybegin ") && line.find(" name=") != string_view::npos) {
      ybegin = i;
      break;
    }
  }
  for (size_t i = t.FirstOpeningWith('b'); i < t.line_count && i < ybegin; i = t.NextOpeningAfter(i)) {
    const string_view line = t.Line(i);
    if (Opens(line, "begin ") && line.size() > 10 && line[6] >= '0' && line[6] <= '7') {
      begin = i;
      break;
    }
  }
  if (ybegin < begin) return fiid::kYenc;
  if (begin + 1 >= t.line_count) return 0;
  // A full line: 45 bytes, 60 characters after the length character.
  const string_view line = t.Line(begin + 1);
  if (line.size() == 61 && line[0] == 'M') return fiid::kUuencode;
  if (line.size() == 61 && line[0] == 'h') return fiid::kXxencode;
  return 0;
}

FormatId Diff(const Text& t) {
  // A "+++ " line right after a "--- " line.
  bool found = false;
  for (size_t i = t.FirstOpeningWith('+'); i < t.line_count && !found; i = t.NextOpeningAfter(i))
    found = i > 0 && Opens(t.Line(i), "+++ ") && Opens(t.Line(i - 1), "--- ");
  if (found && (t.Contains("\n@@ -") || t.Contains("\n*** "))) return fiid::kDiff;
  return 0;
}

// The first line that is not blank and not a comment starting with mark.
string_view FirstContent(const Text& t, char mark) {
  string_view found;
  t.EachLine([&](string_view line) {
    size_t at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at == line.size() || line[at] == mark) return true;
    found = line.substr(at);
    return false;
  });
  return found;
}

FormatId TeX(const Text& t) {
  if (t.FirstLine().starts_with("\\input texinfo")) return fiid::kTexinfo;
  if (t.SomeLineStartsWith('\\') &&
      t.HasLineStartingAny({"\\documentclass", "\\documentstyle"}))
    return fiid::kLatex;
  const string_view first = FirstContent(t, '%');
  if (first.starts_with("@")) {
    static constexpr std::array<string_view, 9> kEntries = {"@article{", "@book{",  "@inproceedings{",
                                                            "@misc{",    "@string{", "@techreport{",
                                                            "@phdthesis{", "@incollection{", "@preamble{"};
    string_view lower_first = first;
    for (string_view e : kEntries) {
      if (lower_first.size() < e.size()) continue;
      bool same = true;
      for (size_t i = 0; i < e.size() && same; ++i) same = (lower_first[i] | 0x20) == e[i] || lower_first[i] == e[i];
      if (same) return fiid::kBibtex;
    }
  }
  return 0;
}

FormatId Troff(const Text& t) {
  // Requests, titles and the comments that are not requests open with a dot.
  size_t requests = 0;
  const size_t lines = t.line_count;
  bool title = false;
  t.EachLineOpeningWith('.', [&](string_view line) {
    if (Opens(line, ".TH ") || Opens(line, ".Dd ") || Opens(line, ".Dt ")) title = true;
    if (Opens(line, ".\\\"")) return true;
    if (line.size() >= 3 && line[0] == '.' && line[1] >= 'A' && line[1] <= 'z' &&
        (line.size() == 3 || line[3] == ' ' || line[2] == ' '))
      ++requests;
    return true;
  });
  if (title && requests >= 2) return fiid::kManPage;
  if (requests >= 3 && requests * 4 >= lines) return fiid::kTroff;
  return 0;
}

// A variable assignment at the start of a line: NAME = ..., :=, ?=, +=.
bool IsAssignment(string_view line) {
  size_t at = 0;
  while (at < line.size() && (std::isalnum(static_cast<unsigned char>(line[at])) || line[at] == '_')) ++at;
  if (at == 0) return false;
  while (at < line.size() && line[at] == ' ') ++at;
  if (at < line.size() && line[at] == '=') return true;
  return at + 1 < line.size() && (line[at] == ':' || line[at] == '?' || line[at] == '+') && line[at + 1] == '=';
}

// A rule's targets: make names separated by spaces, then a colon.
bool IsRule(string_view line) {
  const size_t colon = line.find(':');
  if (line.empty() || colon == 0 || colon == string_view::npos) return false;
  if (colon + 1 < line.size() && line[colon + 1] == '=') return false;
  for (size_t i = 0; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (!(std::isalnum(c) || std::strchr("._/%$(){}- ", c) != nullptr)) return false;
  }
  return line[0] != ' ';
}

// Whether some tab-led line that a recipe could be follows a rule: the last
// line before it that is not empty and not tab-led. Each such line is judged
// once, and only where a tab-led line follows it.
bool HasRecipeAfterRule(const Text& t) {
  size_t anchor = t.line_count;  // none yet
  int anchor_is_rule = -1;       // not judged yet
  for (size_t i = 0; i < t.line_count; ++i) {
    const string_view line = t.Line(i);
    if (line.empty()) continue;
    if (line[0] != '\t') {
      anchor = i;
      anchor_is_rule = -1;
      continue;
    }
    if (anchor == t.line_count || line.size() <= 1 || line[1] == ' ' || line[1] == '\t') continue;
    if (anchor_is_rule < 0) anchor_is_rule = IsRule(t.Line(anchor)) ? 1 : 0;
    if (anchor_is_rule == 1) return true;
  }
  return false;
}

// Rules with tab-led recipes, and what only makefiles write beside them:
// .PHONY, variable assignments, automatic variables in a recipe.
FormatId Makefile(const Text& t) {
  if (!t.SomeLineStartsWith('\t')) return 0;  // no recipe
  if (!HasRecipeAfterRule(t)) return 0;
  bool rule = false, recipe = false, strong = false;
  t.EachLine([&](string_view line) {
    if (Opens(line, ".PHONY:")) strong = true;
    if (rule && line.size() > 1 && line[0] == '\t' && line[1] != ' ' && line[1] != '\t') {
      recipe = true;
      if (line.find("$@") != string_view::npos || line.find("$<") != string_view::npos ||
          line.find("$^") != string_view::npos || line.find("$(") != string_view::npos)
        strong = true;
    }
    if (!line.empty() && line[0] != '\t') {
      rule = IsRule(line);
      if (IsAssignment(line)) strong = true;
    }
    return !(recipe && strong);  // nothing later takes either back
  });
  return recipe && strong ? fiid::kMakefile : 0;
}

FormatId Delimited(const Text& t) {
  // The first line that is not empty: a delimiter it lacks ends that
  // delimiter's pass at once (below), so it is not tried.
  size_t first = 0;
  while (first < t.line_count && t.Line(first).empty()) ++first;
  if (first == t.line_count) return 0;
  const string_view head = t.Line(first);
  for (const char delimiter : {'\t', ',', ';'}) {
    if (std::memchr(head.data(), delimiter, head.size()) == nullptr) continue;
    // Prose often has one comma a line; a table of commas needs three
    // fields.
    const size_t min_fields = delimiter == ',' ? 3 : 2;
    size_t lines = 0, fields = 0;
    bool consistent = true;
    t.EachLine([&](string_view line) {
      if (line.empty()) return true;
      // A line without the delimiter has one field, too few for a table.
      if (std::memchr(line.data(), delimiter, line.size()) == nullptr) {
        consistent = false;
        return false;
      }
      size_t count = 1;
      bool quoted = false;
      if (line.find('"') == string_view::npos) {
        count += static_cast<size_t>(std::count(line.begin(), line.end(), delimiter));
      } else {
        for (char c : line) {
          if (c == '"') quoted = !quoted;
          if (c == delimiter && !quoted) ++count;
        }
      }
      if (quoted) consistent = false;  // fields spanning lines are not judged
      if (lines == 0) fields = count;
      if (count != fields || count < min_fields) consistent = false;
      ++lines;
      return consistent;
    });
    if (consistent && lines >= kMinDelimitedLines) return delimiter == '\t' ? fiid::kTsv : fiid::kCsv;
  }
  return 0;
}

FormatId Markdown(const Text& t) {
  // A heading: "# ", "## " or "### " opens a line.
  bool heading = false;
  t.EachLineOpeningWith('#', [&](string_view line) {
    size_t hashes = 1;
    while (hashes < 3 && hashes < line.size() && line[hashes] == '#') ++hashes;
    heading = hashes < line.size() && line[hashes] == ' ';
    return !heading;
  });
  if (!heading) return 0;
  const bool fence = t.HasLineStarting("```");
  bool link = false;
  // Links are looked for line by line only where the prefix holds one,
  // found by its ']', which text seldom holds.
  if (!fence && t.ContainsBy("](", 0))
    t.EachLine([&](string_view line) {
      const size_t close = line.find("](");
      link = close != string_view::npos && line.rfind('[', close) != string_view::npos;
      return !link;
    });
  return fence || link ? fiid::kMarkdown : 0;
}

// name::name, as C++ qualifies names (not ASN.1's " ::= " in a comment).
bool HasScopedName(string_view text) {
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (size_t at = text.find("::"); at != string_view::npos; at = text.find("::", at + 2))
    if (at > 0 && at + 2 < text.size() && word(text[at - 1]) && word(text[at + 2])) return true;
  return false;
}

// Source code by markers that prose and other languages do not write.
FormatId Source(const Text& t) {
  constexpr size_t kExportsX = 8;  // the 'x' of "module.exports ="
  bool include = false, cpp_header = false;
  bool rust_attribute = false;  // a "#![" line, looked for in the same pass
  if (t.SomeLineStartsWith('#')) {  // an #include line
    t.EachLineOpeningWith('#', [&](string_view line) {
      rust_attribute |= Opens(line, "#![");
      if (!Opens(line, "#include <") && !Opens(line, "#include \"")) return true;
      include = true;
      // <vector>, <boost/any.hpp>: headers only C++ has.
      const size_t close = line.find_first_of(">\"", 10);
      const string_view header = line.substr(10, close == string_view::npos ? 0 : close - 10);
      if (header.find('.') == string_view::npos || header.ends_with(".hpp") || header.ends_with(".hh") ||
          header.ends_with(".hxx") || header.starts_with("boost/"))
        cpp_header = true;
      return true;
    });
  }
  if (include) {
    if (cpp_header || HasScopedName(t.all) ||
        t.HasLineStartingAny({"namespace ", "template <", "template<", "class "}))
      return fiid::kCppSource;
    return fiid::kCSource;
  }
  const string_view first = FirstContent(t, '/');
  if (first.starts_with("package ") && first.ends_with(";") &&
      (t.HasLineStarting("import java") || t.Contains("public class ") || t.Contains("public interface ")))
    return fiid::kJavaSource;
  if (first.starts_with("package ") && !first.ends_with(";") &&
      t.HasLineStartingAny({"import (", "import \"", "func "}))
    return fiid::kGoSource;
  if ((rust_attribute || t.HasLineStartingAny({"use std::", "fn main()"})) &&
      (t.Contains("fn ") && (t.Contains("let ") || t.Contains("pub "))))
    return fiid::kRustSource;
  if (first == "'use strict';" || first == "\"use strict\";" ||
      (t.SomeLineStartsWith('e') && t.HasLineStarting("export default ")) || t.ContainsBy("module.exports =", kExportsX))
    return fiid::kJavaScript;
  return 0;
}

}  // namespace

// Text that starts with markup: an XML vocabulary the built-in table left to
// the text test (no XML declaration), or SGML and HTML, which none of the
// line-based kinds below start with.
bool StartsWithMarkup(std::span<const uint8_t> bytes) {
  size_t at = 0;
  while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n')) ++at;
  return at < bytes.size() && bytes[at] == '<';
}

FormatId FITextKindOf(std::span<const uint8_t> bytes, bool whole) {
  if (StartsWithMarkup(bytes)) return FIXmlVocabularyOf(bytes);
  // Definite markers first, then the kinds told by a pattern over lines;
  // the first two need no split into lines.
  const string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (const FormatId id = Script(all)) return id;
  if (const FormatId id = Json(bytes, whole)) return id;
  const Text t(all, whole);
  using Test = FormatId (*)(const Text&);
  static constexpr Test kTests[] = {Pem,   Calendar, Mail,     Encoded,  Diff,   TeX,
                                    Troff, Makefile, Markdown, Source,   Delimited};
  for (Test test : kTests)
    if (const FormatId id = test(t)) return id;
  return 0;
}

FIRefined FIRefineTextKind(const FIRefineInput& input) {
  const FIPrefix prefix = FIReadPrefix(input.handle, kFITextPrefixBytes);
  const std::span<const uint8_t> head(prefix.bytes.data(),
                                      prefix.bytes.size() < kFIEncodingBytes ? prefix.bytes.size() : kFIEncodingBytes);
  // Binary data is not text, unless it is UTF-16 or UTF-32.
  if (!head.empty() && std::memchr(head.data(), 0, head.size()) != nullptr) {
    if (FIIsWideText(head)) return {};
    return {FIID_UNKNOWN, 0, "refine:binary"};
  }
  const FormatId id = FITextKindOf(prefix.bytes, prefix.whole);
  if (id == 0) return {};
  return {id, 0, "refine:text"};
}

FIRefined FIRefineUnicodeText(const FIRefineInput& input) {
  if (input.has_class_id) return {};
  const FIPrefix prefix = FIReadPrefix(input.handle, kFIEncodingBytes);
  if (prefix.bytes.size() < 2) return {};
  if (FIIsWideText(prefix.bytes)) return {FIID_TEXT, 0, "refine:unicode-text"};
  // UTF-8 that the text test's byte statistics pass over: text characters
  // only, and either a byte-order mark or multi-byte sequences.
  if (!FIIsTextWithHighBytes(prefix.bytes)) return {};
  const char* encoding = FIEncodingOf(prefix.bytes, prefix.whole);
  if (encoding == nullptr || std::string_view(encoding) != "utf-8") return {};
  return {FIID_TEXT, 0, "refine:unicode-text"};
}

// PostScript kinds by the first line and the DSC comments that follow it.
FIRefined FIRefinePostScript(const FIRefineInput& input) {
  const FIPrefix prefix = FIReadPrefix(input.handle, kFIPostScriptPrefixBytes);
  const Text t(string_view(reinterpret_cast<const char*>(prefix.bytes.data()), prefix.bytes.size()), prefix.whole);
  const string_view first = t.FirstLine();
  FormatId id = 0;
  if (first.starts_with("%!PS-AdobeFont-1") || first.starts_with("%!FontType1")) {
    id = fiid::kType1Font;
  } else if (first.starts_with("%!PS-TrueTypeFont") || t.Contains("/FontType 42 def")) {
    id = fiid::kType42Font;
  } else if (t.Contains("/FontType 3 def")) {
    id = fiid::kType3Font;
  } else if (t.HasLineStarting("%%Creator: Adobe Illustrator") || t.HasLineStarting("%%AI8_CreatorVersion")) {
    id = fiid::kIllustrator;
  } else if (first.starts_with("%!PS-Adobe-") && first.find(" EPSF-") != string_view::npos) {
    id = fiid::kEps;
  } else if (first.starts_with("%!PS-Adobe-") && first.size() > 11) {
    const char level = first[11];
    if (level == '1') id = fiid::kPostScript1;
    if (level == '2') id = fiid::kPostScript2;
    if (level == '3') id = fiid::kPostScript3;
  }
  if (id == 0) return {};
  return {id, 0, "refine:postscript"};
}
