// XML vocabularies: the root element's name and namespace, its attributes and
// the DOCTYPE, read by libxml2's xmlReader from the file's first
// kFIXmlPrefixBytes at most, so that encodings, comments, processing
// instructions and internal subsets are a real parser's business. A prefix
// cut mid-document still shows its root. The reader loads nothing from
// outside (no DTDs, no network, no entity substitution) and reports its
// errors to a handler that drops them, set on this reader alone.
//
// What it costs is kept to the root: the reader parses whatever it is
// given, so it is given kFeedBlockBytes at a time, straight from the bytes
// or the handle, and stops a block or so past the root's start tag. Each
// thread keeps its own reader and resets it per document. A document that
// opens with a comment or processing instruction it never closes (PHP, say)
// is answered without the reader: fed a block at a time, the reader looks
// through an unclosed instruction from its start again at each block, a
// millisecond for a 16 KB prefix, and finds no root after either. A document
// declared in an encoding whose bytes below 0x80 are always ASCII
// (ISO-8859-n, Windows code pages, EUC, Shift_JIS, GBK, Big5, ...) is read as
// ISO-8859-1, which libxml2 decodes itself: the markup up to the root reads
// the same, and opening an iconv converter for each such document cost ten
// times the rest. The declared name is picked out of the XML declaration
// here, by hand, because libxml2 tells it only once it has opened that
// converter.
#include "refine/xml_vocabulary.h"

#include <libxml/encoding.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>
#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>

#include "formats/container_ids.h"
#include "refine/prefix.h"

namespace {

// XML_PARSE_NODICT: the document's names are its own copies, not entries of
// the reader's dictionary, so that the document neither references nor
// releases the dictionary. libxml2 counts those references under one lock
// for the whole process, which threads reading documents side by side would
// otherwise take twice per document. The names the reader hands out still
// come from its dictionary.
constexpr int kReaderOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA | XML_PARSE_NODICT;
constexpr int kMaxNodesBeforeRoot = 64;  // comments, PIs and the DOCTYPE before the root

void DropError(void*, xmlErrorPtr) {}
void DropMessage(void*, const char*, ...) {}

// While a document is read, libxml2's own channels for errors that belong to
// no parser (a failed encoding conversion, say) are turned off on this
// thread, so that nothing is printed; the host's handlers are put back after.
class QuietErrors {
 public:
  QuietErrors() : generic_(xmlGenericError), generic_context_(xmlGenericErrorContext),
                  structured_(xmlStructuredError), structured_context_(xmlStructuredErrorContext) {
    xmlSetGenericErrorFunc(nullptr, DropMessage);
    xmlSetStructuredErrorFunc(nullptr, DropError);
  }
  ~QuietErrors() {
    xmlSetGenericErrorFunc(generic_context_, generic_);
    xmlSetStructuredErrorFunc(structured_context_, structured_);
  }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  xmlGenericErrorFunc generic_;
  void* generic_context_;
  xmlStructuredErrorFunc structured_;
  void* structured_context_;
};

std::string_view View(const xmlChar* s) {
  return s == nullptr ? std::string_view{} : std::string_view{reinterpret_cast<const char*>(s)};
}

struct Root {
  std::string_view name;       // local name
  std::string_view ns;         // namespace URI
  std::string_view doctype;    // DOCTYPE name
  std::string_view public_id;  // DOCTYPE public identifier
  std::string_view system_id;
  xmlTextReaderPtr reader;

