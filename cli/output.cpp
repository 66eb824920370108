#include "cli/output.h"

#include <cstring>

#include "cli/escape.h"

namespace {

constexpr const char* kNoExtension = "???";
constexpr const char* kUnknownMime = "application/octet-stream";
// file(1)'s line break within one answer of -k.
constexpr const char* kNextAnswer = "\\012- ";

std::string NameOf(const zovfi_result& r) {
  return r.name != nullptr ? r.name : "format " + std::to_string(r.id);
}

const char* MimeOf(const zovfi_result& r) { return r.mime != nullptr ? r.mime : kUnknownMime; }

std::string CharsetOf(const PathResult& r) {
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

std::string ErrnoName(int error) {
  const char* name = strerrorname_np(error);
  return name != nullptr ? name : std::to_string(error);
}

std::string JsonExtensions(const char* extensions) {
  std::string out = "[";
  std::string_view rest = extensions != nullptr ? extensions : "";
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view one = rest.substr(0, slash);
    if (!one.empty()) out += (out.size() > 1 ? "," : "") + JsonString(one);
    rest = slash == std::string_view::npos ? "" : rest.substr(slash + 1);
  }
  return out + "]";
}

std::string JsonAnswer(const zovfi_result& r) {
  std::string out = "\"id\":" + std::to_string(r.id) + ",\"name\":" + JsonString(NameOf(r)) +
                    ",\"mime\":" + JsonString(MimeOf(r)) +
                    ",\"label\":" + (r.label != nullptr ? JsonString(r.label) : "null");
  if (r.puid != nullptr) out += ",\"puid\":" + JsonString(r.puid);
  return out;
}

std::string FormatJson(const Options& o, const PathResult& r) {
  std::string out = "{\"path\":" + JsonString(r.path);
  if (r.kind == PathResult::Error)
    return out + ",\"error\":" + JsonString(r.detail) + ",\"errno\":" + JsonString(ErrnoName(r.error)) +
           "}";
  if (r.kind == PathResult::Special) {
    out += ",\"name\":" + JsonString(r.name) + ",\"mime\":" + JsonString(r.mime);
    if (r.size >= 0) out += ",\"size\":" + std::to_string(r.size);
    return out + "}";
  }
  const zovfi_result& a = r.result;
  out += "," + JsonAnswer(a) + ",\"extensions\":" + JsonExtensions(a.extensions);
  if (r.size >= 0) out += ",\"size\":" + std::to_string(r.size);
  out += ",\"basis\":" + JsonString(a.basis != nullptr ? a.basis : "none");
  const std::string charset = CharsetOf(r);
  if (!charset.empty()) out += ",\"encoding\":" + JsonString(charset);
  if (a.inner != 0) {
    zovfi_result inner;
    zovfi_describe(a.inner, &inner);
    out += ",\"inner\":{" + JsonAnswer(inner) + "}";
  }
  if (o.keep_going || o.mode == Mode::All) {
    out += ",\"candidates\":[";
    for (size_t i = 0; i < r.candidates.size(); ++i) {
      const zovfi_result& c = r.candidates[i];
      out += (i ? ",{" : "{") + std::string("\"id\":") + std::to_string(c.id) +
             ",\"name\":" + JsonString(NameOf(c)) +
             ",\"basis\":" + JsonString(c.basis != nullptr ? c.basis : "none") + "}";
    }
    out += "]";
  }
  return out + "}";
}

// What stands after the path for an answer of the library.
std::string Describe(const Options& o, const PathResult& r) {
  const zovfi_result& a = r.result;
  zovfi_result inner{};
  if (a.inner != 0) zovfi_describe(a.inner, &inner);
  std::string out = o.show_id ? std::to_string(a.id) + " " : "";
  if (o.extension) {
    const char* e = a.inner != 0 ? inner.extensions : a.extensions;
    return out + (e != nullptr && *e != 0 ? e : kNoExtension);
  }
  const std::string charset = CharsetOf(r);
  const std::string mime = !r.plain_mime.empty() ? r.plain_mime : MimeOf(a.inner != 0 ? inner : a);
  switch (o.mime) {
    case MimeOutput::Type:
      return out + mime;
    case MimeOutput::TypeAndCharset:
      out += mime;
      return charset.empty() ? out : out + "; charset=" + charset;
    case MimeOutput::Charset:
      return out + (charset.empty() ? "binary" : charset);
    case MimeOutput::None:
      break;
  }
  out += EscapePlain(NameOf(a));
  if (a.inner != 0) out += ": " + EscapePlain(NameOf(inner));
  if (o.keep_going)
    for (const zovfi_result* other : OtherAnswers(r)) out += kNextAnswer + EscapePlain(NameOf(*other));
  if (o.mode == Mode::Explain || o.mode == Mode::All)
    out += " (" + std::string(a.basis != nullptr ? a.basis : "none") + ")";
  if (o.mode == Mode::All)
    for (const zovfi_result& c : r.candidates)
      out += "\n  " + std::string(c.basis != nullptr ? c.basis : "none") + ": " + std::to_string(c.id) +
             " " + EscapePlain(NameOf(c));
  return out;
}

}  // namespace

std::string FormatResult(const Options& o, const PathResult& r) {
  if (o.format == Format::Json) return FormatJson(o, r);
  std::string out;
  if (!o.brief) {
    out = EscapePlain(r.path);
    if (o.print0) out += '\0';
    out += o.separator + " ";
  }
  switch (r.kind) {
    case PathResult::Error:
      return out + "cannot open `" + EscapePlain(r.path) + "' (" + r.detail + ")";
    case PathResult::Special:
      if (o.extension) return out + kNoExtension;
      if (o.mime == MimeOutput::Charset) return out + "binary";
      return out + (o.mime != MimeOutput::None ? r.mime : EscapePlain(r.name));
    case PathResult::Identified:
      break;
  }
  return out + Describe(o, r);
}
