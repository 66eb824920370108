#include "cli/output.h"

#include "cli/escape.h"
#include "zovut_formats.h"

namespace {

struct Described {
  std::string name, mime, extensions;
};

Described Describe(const PathResult& r) {
  switch (r.kind) {
    case PathResult::Directory:
      return {"directory", "inode/directory", ""};
    case PathResult::Symlink:
      return {"symbolic link to " + r.detail, "inode/symlink", ""};
    case PathResult::Error:
      return {"cannot open (" + r.detail + ")", "", ""};
    case PathResult::Identified:
      break;
  }
  if (const UTFormatInfo* f = UTFindFormat(r.id)) return {f->name, f->mime, f->extensions};
  return {"format " + std::to_string(r.id), "application/octet-stream", ""};
}

}  // namespace

std::string FormatResult(const Options& o, const PathResult& r) {
  const Described d = Describe(r);
  if (o.format == Format::Json) {
    std::string out = "{\"path\":" + JsonString(r.path);
    if (r.kind == PathResult::Error) return out + ",\"error\":" + JsonString(r.detail) + "}";
    if (r.kind == PathResult::Identified) out += ",\"id\":" + std::to_string(r.id);
    out += ",\"name\":" + JsonString(d.name) + ",\"mime\":" + JsonString(d.mime);
    if (o.extension) out += ",\"extensions\":" + JsonString(d.extensions);
    if (o.mode == Mode::Explain || o.mode == Mode::All) {
      out += ",\"record\":" + std::to_string(r.match.record);
      if (r.match.check != 0) out += ",\"check\":" + std::to_string(r.match.check);
    }
    if (o.mode == Mode::All) {
      out += ",\"candidates\":[";
      for (size_t i = 0; i < r.all.size(); ++i) {
        const FIMatch& m = r.all[i];
        out += (i ? ",{" : "{") + std::string("\"record\":") + std::to_string(m.record) +
               ",\"id\":" + std::to_string(m.id);
        if (m.check != 0) out += ",\"check\":" + std::to_string(m.check);
        out += "}";
      }
      out += "]";
    }
    return out + "}";
  }
  std::string out = o.brief ? "" : EscapePlain(r.path) + ": ";
  if (r.kind == PathResult::Error) return out + d.name;
  if (o.show_id && r.kind == PathResult::Identified) out += std::to_string(r.id) + " ";
  if (o.extension)
    out += d.extensions.empty() ? "???" : d.extensions;
  else
    out += o.mime ? d.mime : EscapePlain(d.name);
  if (r.kind != PathResult::Identified) return out;
  if (o.mode == Mode::Explain || o.mode == Mode::All) {
    if (r.match.record == 0)
      out += r.id == FIID_TEXT ? " (no record; the text test)" : " (no record)";
    else
      out += " (record " + std::to_string(r.match.record) +
             (r.match.check ? ", check " + std::to_string(r.match.check) : "") + ")";
  }
  if (o.mode == Mode::All) {
    for (const FIMatch& m : r.all) {
      const UTFormatInfo* f = UTFindFormat(m.id);
      out += "\n  record " + std::to_string(m.record) + ": " + std::to_string(m.id) + " " +
             (f ? std::string(f->name) : "format " + std::to_string(m.id)) +
             (m.check ? " (check " + std::to_string(m.check) + ")" : "");
    }
  }
  return out;
}

std::string FormatError(const PathResult& r) {
  if (r.kind != PathResult::Error) return "";
  return "zovfi: " + EscapePlain(r.path) + ": " + r.detail;
}