  bool Is(std::string_view n, std::string_view uri) const { return name == n && ns == uri; }
  bool NsStarts(std::string_view prefix) const { return ns.starts_with(prefix); }
  bool PublicHas(std::string_view part) const { return public_id.find(part) != std::string_view::npos; }
  bool HasAttribute(const char* local, const char* uri) const {
    xmlChar* value = xmlTextReaderGetAttributeNs(reader, reinterpret_cast<const xmlChar*>(local),
                                                 reinterpret_cast<const xmlChar*>(uri));
    const bool has = value != nullptr;
    xmlFree(value);
    return has;
  }
  bool HasPlainAttribute(const char* local) const {
    xmlChar* value = xmlTextReaderGetAttribute(reader, reinterpret_cast<const xmlChar*>(local));
    const bool has = value != nullptr;
    xmlFree(value);
    return has;
  }
  bool DeclaresNamespace(const char* prefix, std::string_view uri) const {
    xmlChar* value = xmlTextReaderLookupNamespace(reader, reinterpret_cast<const xmlChar*>(prefix));
    const bool has = value != nullptr && View(value) == uri;
    xmlFree(value);
    return has;
  }
};

constexpr std::string_view kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";

FormatId FlatOpenDocument(const Root& r) {
  xmlChar* value = xmlTextReaderGetAttributeNs(r.reader, reinterpret_cast<const xmlChar*>("mimetype"),
                                               reinterpret_cast<const xmlChar*>(kOfficeNs.data()));
  const std::string_view type = View(value);
  FormatId id = 0;
  if (type == "application/vnd.oasis.opendocument.text") id = fiid::kFlatOdfText;
  if (type == "application/vnd.oasis.opendocument.spreadsheet") id = fiid::kFlatOdfSpreadsheet;
  if (type == "application/vnd.oasis.opendocument.presentation") id = fiid::kFlatOdfPresentation;
  if (type == "application/vnd.oasis.opendocument.graphics") id = fiid::kFlatOdfDrawing;
  xmlFree(value);
  return id;
}

// One line per vocabulary, by root (and namespace or DOCTYPE where needed).
FormatId Vocabulary(const Root& r) {
  if (r.name == "svg" && (r.ns == "http://www.w3.org/2000/svg" || r.PublicHas("DTD SVG"))) return fiid::kSvg;
  if (r.Is("html", "http://www.w3.org/1999/xhtml")) return fiid::kXhtml;
  if (r.name == "rss" && r.ns.empty()) return fiid::kRss;
  if (r.Is("RDF", "http://www.w3.org/1999/02/22-rdf-syntax-ns#") && r.DeclaresNamespace(nullptr, "http://purl.org/rss/1.0/"))
    return fiid::kRss;
  if (r.Is("feed", "http://www.w3.org/2005/Atom")) return fiid::kAtom;
  if (r.name == "kml" && (r.NsStarts("http://www.opengis.net/kml/") || r.NsStarts("http://earth.google.com/kml/")))
    return fiid::kKml;
  if (r.name == "gpx" && r.NsStarts("http://www.topografix.com/GPX/")) return fiid::kGpx;
  if ((r.name == "stylesheet" || r.name == "transform") && r.ns == "http://www.w3.org/1999/XSL/Transform")
    return fiid::kXslt;
  if (r.Is("schema", "http://www.w3.org/2001/XMLSchema")) return fiid::kXsd;
  if (r.ns == "http://relaxng.org/ns/structure/1.0") return fiid::kRelaxNg;
  if (r.Is("math", "http://www.w3.org/1998/Math/MathML")) return fiid::kMathMl;
  if (r.ns == "http://docbook.org/ns/docbook" || r.PublicHas("//DTD DocBook")) return fiid::kDocBook;
  if (r.ns == "http://www.tei-c.org/ns/1.0" || r.name == "TEI.2") return fiid::kTei;
  if (r.PublicHas("//DTD DITA") || r.HasAttribute("DITAArchVersion", "http://dita.oasis-open.org/architecture/2005/"))
    return fiid::kDita;
  if (r.name == "FictionBook" && r.NsStarts("http://www.gribuser.ru/xml/fictionbook/")) return fiid::kFictionBook;
  if (r.Is("root", "http://www.w3.org/1999/XSL/Format")) return fiid::kXslFo;
  if (r.name == "xliff" && r.NsStarts("urn:oasis:names:tc:xliff:document:")) return fiid::kXliff;
  if (r.name == "plist" && (r.ns.empty() || r.PublicHas("//DTD PLIST"))) return fiid::kPlist;
  if (r.name == "COLLADA" && r.NsStarts("http://www.collada.org/")) return fiid::kCollada;
  if (r.name == "X3D") return fiid::kX3d;
  if (r.Is("document", kOfficeNs)) return FlatOpenDocument(r);
  if (r.Is("Workbook", "urn:schemas-microsoft-com:office:spreadsheet")) return fiid::kSpreadsheetMl2003;
  if (r.Is("wordDocument", "http://schemas.microsoft.com/office/word/2003/wordml")) return fiid::kWordMl2003;
  if (r.name == "Workbook" && r.NsStarts("http://www.gnumeric.org/")) return fiid::kGnumeric;
  if (r.name == "abiword") return fiid::kAbiWord;
  if ((r.name == "score-partwise" || r.name == "score-timewise") && r.ns.empty()) return fiid::kMusicXml;
  if (r.Is("xmpmeta", "adobe:ns:meta/")) return fiid::kXmp;
  if (r.name == "Envelope" &&
      (r.ns == "http://schemas.xmlsoap.org/soap/envelope/" || r.ns == "http://www.w3.org/2003/05/soap-envelope"))
    return fiid::kSoap;
  if (r.Is("definitions", "http://schemas.xmlsoap.org/wsdl/") || r.Is("description", "http://www.w3.org/ns/wsdl"))
    return fiid::kWsdl;
  if (r.name == "project" && r.NsStarts("http://maven.apache.org/POM/")) return fiid::kMavenPom;
  if (r.name == "project" && r.ns.empty() && (r.HasPlainAttribute("default") || r.HasPlainAttribute("basedir")))
    return fiid::kAnt;
  if (r.name == "Project" && (r.ns == "http://schemas.microsoft.com/developer/msbuild/2003" ||
                              (r.ns.empty() && r.HasPlainAttribute("Sdk"))))
    return fiid::kMsBuildProject;
  if (r.DeclaresNamespace("android", "http://schemas.android.com/apk/res/android")) return fiid::kAndroidLayout;
  return 0;
}

void InitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

constexpr int kFeedBlockBytes = 128;  // given to the reader at a time
constexpr int kReaderUses = 256;      // documents a thread's reader reads before it is made anew

// The document's bytes as the reader asks for them: first those of head,
// then the handle's (read on from where head ended), up to limit.
struct Feed {
  std::span<const uint8_t> head;
  IOHandle* handle = nullptr;
  size_t limit = 0;
  size_t at = 0;  // bytes handed over

