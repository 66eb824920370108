// Markup documents recognised by the tags at their start: XML (1150, WML
// 1151) and HTML (1101, with the office namespaces 1147 to 1149). Both read
// at most 256 bytes from offset 0.
#include <cstring>

#include "checks/checks.h"

namespace {

constexpr uint16_t kBudget = 256;

struct TagScan {
  FIReader* reader;
  uint16_t used;              // bytes read since offset 0
  char text[kBudget + 1];     // tag text, folded to lower case, 0-terminated
  bool complete;              // the tag's ">" was read within the budget
};

bool IsSpace(int c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

// The end of the data reads as 0xFF: neither white space nor "<".
int NextByte(TagScan& s) {
  ++s.used;
  int16_t c = FIGetByte(s.reader);
  return c < 0 ? 0xFF : c;
}

bool Exhausted(const TagScan& s) { return s.used >= kBudget; }

// Takes the next tag: white space, "<", then text up to ">" or the end of the
// budget. False when anything else stands between tags or the budget ends in
// white space.
bool NextTag(TagScan& s) {
  int c;
  for (;;) {
    c = NextByte(s);
    if (!IsSpace(c)) break;
    if (Exhausted(s)) return false;
  }
  if (c != '<') return false;
  size_t n = 0;
  s.complete = false;
  while (!Exhausted(s)) {
    c = NextByte(s);
    if (c == '>') {
      s.complete = true;
      break;
    }
    s.text[n++] = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
  }
  s.text[n] = 0;
  return true;
}

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

FormatId OfficeNamespace(const char* text) {
  static const struct {
    FormatId id;
    const char* declaration;
  } kSpaces[] = {
      {kFmtHtmlWord, "xmlns:w=\"urn:schemas-microsoft-com:office:word\""},
      {kFmtHtmlExcel, "xmlns:x=\"urn:schemas-microsoft-com:office:excel\""},
      {kFmtHtmlPowerPoint, "xmlns:p=\"urn:schemas-microsoft-com:office:powerpoint\""},
  };
  for (const auto& space : kSpaces)
    if (std::strstr(text, space.declaration) != nullptr) return space.id;
  return 0;
}

}  // namespace

FormatId FICheckXml(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  TagScan s{reader, 0, {}, false};
  for (;;) {
    if (!NextTag(s)) return 0;
    if (s.complete && (StartsWith(s.text, "?xml") || StartsWith(s.text, "xml"))) break;
    if (Exhausted(s)) return 0;
  }
  if (Exhausted(s) || !NextTag(s)) return 0;
  return (s.complete && StartsWith(s.text, "!doctype wml")) ? kFmtWml : kFmtXml;
}

FormatId FICheckHtml(FIReader* reader) {
  if (FIReaderSeek(reader, 0, FI_SEEK_SET) != 0) return 0;
  TagScan s{reader, 0, {}, false};
  for (;;) {
    s.text[0] = 0;
    if (!NextTag(s)) return 0;
    const char* t = s.text;
    if (!s.complete) return (StartsWith(t, "!--") || StartsWith(t, "html ")) ? kFmtHtml : 0;
    if (StartsWith(t, "html") && IsSpace(static_cast<unsigned char>(t[4]))) {
      if (std::strlen(t) <= 40) return kFmtHtml;
      FormatId office = OfficeNamespace(t + 4);
      return office != 0 ? office : kFmtHtml;
    }
    static const char* const kExact[] = {"html", "htmlplus", "head", "title", "pre"};
    for (const char* name : kExact)
      if (std::strcmp(t, name) == 0) return kFmtHtml;
    if (StartsWith(t, "!--") || StartsWith(t, "!doctype html ")) return kFmtHtml;
    if (Exhausted(s)) return 0;
  }
}
