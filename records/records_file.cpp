// Parsing records files (records/records_file.h). Hand-written: the format is
// this library's own, and the records in it go through the same assembler as
// the built-in table.
#include "records/records_file.h"

#include <algorithm>
#include <map>

#include "sig/notation.h"
#include "sig/opcodes.h"

namespace {

struct Fault {
  size_t line, column;
  std::string reason;
};

struct Cursor {
  std::string_view text;  // one line
  size_t pos = 0;
  size_t line = 0;

  // Columns count characters (UTF-8 sequences), as editors show them.
  Fault At(std::string reason) const {
    size_t column = 1;
    for (size_t i = 0; i < pos && i < text.size(); ++i)
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
    return {line, column, std::move(reason)};
  }
  bool AtEnd() const { return pos >= text.size(); }
  void Blanks() {
    while (!AtEnd() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  }
  bool Take(std::string_view word) {
    if (text.substr(pos, word.size()) != word) return false;
    pos += word.size();
    return true;
  }
};

constexpr size_t kMaxField = 255;

// A decimal ID of the user block.
uint16_t UserId(Cursor& c) {
  const size_t start = c.pos;
  uint32_t v = 0;
  while (!c.AtEnd() && c.text[c.pos] >= '0' && c.text[c.pos] <= '9' && v <= kLastUserId)
    v = v * 10 + static_cast<uint32_t>(c.text[c.pos++] - '0');
  if (c.pos == start) throw c.At("ID expected");
  if (v < kFirstUserId || v > kLastUserId) {
    const std::string digits(c.text.substr(start, c.pos - start));
    c.pos = start;
    throw c.At("ID " + digits + " is outside the user block 6000..9999");
  }
  return static_cast<uint16_t>(v);
}

// A double-quoted value of printable characters; \" and \\ stand for
// themselves.
std::string Quoted(Cursor& c) {
  if (!c.Take("\"")) throw c.At("'\"' expected");
  std::string value;
  for (;;) {
    if (c.AtEnd()) throw c.At("unterminated quote");
    char ch = c.text[c.pos];
    if (ch == '"') {
      ++c.pos;
      return value;
    }
    if (ch == '\\') {
      ++c.pos;
      if (c.AtEnd() || (c.text[c.pos] != '"' && c.text[c.pos] != '\\')) throw c.At("only \\\" and \\\\ are escapes");
      ch = c.text[c.pos];
    } else if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) {
      throw c.At("control character in a value");
    }
    if (value.size() == kMaxField) throw c.At("value longer than 255 characters");
    value.push_back(ch);
    ++c.pos;
  }
}

bool IsToken(std::string_view s, bool slash) {
  if (s.empty()) return false;
  for (char ch : s) {
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.' || ch == '+' ||
                    (slash && ch == '/');
    if (!ok) return false;
  }
  return true;
}

bool IsMime(std::string_view s) {
  const size_t slash = s.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == s.size()) return false;
  for (char ch : s)
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
          std::string_view("/-.+_").find(ch) != std::string_view::npos))
      return false;
  return s.find('/', slash + 1) == std::string_view::npos;
}

struct FormatLine {
  std::string name, mime, label, extensions;
  bool has_label = false;
  size_t line = 0;
};

FormatLine ParseFormat(Cursor& c, uint16_t* id) {
  FormatLine f;
  f.line = c.line;
  c.Blanks();
  *id = UserId(c);
  bool seen[4] = {};
  static constexpr std::string_view kKeys[4] = {"name=", "mime=", "label=", "extensions="};
  for (;;) {
    c.Blanks();
    if (c.AtEnd()) break;
    int key = -1;
    const size_t key_at = c.pos;
    for (int k = 0; k < 4 && key < 0; ++k)
      if (c.Take(kKeys[k])) key = k;
    if (key < 0) throw c.At("name=, mime=, label= or extensions= expected");
    if (seen[key]) {
      c.pos = key_at;
      throw c.At("field given twice");
    }
    seen[key] = true;
    const size_t at = c.pos;
    std::string value = Quoted(c);
    auto bad = [&](const char* why) {
      c.pos = at;
      return c.At(why);
    };
    switch (key) {
      case 0:
        if (value.empty()) throw bad("empty name");
        f.name = std::move(value);
        break;
      case 1:
        if (!IsMime(value)) throw bad("not a MIME type (type/subtype)");
        f.mime = std::move(value);
        break;
      case 2:
        if (!IsToken(value, false)) throw bad("a label is lower-case letters, digits and - . +");
        f.label = std::move(value);
        f.has_label = true;
        break;
      default:
        if (!value.empty() && !IsToken(value, true)) throw bad("extensions are lower-case and '/'-separated");
        f.extensions = std::move(value);
        break;
    }
  }
  if (!seen[0]) throw c.At("a format needs name=");
  if (!seen[1]) throw c.At("a format needs mime=");
  return f;
}