  int Read(char* buffer, int len) {
    const size_t want = std::min<size_t>({static_cast<size_t>(len), kFeedBlockBytes, limit - at});
    size_t got = 0;
    if (at < head.size()) {
      got = std::min(want, head.size() - at);
      std::memcpy(buffer, head.data() + at, got);
    }
    // Blocks fall where they would over the bytes alone: where the reader
    // stops can depend on them.
    if (got < want && handle != nullptr) got += FIRead(handle, buffer + got, want - got);
    at += got;
    return static_cast<int>(got);
  }
};

int ReadFeed(void* context, char* buffer, int len) { return static_cast<Feed*>(context)->Read(buffer, len); }

bool StartsWithNoCase(std::string_view s, std::string_view head) {
  if (s.size() < head.size()) return false;
  for (size_t i = 0; i < head.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(head[i])))
      return false;
  return true;
}

// Encodings in which a byte below 0x80 is always that ASCII character (no
// shift states, no trail bytes among the markup's delimiters), by the name's
// start.
constexpr std::string_view kAsciiTransparentEncodings[] = {
    "iso-8859-", "iso8859-", "iso_8859-", "latin",                     // ISO 8859
    "windows-125", "cp125", "windows-874", "tis-620",                  // Windows, Thai
    "ibm437", "cp437", "ibm850", "cp850", "ibm852", "cp852",           // DOS
    "ibm855", "cp855", "ibm857", "cp857", "ibm866", "cp866",           // DOS
    "koi8", "macintosh", "macroman", "mac-roman", "maccyrillic",       // Cyrillic, Macintosh
    "x-mac-roman", "x-mac-cyrillic",                                   // Macintosh
    "euc-", "eucjp", "euckr", "cp949", "uhc",                          // EUC, Korean
    "shift_jis", "shift-jis", "sjis", "windows-31j", "cp932", "ms932",  // Japanese
    "gb2312", "gbk", "gb18030", "cp936", "big5", "cp950",              // Chinese
};

