// Lines are built by appending to one string, so that a line costs no
// allocation once that string has grown to the longest line.
#include "cli/output.h"

#include <charconv>
#include <cstring>

#include "cli/escape.h"

namespace {

constexpr const char* kNoExtension = "???";
constexpr const char* kUnknownMime = "application/octet-stream";
constexpr const char* kNoBasis = "none";
// Room a line takes past its path, most of the time: the separator, a name
// and a MIME type; one allocation for the line instead of two.
constexpr size_t kLineRoom = 96;
// file(1)'s line break within one answer of -k.
constexpr const char* kNextAnswer = "\\012- ";
// The name of an ID the catalogue does not list is this and its number.
constexpr const char* kUnnamedPrefix = "format ";

template <typename Integer>
void AppendNumber(std::string& out, Integer value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// The answer's name, escaped for plain output; an ID without one is named
// by its number, which needs no escape in either output.
void AppendName(std::string& out, const zovfi_result& r) {
  if (r.name != nullptr) {
    AppendPlain(out, r.name);
  } else {
    out += kUnnamedPrefix;
    AppendNumber(out, r.id);
  }
}

void AppendJsonName(std::string& out, const zovfi_result& r) {
  if (r.name != nullptr) {
    AppendJson(out, r.name);
  } else {
    out += '"';
    out += kUnnamedPrefix;
    AppendNumber(out, r.id);
    out += '"';
  }
}

const char* MimeOf(const zovfi_result& r) { return r.mime != nullptr ? r.mime : kUnknownMime; }
const char* BasisOf(const zovfi_result& r) { return r.basis != nullptr ? r.basis : kNoBasis; }

std::string_view CharsetOf(const PathResult& r) {
  if (r.kind == PathResult::Identified && r.result.encoding != nullptr) return r.result.encoding;
  return r.charset;
}

// The further answers of -k: every candidate that names another format.
std::vector<const zovfi_result*> OtherAnswers(const PathResult& r) {
  std::vector<const zovfi_result*> others;
  for (const zovfi_result& c : r.candidates) {
    bool seen = c.id == r.result.id;
    for (const zovfi_result* o : others) seen = seen || o->id == c.id;
    if (!seen) others.push_back(&c);
  }
  return others;
}

void AppendErrnoName(std::string& out, int error) {
  if (const char* name = strerrorname_np(error)) {
    AppendJson(out, name);
  } else {
    out += '"';
    AppendNumber(out, error);
    out += '"';
  }
}

// The '/'-separated extensions as a JSON array, empty ones left out.
void AppendJsonExtensions(std::string& out, const char* extensions) {
  out += '[';
  bool first = true;
  std::string_view rest = extensions != nullptr ? extensions : "";
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view one = rest.substr(0, slash);
    if (!one.empty()) {
      if (!first) out += ',';
      AppendJson(out, one);
      first = false;
    }
    rest = slash == std::string_view::npos ? "" : rest.substr(slash + 1);
  }
  out += ']';
}

void AppendJsonAnswer(std::string& out, const zovfi_result& r) {
  out += "\"id\":";
  AppendNumber(out, r.id);
  out += ",\"name\":";
  AppendJsonName(out, r);
  out += ",\"mime\":";
  AppendJson(out, MimeOf(r));
  out += ",\"label\":";
  if (r.label != nullptr) AppendJson(out, r.label);
  else out += "null";
  if (r.puid != nullptr) {
    out += ",\"puid\":";
    AppendJson(out, r.puid);
  }
}

void AppendJsonSize(std::string& out, int64_t size) {
  if (size < 0) return;
  out += ",\"size\":";
  AppendNumber(out, size);
}

void AppendJsonResult(const Options& o, const PathResult& r, std::string& out) {
  out += "{\"path\":";
  AppendJson(out, r.path);
  if (r.kind == PathResult::Error) {
    out += ",\"error\":";
    AppendJson(out, r.detail);
    out += ",\"errno\":";
    AppendErrnoName(out, r.error);
    out += '}';
    return;
  }
  if (r.kind == PathResult::Special) {
    out += ",\"name\":";
    AppendJson(out, r.name);
    out += ",\"mime\":";
    AppendJson(out, r.mime);
    AppendJsonSize(out, r.size);
    out += '}';
    return;
  }
  const zovfi_result& a = r.result;
  out += ',';
  AppendJsonAnswer(out, a);
  out += ",\"extensions\":";
  AppendJsonExtensions(out, a.extensions);
  AppendJsonSize(out, r.size);
  out += ",\"basis\":";
  AppendJson(out, BasisOf(a));
  if (const std::string_view charset = CharsetOf(r); !charset.empty()) {
    out += ",\"encoding\":";
    AppendJson(out, charset);
  }
  if (a.inner != 0) {
    zovfi_result inner;
    zovfi_describe(a.inner, &inner);
    out += ",\"inner\":{";
    AppendJsonAnswer(out, inner);
    out += '}';
  }
  if (o.keep_going || o.mode == Mode::All) {
    out += ",\"candidates\":[";
    for (size_t i = 0; i < r.candidates.size(); ++i) {
      const zovfi_result& c = r.candidates[i];
      out += i ? ",{\"id\":" : "{\"id\":";
      AppendNumber(out, c.id);
      out += ",\"name\":";
      AppendJsonName(out, c);
      out += ",\"basis\":";
      AppendJson(out, BasisOf(c));
      out += '}';
    }
    out += ']';
  }
  out += '}';
}

// What stands after the path for an answer of the library.
void AppendDescription(const Options& o, const PathResult& r, std::string& out) {
  const zovfi_result& a = r.result;
  zovfi_result inner{};
  if (a.inner != 0) zovfi_describe(a.inner, &inner);
  if (o.show_id) {
    AppendNumber(out, a.id);
    out += ' ';
  }
  if (o.extension) {
    const char* e = a.inner != 0 ? inner.extensions : a.extensions;
    out += e != nullptr && *e != 0 ? e : kNoExtension;
    return;
  }
  const std::string_view charset = CharsetOf(r);
  const std::string_view mime =
      !r.plain_mime.empty() ? std::string_view(r.plain_mime) : MimeOf(a.inner != 0 ? inner : a);
  switch (o.mime) {
    case MimeOutput::Type:
      out += mime;
      return;
    case MimeOutput::TypeAndCharset:
      out += mime;
      if (!charset.empty()) {
        out += "; charset=";
        out += charset;
      }
      return;
    case MimeOutput::Charset:
      if (charset.empty()) out += "binary";
      else out += charset;
      return;
    case MimeOutput::None:
      break;
  }
  AppendName(out, a);
  if (a.inner != 0) {
    out += ": ";
    AppendName(out, inner);
  }
  if (o.keep_going)
    for (const zovfi_result* other : OtherAnswers(r)) {
      out += kNextAnswer;
      AppendName(out, *other);
    }
  if (o.mode == Mode::Explain || o.mode == Mode::All) {
    out += " (";
    out += BasisOf(a);
    out += ')';
  }
  if (o.mode == Mode::All)
    for (const zovfi_result& c : r.candidates) {
      out += "\n  ";
      out += BasisOf(c);
      out += ": ";
      AppendNumber(out, c.id);
      out += ' ';
      AppendName(out, c);
    }
}

}  // namespace

void AppendResult(const Options& o, const PathResult& r, std::string& out) {
  if (o.format == Format::Json) {
    AppendJsonResult(o, r, out);
    return;
  }
  if (!o.brief) {
    AppendPlain(out, r.path);
    if (o.print0) out += '\0';
    out += o.separator;
    out += ' ';
  }
  switch (r.kind) {
    case PathResult::Error:
      out += "cannot open `";
      AppendPlain(out, r.path);
      out += "' (";
      out += r.detail;
      out += ')';
      return;
    case PathResult::Special:
      if (o.extension) out += kNoExtension;
      else if (o.mime == MimeOutput::Charset) out += "binary";
      else if (o.mime != MimeOutput::None) out += r.mime;
      else AppendPlain(out, r.name);
      return;
    case PathResult::Identified:
      break;
  }
  AppendDescription(o, r, out);
}

std::string FormatResult(const Options& o, const PathResult& r) {
  std::string out;
  out.reserve(r.path.size() + kLineRoom);
  AppendResult(o, r, out);
  return out;
}