struct RecordLine {
  std::string text;
  size_t line, column;  // where the notation starts
  uint16_t answer;
};

// Assembles the record, appends its bytes to code and answers its answer ID.
uint16_t ParseRecord(Cursor& c, std::vector<uint8_t>& code) {
  c.Blanks();
  const std::string_view text = c.text.substr(c.pos);
  size_t size = 0;
  try {
    size = FISigAssembleRecord(text);
    const size_t at = code.size();
    code.resize(at + size);
    FISigAssembleRecord(text, code.data() + at, size);
  } catch (const FISigNotationError& e) {
    c.pos += std::min(e.offset, text.size());
    throw c.At(e.reason);
  }
  // The record ends with FF 08 id or FF 0C id, then FF E0.
  const uint8_t* end = code.data() + code.size() - 6;
  const uint16_t id = static_cast<uint16_t>(end[2] | end[3] << 8);
  // Faults of the answer point at it: after the arrow, at "check" or the ID.
  const std::string_view arrow = "⇒ ";
  const size_t answer_at = text.rfind(arrow);
  c.pos += answer_at == std::string_view::npos ? 0 : answer_at + arrow.size();
  if (end[1] == SIG_CHECK) throw c.At("a loaded record cannot hand over to a check");
  if (id < kFirstUserId || id > kLastUserId)
    throw c.At("answer " + std::to_string(id) + " is outside the user block 6000..9999");
  return id;
}

}  // namespace

std::unique_ptr<FIRecordsFile> FIParseRecordsFile(std::string_view text, std::string_view name,
                                                  std::string_view table_name,
                                                  const std::function<bool(uint16_t)>& taken,
                                                  std::string* error) {
  std::map<uint16_t, FormatLine> formats;
  std::vector<uint8_t> code;
  std::vector<std::string> texts;
  std::vector<std::pair<uint16_t, Fault>> answers;  // each record's answer, and where it stands
  try {
    if (text.size() > kMaxRecordsFileBytes) throw Fault{1, 1, "file larger than 1 MiB"};
    size_t line_no = 0;
    for (size_t start = 0; start <= text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      Cursor c{text.substr(start, end - start), 0, ++line_no};
      if (!c.text.empty() && c.text.back() == '\r') c.text.remove_suffix(1);
      start = end + 1;
      if (const size_t nul = c.text.find('\0'); nul != std::string_view::npos) {
        c.pos = nul;
        throw c.At("NUL byte");
      }
      c.Blanks();
      if (c.AtEnd() || c.text[c.pos] == '#') continue;
      if (c.Take("format ")) {
        uint16_t id = 0;
        const size_t id_at = c.pos;
        FormatLine f = ParseFormat(c, &id);
        c.pos = id_at;
        c.Blanks();
        if (formats.count(id) != 0) throw c.At("ID " + std::to_string(id) + " has a format line already");
        if (taken(id)) throw c.At("ID " + std::to_string(id) + " is named by a records file loaded before");
        formats.emplace(id, std::move(f));
      } else if (c.Take("record ")) {
        if (texts.size() == kMaxRecordsPerFile) throw c.At("more than 4096 records");
        const size_t text_at = c.pos;
        const uint16_t id = ParseRecord(c, code);
        texts.emplace_back(c.text.substr(text_at));
        answers.emplace_back(id, c.At(""));
      } else {
        throw c.At("'format', 'record' or '#' expected");
      }
      if (end == text.size()) break;
    }
    for (const auto& [id, where] : answers)
      if (formats.count(id) == 0)
        throw Fault{where.line, where.column, "answer " + std::to_string(id) + " has no format line in this file"};
    if (texts.empty()) throw Fault{1, 1, "no records"};
  } catch (const Fault& f) {
    *error = std::string(name) + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) + ": " + f.reason;
    return nullptr;
  }
  code.push_back(SIG_OP);
  code.push_back(SIG_TABLEEND);

  auto file = std::make_unique<FIRecordsFile>();
  for (auto& [id, f] : formats) {
    auto keep = [&](const std::string& s) { return file->strings.emplace_back(s).c_str(); };
    file->rows.push_back(UTFormatInfo{id, keep(f.name), keep(f.mime), keep(f.extensions),
                                      f.has_label ? keep(f.label) : nullptr, nullptr});
  }
  file->block = FIFormatBlock{file->rows.data(), file->rows.size()};
  const size_t count = texts.size();
  file->table = std::make_unique<FISigOwnedTable>(std::string(table_name), std::move(code),
                                                  std::vector<uint32_t>{}, std::move(texts));
  if (file->table->view().count != count) {
    *error = std::string(name) + ":1:1: the records do not assemble into a table";
    return nullptr;
  }
  return file;
}