// The encoding named by the XML declaration that starts bytes; empty when
// there is none. Only the declaration's own, ASCII, bytes are looked at, in
// the first block (a longer declaration is left to libxml2).
std::string_view DeclaredEncoding(std::span<const uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()),
                              std::min<size_t>(bytes.size(), kFeedBlockBytes));
  if (!text.starts_with("<?xml") || text.size() < 6 || !std::isspace(static_cast<unsigned char>(text[5]))) return {};
  const std::string_view decl = text.substr(0, text.find("?>"));
  if (decl.size() == text.size()) return {};
  size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  at += sizeof "encoding" - 1;
  while (at < decl.size() && std::isspace(static_cast<unsigned char>(decl[at]))) ++at;
  if (at >= decl.size() || decl[at] != '=') return {};
  ++at;
  while (at < decl.size() && std::isspace(static_cast<unsigned char>(decl[at]))) ++at;
  if (at >= decl.size() || (decl[at] != '"' && decl[at] != '\'')) return {};
  const size_t end = decl.find(decl[at], at + 1);
  if (end == std::string_view::npos) return {};
  return decl.substr(at + 1, end - at - 1);
}

// The encoding the reader is told to read the document in (null: the
// document's own, as libxml2 finds it).
const char* ReadAs(std::span<const uint8_t> head) {
  const std::string_view declared = DeclaredEncoding(head);
  if (declared.empty() || StartsWithNoCase(declared, "utf-") || StartsWithNoCase(declared, "utf8")) return nullptr;
  for (std::string_view family : kAsciiTransparentEncodings)
    if (StartsWithNoCase(declared, family)) return "ISO-8859-1";
  return nullptr;
}

// Whether the document's first bytes show its encoding (a byte-order mark,
// UTF-16 or UCS-4 without one, EBCDIC). libxml2 looks at them only when a
// reader is made, not when one is reset.
bool ShowsEncoding(std::span<const uint8_t> head) {
  const xmlCharEncoding shown = xmlDetectCharEncoding(head.data(), static_cast<int>(std::min<size_t>(head.size(), 4)));
  return shown != XML_CHAR_ENCODING_NONE && !(shown == XML_CHAR_ENCODING_UTF8 && head[0] == '<');
}

// A reader per thread and set of options (the options a reader was made
// with are not all undone by a reset), reset for each document and made
// anew now and then, so that the names its dictionary keeps stay few.
struct ThreadReader {
  xmlTextReaderPtr reader = nullptr;
  int uses = 0;
  ~ThreadReader() { Free(); }
  void Free() {
    if (reader != nullptr) xmlFreeTextReader(reader);
    reader = nullptr;
  }

