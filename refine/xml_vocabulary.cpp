// XML vocabularies: the root element's name and namespace, its attributes and
// the DOCTYPE, read by libxml2's xmlReader over the file's first
// kFIXmlPrefixBytes, so that encodings, comments, processing instructions and
// internal subsets are a real parser's business. A prefix cut mid-document
// still shows its root. The reader loads nothing from outside (no DTDs, no
// network, no entity substitution) and reports its errors to a handler that
// drops them, set on this reader alone.
#include "refine/xml_vocabulary.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <cstring>
#include <mutex>
#include <string_view>

#include "formats/container_ids.h"
#include "refine/prefix.h"

namespace {

constexpr int kReaderOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
constexpr int kMaxNodesBeforeRoot = 64;  // comments, PIs and the DOCTYPE before the root

void DropError(void*, xmlErrorPtr) {}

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

}  // namespace

FormatId FIXmlVocabularyOf(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return 0;
  InitOnce();
  xmlTextReaderPtr reader = xmlReaderForMemory(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<int>(bytes.size()), nullptr, nullptr, kReaderOptions);
  if (reader == nullptr) return 0;
  xmlTextReaderSetStructuredErrorHandler(reader, DropError, nullptr);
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
  xmlFreeTextReader(reader);
  return id;
}

FIRefined FIRefineXmlVocabulary(const FIRefineInput& input) {
  const FIPrefix prefix = FIReadPrefix(input.handle, kFIXmlPrefixBytes);
  const FormatId id = FIXmlVocabularyOf(prefix.bytes);
  if (id == 0) return {};
  return {id, 0, "refine:xml"};
}