  // The reader set to read feed; made anew when fresh is asked for.
  xmlTextReaderPtr Open(Feed* feed, const char* encoding, bool fresh) {
    const int options = kReaderOptions | (encoding != nullptr ? XML_PARSE_IGNORE_ENC : 0);
    if (fresh || uses >= kReaderUses) Free();
    if (reader == nullptr) {
      uses = 0;
      reader = xmlReaderForIO(ReadFeed, nullptr, feed, nullptr, encoding, options);
    } else if (xmlReaderNewIO(reader, ReadFeed, nullptr, feed, nullptr, encoding, options) != 0) {
      Free();
    }
    if (reader == nullptr) return nullptr;
    ++uses;
    xmlTextReaderSetStructuredErrorHandler(reader, DropError, nullptr);
    return reader;
  }
};

// The thread's readers, one for documents read in their own encoding and
// one for those read as ISO-8859-1, kept under a thread-specific key that
// frees them when the thread ends. This code also runs in a module loaded at
// run time, where a thread_local would live in TLS that the dynamic loader
// allocates at first use, which a sanitized build's leak checker can misread
// at exit, and where its destructor's registration would take the dynamic
// loader's lock at a thread's first document.
struct ThreadReaders {
  ThreadReader own_encoding, as_latin1;
};

void FreeReaders(void* readers) { delete static_cast<ThreadReaders*>(readers); }

struct ReadersKey {
  pthread_key_t key{};
  bool made = pthread_key_create(&key, FreeReaders) == 0;
};

// This thread's readers; null when they could not be kept.
ThreadReaders* KeptReaders() {
  static const ReadersKey readers;
  if (!readers.made) return nullptr;
  if (auto* kept = static_cast<ThreadReaders*>(pthread_getspecific(readers.key))) return kept;
  auto* made = new (std::nothrow) ThreadReaders;
  if (made != nullptr && pthread_setspecific(readers.key, made) != 0) {
    delete made;
    made = nullptr;
  }
  return made;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view Text(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The end of the comment or processing instruction (not the XML
// declaration) that the bytes open with after white space, and where it is
// looked for from; no end if they open with neither. Such first bytes,
// white space or "<!--" or "<?" before an ASCII letter, show no encoding of
// their own (of those, libxml2 takes only "<?xm" for a sign of one). The XML
// declaration is left out because the encoding it names applies to the
// bytes after it, its own "?>" too (an EBCDIC one, say). Read as UTF-8 or,
// past a byte that is not, as ISO-8859-1, the end "?>" or "-->" is those
// bytes. It is looked for from the opening on, so that a mark overlapping
// the opening (as in "<!-->") counts as an end and leaves the answer to the
// reader.
struct Opening {
  std::string_view end;
  size_t at = 0;
};

Opening OpeningOf(std::string_view text) {
  const size_t at = text.find_first_not_of(" \t\r\n");
  if (at == std::string_view::npos) return {};
  const std::string_view open = text.substr(at);
  if (open.starts_with("<!--")) return {"-->", at};
  if (open.size() > 2 && open.starts_with("<?") && IsAsciiLetter(open[2]) && !StartsWithNoCase(open.substr(2), "xm"))
    return {"?>", at};
  return {};
}

// Whether the bytes open with a comment or processing instruction that they
// never close, so that the reader can find no element in them, whatever
// follows.
bool OpensUnclosed(std::span<const uint8_t> bytes) {
  const Opening opening = OpeningOf(Text(bytes));
  return !opening.end.empty() && Text(bytes).find(opening.end, opening.at) == std::string_view::npos;
}

FormatId VocabularyOfFeed(Feed* feed) {
  InitOnce();
  const QuietErrors quiet;
  ThreadReaders once;  // for this document alone, where none are kept
  ThreadReaders* readers = KeptReaders();
  if (readers == nullptr) readers = &once;
  const char* encoding = ReadAs(feed->head);
  xmlTextReaderPtr reader = (encoding == nullptr ? readers->own_encoding : readers->as_latin1)
                                .Open(feed, encoding, ShowsEncoding(feed->head));
  if (reader == nullptr) return 0;
  Root root{};
  root.reader = reader;
  FormatId id = 0;
  for (int node = 0; node < kMaxNodesBeforeRoot && xmlTextReaderRead(reader) == 1; ++node) {
    const int type = xmlTextReaderNodeType(reader);
    if (type == XML_READER_TYPE_DOCUMENT_TYPE) {
      root.doctype = View(xmlTextReaderConstLocalName(reader));
      const xmlNode* current = xmlTextReaderCurrentNode(reader);
      if (current != nullptr && current->type == XML_DTD_NODE) {
        const xmlDtd* dtd = reinterpret_cast<const xmlDtd*>(current);
        root.public_id = View(dtd->ExternalID);
        root.system_id = View(dtd->SystemID);
      }
      continue;
    }
    if (type != XML_READER_TYPE_ELEMENT) continue;
    root.name = View(xmlTextReaderConstLocalName(reader));
    root.ns = View(xmlTextReaderConstNamespaceUri(reader));
    id = Vocabulary(root);
    break;
  }
  // The reader keeps the document until it is reset; the feed goes now.
  xmlTextReaderClose(reader);
  return id;
}

// The vocabulary of a document whose first block opens with a comment or
// processing instruction that it does not close: 0 without the reader when
// none of the bytes the reader would be handed close it (head, then the
// handle's, read on until a read gives none, as the feed reads them, up to
// the limit). Otherwise the reader is fed as it would be without this look:
// head, then the handle from where head ended.
__attribute__((noinline)) FormatId VocabularyOpeningUnclosed(std::span<const uint8_t> head, IOHandle* handle) {
  const Opening opening = OpeningOf(Text(head));
  uint8_t bytes[kFIXmlPrefixBytes];
  std::memcpy(bytes, head.data(), head.size());
  size_t have = head.size();
  // One more read of the handle; false once it gives nothing.
  const auto read_on = [&] {
    const size_t got = FIRead(handle, bytes + have, std::min<size_t>(sizeof bytes - have, kFIHandleReadMax));
    have += got;
    return got > 0;
  };
  bool unclosed = true;
  while (unclosed && have < sizeof bytes) {
    // The end is looked for in the new bytes and as far back as it could
    // start unseen.
    const size_t from = std::max(opening.at, have - (opening.end.size() - 1));
    if (!read_on()) break;
    unclosed = Text({bytes, have}).find(opening.end, from) == std::string_view::npos;
  }
  if (unclosed) return 0;
  if (handle->seek(handle, IOSEEK_SET, static_cast<int32_t>(head.size())) == 0) {
    Feed feed{head, handle, kFIXmlPrefixBytes};
    return VocabularyOfFeed(&feed);
  }
  // A handle that cannot go back: the reader is fed the bytes, read on.
  while (have < sizeof bytes && read_on()) {
  }
  Feed feed{{bytes, have}, nullptr, have};
  return VocabularyOfFeed(&feed);
}

}  // namespace

FormatId FIXmlVocabularyOf(std::span<const uint8_t> bytes) {
  if (bytes.empty() || OpensUnclosed(bytes)) return 0;
  Feed feed{bytes, nullptr, bytes.size()};
  return VocabularyOfFeed(&feed);
}

FIRefined FIRefineXmlVocabulary(const FIRefineInput& input) {
  IOHandle* handle = input.handle;
  if (handle->seek(handle, 0, 0) != 0) return {};
  // The first block is read ahead: the XML declaration, if any, is in it.
  uint8_t first[kFeedBlockBytes];
  const size_t have = FIRead(handle, first, sizeof first);
  FormatId id = 0;
  if (have > 0 && OpensUnclosed({first, have})) {
    id = VocabularyOpeningUnclosed({first, have}, handle);
  } else if (have > 0) {
    Feed feed{{first, have}, handle, kFIXmlPrefixBytes};
    id = VocabularyOfFeed(&feed);
  }
  handle->seek(handle, 0, 0);
  if (id == 0) return {};
  return {id, 0, "refine:xml"};
}
