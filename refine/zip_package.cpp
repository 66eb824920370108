// ZIP packages. libzip reads the central directory through a source over the
// IOHandle that counts and caps the bytes it reads; only small members that
// decide the kind are inflated, each at most kFIZipMaxMemberBytes. A deciding
// member is read only when its name is not doubled in the directory and its
// local header agrees with its central entry (name, method, flags, sizes,
// CRC); an archive libzip refuses, an encrypted, oversized or inconsistent
// deciding member, or one that inflates past its stated size leaves the
// plain ZIP answer. Kinds told by member names alone read no member.
// The archive is opened without ZIP_CHECKCONS: that reads every member's
// local header and converts its DOS time with mktime() (as libzip does for
// every central entry anyway), which looks at the time zone file on each
// call where TZ is unset. Checking the deciding members alone costs two
// reads each and a pass over the names.
// Where a large member's start decides (an iWork package's Document.iwa or
// index.xml), only its first bytes are inflated.
#include "refine/zip_package.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "formats/container_ids.h"
#include "refine/prefix.h"

namespace {

// The archive as libzip sees it: the handle's bytes from base on.
struct Source {
  IOHandle* handle;
  uint64_t base;
  uint64_t size;
  uint64_t at = 0;
  FIZipWork* work;
  zip_error_t error;
  // Set while libzip opens a member: where its first seek went, which is the
  // member's local header (were it anything else, the header check fails and
  // the answer stays the plain one).
  bool watching = false;
  int64_t watched = -1;
};

// Reads size bytes at the archive's offset at, counted and capped as
// libzip's reads are; false when they are not all there.
bool ReadAt(Source* s, uint64_t at, void* data, size_t size) {
  if (at > s->size || size > s->size - at) return false;
  if (s->work->bytes_read + size > kFIZipMaxBytesRead) return false;
  if (s->handle->seek(s->handle, 0, static_cast<int32_t>(s->base + at)) != 0) return false;
  const size_t count = FIRead(s->handle, data, size);
  s->work->bytes_read += count;
  return count == size;
}

zip_int64_t Callback(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  Source* s = static_cast<Source*>(user);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      s->at = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      if (s->at >= s->size) return 0;
      uint64_t want = len;
      if (want > s->size - s->at) want = s->size - s->at;
      if (s->work->bytes_read + want > kFIZipMaxBytesRead) {
        zip_error_set(&s->error, ZIP_ER_READ, 0);
        return -1;
      }
      if (s->handle->seek(s->handle, 0, static_cast<int32_t>(s->base + s->at)) != 0) {
        zip_error_set(&s->error, ZIP_ER_SEEK, 0);
        return -1;
      }
      const size_t count = FIRead(s->handle, data, want);
      s->at += count;
      s->work->bytes_read += count;
      return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      zip_stat_t* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = s->size;
      st->valid |= ZIP_STAT_SIZE;
      return sizeof *st;
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_SEEK: {
      const zip_int64_t to = zip_source_seek_compute_offset(s->at, s->size, data, len, &s->error);
      if (to < 0) return -1;
      if (s->watching && s->watched < 0) s->watched = to;
      s->at = static_cast<uint64_t>(to);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(s->at);
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_SEEK,
                                            ZIP_SOURCE_TELL, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
    default:
      zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | static_cast<uint32_t>(Get16(p + 2)) << 16; }

// A local header: its fixed part, the fields compared with the central entry.
constexpr uint32_t kLocalHeaderMagic = 0x04034b50;
constexpr size_t kLocalHeaderBytes = 30;
constexpr size_t kLocalFlagsAt = 6, kLocalMethodAt = 8, kLocalCrcAt = 14, kLocalCompSizeAt = 18,
                 kLocalSizeAt = 22, kLocalNameLengthAt = 26, kLocalExtraLengthAt = 28;
constexpr uint16_t kFlagEncrypted = 1 << 0;
constexpr uint16_t kFlagDataDescriptor = 1 << 3;
constexpr uint32_t kZip64Marker = 0xFFFFFFFF;  // a size stated in the ZIP64 extra field
constexpr uint16_t kZip64ExtraId = 0x0001;

uint64_t Get64(const uint8_t* p) { return Get32(p) | static_cast<uint64_t>(Get32(p + 4)) << 32; }

// The sizes a ZIP64 extra field states for those of *size and *comp_size
// that are kZip64Marker (uncompressed first, then compressed); false when
// the extra fields hold no such field or it is too short.
bool Zip64Sizes(std::string_view extra, uint64_t* size, uint64_t* comp_size) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(extra.data());
  for (size_t at = 0; at + 4 <= extra.size();) {
    const uint16_t id = Get16(p + at);
    const size_t length = Get16(p + at + 2);
    at += 4;
    if (length > extra.size() - at) return false;
    if (id == kZip64ExtraId) {
      size_t field = at;
      for (uint64_t* value : {size, comp_size}) {
        if (*value != kZip64Marker) continue;
        if (field + 8 > at + length) return false;
        *value = Get64(p + field);
        field += 8;
      }
      return true;
    }
    at += length;
  }
  return false;
}

struct Archive {
  zip_t* zip = nullptr;
  FIZipWork* work;
  Source* source;
  bool damaged = false;  // a deciding member could not be read as stated

  ~Archive() { Close(); }
  void Close() {
    if (zip != nullptr) zip_discard(zip);
    zip = nullptr;
  }

  bool Has(const char* name) const { return zip_name_locate(zip, name, ZIP_FL_ENC_RAW) >= 0; }

  // The members' names in directory order, at most kFIZipMaxNamesScanned
  // over the whole refinement, until kind answers a format for one.
  template <typename Kind>
  FormatId FirstKindByName(Kind kind) {
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count && work->names_scanned < kFIZipMaxNamesScanned; ++i) {
      ++work->names_scanned;
      const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
      if (name == nullptr) continue;
      if (const FormatId id = kind(std::string_view(name))) return id;
    }
    return 0;
  }

  // No other entry of the directory has the name: a doubled deciding member
  // could be read either way.
  bool Unique(zip_int64_t index, const char* name) const {
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      if (i == index) continue;
      const char* other = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
      if (other != nullptr && std::strcmp(other, name) == 0) return false;
    }
    return true;
  }

  // The local header at `at` agrees with the member's central entry: the
  // same name, method and encryption, the same CRC and sizes (where a size
  // is stated as 0xFFFFFFFF, the ZIP64 extra field's; with a data
  // descriptor, any of the three may be left zero, as streaming writers
  // leave them), and its data within the archive.
  bool LocalHeaderAgrees(uint64_t at, const char* name, const zip_stat_t& st) {
    uint8_t h[kLocalHeaderBytes];
    if (!ReadAt(source, at, h, sizeof h) || Get32(h) != kLocalHeaderMagic) return false;
    const uint16_t flags = Get16(h + kLocalFlagsAt);
    if ((flags & kFlagEncrypted) != 0 || Get16(h + kLocalMethodAt) != st.comp_method) return false;
    const size_t name_length = Get16(h + kLocalNameLengthAt), extra_length = Get16(h + kLocalExtraLengthAt);
    if (name_length != std::strlen(name)) return false;
    std::string local(name_length + extra_length, '\0');
    if (!ReadAt(source, at + sizeof h, local.data(), local.size()) || local.compare(0, name_length, name) != 0)
      return false;
    const uint32_t crc = Get32(h + kLocalCrcAt);
    uint64_t comp_size = Get32(h + kLocalCompSizeAt), size = Get32(h + kLocalSizeAt);
    if ((comp_size == kZip64Marker || size == kZip64Marker) &&
        !Zip64Sizes(std::string_view(local).substr(name_length), &size, &comp_size))
      return false;
    const bool descriptor = (flags & kFlagDataDescriptor) != 0;
    const auto agrees = [descriptor](uint64_t stated, uint64_t central) {
      return stated == central || (descriptor && stated == 0);
    };
    if (!agrees(crc, st.crc) || !agrees(comp_size, st.comp_size) || !agrees(size, st.size)) return false;
    const uint64_t data = at + sizeof h + name_length + extra_length;
    return data <= source->size && st.comp_size <= source->size - data;
  }

  // Opens a deciding member that is stored or deflated, unencrypted, named
  // once and consistent with its local header; else nothing (and damaged
  // where it is doubled or inconsistent).
  zip_file_t* Open(zip_int64_t index, const char* name, zip_stat_t* st) {
    if (zip_stat_index(zip, index, ZIP_FL_ENC_RAW, st) != 0) return nullptr;
    const zip_uint64_t want = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD |
                              ZIP_STAT_ENCRYPTION_METHOD;
    if ((st->valid & want) != want || st->encryption_method != ZIP_EM_NONE) return nullptr;
    if (st->comp_method != ZIP_CM_STORE && st->comp_method != ZIP_CM_DEFLATE) return nullptr;
    if (!Unique(index, name)) {
      Damaged();
      return nullptr;
    }
    source->watching = true;
    source->watched = -1;
    zip_file_t* file = zip_fopen_index(zip, index, 0);
    source->watching = false;
    if (file == nullptr) return nullptr;
    // An empty member's header is not read by libzip; its bytes are none.
    if (st->comp_size != 0 &&
        (source->watched < 0 || !LocalHeaderAgrees(static_cast<uint64_t>(source->watched), name, *st))) {
      zip_fclose(file);
      Damaged();
      return nullptr;
    }
    ++work->members_opened;
    return file;
  }

  // The member's bytes, when it is small, opens as Open() asks and inflates
  // to exactly its stated size; else nothing (and damaged where the member
  // exists but cannot be read as stated).
  bool Read(const char* name, std::string* out) {
    const zip_int64_t index = zip_name_locate(zip, name, ZIP_FL_ENC_RAW);
    if (index < 0) return false;
    zip_stat_t st;
    if (zip_stat_index(zip, index, ZIP_FL_ENC_RAW, &st) != 0) return Damaged();
    if ((st.valid & ZIP_STAT_SIZE) != 0 && st.size > kFIZipMaxMemberBytes) return false;
    zip_file_t* file = Open(index, name, &st);
    if (file == nullptr) return Damaged();
    // One byte more than stated shows a member that inflates past its size.
    out->resize(st.size + 1);
    size_t have = 0;
    bool ok = true;
    while (have < out->size()) {
      const zip_int64_t n = zip_fread(file, out->data() + have, out->size() - have);
      if (n < 0) {
        ok = false;
        break;
      }
      if (n == 0) break;
      have += static_cast<size_t>(n);
      work->bytes_inflated += static_cast<uint64_t>(n);
    }
    zip_fclose(file);
    if (!ok || have != st.size) return Damaged();
    out->resize(have);
    return true;
  }

  // The first bytes of a member (at most n), whatever its stated size: for
  // members that may be large but whose start decides. Nothing when it does
  // not open as Open() asks (damaged where it is doubled or inconsistent),
  // or when it is unreadable.
  bool ReadStart(const char* name, size_t n, std::string* out) {
    const zip_int64_t index = zip_name_locate(zip, name, ZIP_FL_ENC_RAW);
    if (index < 0) return false;
    zip_stat_t st;
    zip_file_t* file = Open(index, name, &st);
    if (file == nullptr) return false;
    out->resize(n);
    size_t have = 0;
    while (have < n) {
      const zip_int64_t got = zip_fread(file, out->data() + have, n - have);
      if (got <= 0) break;
      have += static_cast<size_t>(got);
      work->bytes_inflated += static_cast<uint64_t>(got);
    }
    zip_fclose(file);
    out->resize(have);
    return have > 0;
  }

  bool Damaged() {
    damaged = true;
    return false;
  }
};

struct Kind {
  std::string_view key;
  FormatId id;
};

// The `mimetype` member of OpenDocument, EPUB and OpenOffice.org 1.x files.
constexpr Kind kMimetypes[] = {
    {"application/vnd.oasis.opendocument.text", fiid::kOdfText},
    {"application/vnd.oasis.opendocument.spreadsheet", fiid::kOdfSpreadsheet},
    {"application/vnd.oasis.opendocument.presentation", fiid::kOdfPresentation},
    {"application/vnd.oasis.opendocument.graphics", fiid::kOdfDrawing},
    {"application/vnd.oasis.opendocument.formula", fiid::kOdfFormula},
    {"application/vnd.oasis.opendocument.base", fiid::kOdfDatabase},
    {"application/vnd.oasis.opendocument.database", fiid::kOdfDatabase},
    {"application/vnd.oasis.opendocument.text-template", fiid::kOdfTextTemplate},
    {"application/vnd.oasis.opendocument.spreadsheet-template", fiid::kOdfSpreadsheetTemplate},
    {"application/vnd.oasis.opendocument.presentation-template", fiid::kOdfPresentationTemplate},
    {"application/vnd.oasis.opendocument.graphics-template", fiid::kOdfDrawingTemplate},
    {"application/vnd.oasis.opendocument.chart", fiid::kOdfChart},
    {"application/vnd.oasis.opendocument.text-master", fiid::kOdfMasterDocument},
    {"application/vnd.oasis.opendocument.text-web", fiid::kOdfWebTemplate},
    {"application/epub+zip", fiid::kEpub},
    {"application/vnd.sun.xml.writer", fiid::kSxWriter},
    {"application/vnd.sun.xml.calc", fiid::kSxCalc},
    {"application/vnd.sun.xml.impress", fiid::kSxImpress},
    {"application/vnd.sun.xml.draw", fiid::kSxDraw},
};

// The main part's content type in [Content_Types].xml.
constexpr Kind kMainParts[] = {
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml", fiid::kDocx},
    {"application/vnd.ms-word.document.macroEnabled.main+xml", fiid::kDocm},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml", fiid::kDotx},
    {"application/vnd.ms-word.template.macroEnabledTemplate.main+xml", fiid::kDotm},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml", fiid::kXlsx},
    {"application/vnd.ms-excel.sheet.macroEnabled.main+xml", fiid::kXlsm},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml", fiid::kXltx},
    {"application/vnd.ms-excel.template.macroEnabled.main+xml", fiid::kXltm},
    {"application/vnd.ms-excel.sheet.binary.macroEnabled.main", fiid::kXlsb},
    {"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml", fiid::kPptx},
    {"application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml", fiid::kPptm},
    {"application/vnd.openxmlformats-officedocument.presentationml.template.main+xml", fiid::kPotx},
    {"application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml", fiid::kPpsx},
    {"application/vnd.ms-visio.drawing.main+xml", fiid::kVsdx},
    {"application/vnd.ms-package.xps-fixeddocumentsequence+xml", fiid::kXps},
};

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.remove_suffix(1);
  return s;
}

FormatId ByMimetype(Archive& a) {
  std::string text;
  if (!a.Read("mimetype", &text)) return 0;
  const std::string_view type = Trimmed(text);
  for (const Kind& k : kMimetypes)
    if (type == k.key) return k.id;
  return 0;
}

// A content type appears as an attribute value: quoted on both sides.
bool HasQuoted(std::string_view text, std::string_view value) {
  for (size_t at = text.find(value); at != std::string_view::npos; at = text.find(value, at + 1)) {
    if (at == 0 || at + value.size() >= text.size()) continue;
    const char before = text[at - 1], after = text[at + value.size()];
    if ((before == '"' || before == '\'') && after == before) return true;
  }
  return false;
}

FormatId ByContentTypes(Archive& a) {
  std::string types;
  if (!a.Read("[Content_Types].xml", &types)) return 0;
  for (const Kind& k : kMainParts) {
    if (!HasQuoted(types, k.key)) continue;
    if (k.id != fiid::kXps) return k.id;
    std::string rels;
    if (a.Read("_rels/.rels", &rels) && rels.find("schemas.openxps.org") != std::string::npos)
      return fiid::kOpenXps;
    return fiid::kXps;
  }
  return 0;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Members the archive's kind is named by, where no content type says it.
FormatId ByLayout(Archive& a) {
  if (a.Has("AndroidManifest.xml") && a.Has("classes.dex")) return fiid::kApk;
  if (a.Has("AppxManifest.xml") || a.Has("AppxMetadata/AppxBundleManifest.xml")) return fiid::kAppx;
  if (a.Has("META-INF/application.xml")) return fiid::kEar;
  if (a.Has("WEB-INF/web.xml")) return fiid::kWar;
  if (a.Has("META-INF/MANIFEST.MF")) {
    std::string manifest;
    if (a.Read("META-INF/MANIFEST.MF", &manifest) && manifest.starts_with("Manifest-Version:"))
      return fiid::kJar;
    if (a.damaged) return 0;
  }
  if (a.Has("META-INF/container.xml")) {
    std::string container;
    if (a.Read("META-INF/container.xml", &container) &&
        container.find("urn:oasis:names:tc:opendocument:xmlns:container") != std::string::npos)
      return fiid::kEpub;
  }
  if (a.Has("install.rdf")) return fiid::kXpi;
  if (a.Has("manifest.json")) {
    std::string manifest;
    if (a.Read("manifest.json", &manifest) && manifest.find("\"manifest_version\"") != std::string::npos)
      return fiid::kWebExtension;
  }
  if (a.Has("doc.kml")) return fiid::kKmz;
  // A NuGet package keeps its .nuspec at the root; a KMZ may name its KML
  // otherwise, at the root too.
  return a.FirstKindByName([](std::string_view n) -> FormatId {
    if (n.find('/') != std::string_view::npos) return 0;
    if (EndsWith(n, ".nuspec")) return fiid::kNupkg;
    if (EndsWith(n, ".kml")) return fiid::kKmz;
    return 0;
  });
}

bool StartsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// iWork 2013+ documents keep their objects in IWA files: chunks of a zero
// byte and a 24-bit length, each a raw Snappy stream of protobuf messages,
// the first an ArchiveInfo whose MessageInfo gives the object's type. A raw
// Snappy stream must begin with a literal (there is nothing yet to copy), so
// the first bytes of the messages stand in the member as they are; only that
// literal's header is read here, which is why no Snappy decoder is needed.
// The type of Document.iwa's first object names the application's document
// archive: 10000 for Pages, 1 for Numbers and Keynote alike.
constexpr uint64_t kIwaPagesDocument = 10000;
constexpr uint64_t kIwaSharedDocument = 1;
constexpr size_t kIwaHeadBytes = 64;

bool Varint(std::string_view s, size_t* at, uint64_t* value) {
  *value = 0;
  for (int shift = 0; shift < 64 && *at < s.size(); shift += 7) {
    const uint8_t b = static_cast<uint8_t>(s[(*at)++]);
    *value |= static_cast<uint64_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) return true;
  }
  return false;
}

// The type of the first object of an IWA file's head; false where the head
// does not show it.
bool FirstIwaType(std::string_view head, uint64_t* type) {
  if (head.size() < 4 || head[0] != 0) return false;
  size_t at = 4;
  uint64_t value = 0;
  if (!Varint(head, &at, &value) || at >= head.size()) return false;  // the stream's inflated length
  const uint8_t tag = static_cast<uint8_t>(head[at++]);
  if ((tag & 3) != 0) return false;  // not a literal
  uint64_t literal = tag >> 2;
  if (literal >= 60) {
    const size_t bytes = literal - 59;
    literal = 0;
    for (size_t i = 0; i < bytes; ++i) {
      if (at >= head.size()) return false;
      literal |= static_cast<uint64_t>(static_cast<uint8_t>(head[at++])) << (8 * i);
    }
  }
  ++literal;
  std::string_view messages = head.substr(at);
  if (messages.size() > literal) messages = messages.substr(0, literal);
  // ArchiveInfo's length, then its fields: identifier (1, varint) and
  // message_infos (2, length-delimited), whose first field is the type.
  constexpr uint64_t kIdentifierKey = 1 << 3 | 0, kMessageInfoKey = 2 << 3 | 2, kTypeKey = 1 << 3 | 0;
  at = 0;
  if (!Varint(messages, &at, &value)) return false;
  while (at < messages.size()) {
    uint64_t key = 0;
    if (!Varint(messages, &at, &key)) return false;
    if (key == kIdentifierKey) {
      if (!Varint(messages, &at, &value)) return false;
    } else if (key == kMessageInfoKey) {
      if (!Varint(messages, &at, &value) || !Varint(messages, &at, &key) || key != kTypeKey) return false;
      return Varint(messages, &at, type);
    } else {
      return false;
    }
  }
  return false;
}

// A member whose name begins with one of these makes an iWork package a
// Keynote presentation: only Keynote keeps slides.
constexpr std::string_view kKeynoteSlideMembers[] = {"Index/Slide", "Index/MasterSlide", "Index/TemplateSlide"};

// iWork '09 packages: Keynote's index.apxl, or an index.xml whose root is
// Pages' or Numbers' document element in its namespace.
constexpr size_t kIWork09HeadBytes = 2048;

FormatId ByIWork09Root(Archive& a) {
  if (a.Has("index.apxl") || a.Has("index.apxl.gz")) return fiid::kKeynote09;
  std::string head;
  if (!a.Has("index.xml") || !a.ReadStart("index.xml", kIWork09HeadBytes, &head)) return 0;
  if (head.find("<sl:document") != std::string::npos &&
      HasQuoted(head, "http://developer.apple.com/namespaces/sl"))
    return fiid::kPages09;
  if (head.find("<ls:document") != std::string::npos &&
      HasQuoted(head, "http://developer.apple.com/namespaces/ls"))
    return fiid::kNumbers09;
  return 0;
}

// iWork 2013+ and Sketch 43+ packages, by their members' names (and, for
// iWork, the type of Document.iwa's first object).
FormatId ByAppleOrSketch(Archive& a) {
  const bool iwork = a.Has("Index/Document.iwa");
  const bool sketch = !iwork && a.Has("document.json") && a.Has("meta.json");
  if (!iwork && !sketch) return ByIWork09Root(a);
  const FormatId by_name = a.FirstKindByName([&](std::string_view n) -> FormatId {
    if (sketch && StartsWith(n, "pages/") && EndsWith(n, ".json")) return fiid::kSketch;
    if (iwork && EndsWith(n, ".iwa"))
      for (std::string_view slide : kKeynoteSlideMembers)
        if (StartsWith(n, slide)) return fiid::kKeynote;
    return 0;
  });
  if (by_name != 0 || sketch) return by_name;
  std::string head;
  uint64_t type = 0;
  if (a.ReadStart("Index/Document.iwa", kIwaHeadBytes, &head) && FirstIwaType(head, &type)) {
    if (type == kIwaPagesDocument) return fiid::kPages;
    if (type == kIwaSharedDocument) return fiid::kNumbers;
  }
  return fiid::kIWork;
}

// Self-extracting archives whose stub was put in front of the archive
// without adjusting its offsets: the archive starts where the built-in check
// finds its first local header, after a stub of a known size or at the
// offset the stub's header holds at byte 100.
constexpr uint32_t kSfxStubSizes[] = {12784, 15512};
constexpr uint32_t kSfxStartWordAt = 100;
constexpr uint8_t kLocalHeader[] = {'P', 'K', 3, 4};

bool LocalHeaderAt(IOHandle* handle, uint32_t at) {
  uint8_t magic[sizeof kLocalHeader] = {};
  return handle->seek(handle, 0, static_cast<int32_t>(at)) == 0 && FIRead(handle, magic, sizeof magic) == sizeof magic &&
         std::memcmp(magic, kLocalHeader, sizeof magic) == 0;
}

// The kind of the archive that starts at base; *opened tells whether libzip
// took it as an archive at all.
FormatId RefineFrom(IOHandle* handle, uint32_t base, uint32_t size, FIZipWork* work, bool* opened) {
  Source source{handle, base, size, 0, work, {}};
  zip_error_init(&source.error);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_function_create(Callback, &source, &error);
  if (src == nullptr) {
    zip_error_fini(&error);
    zip_error_fini(&source.error);
    return 0;
  }
  Archive archive;
  archive.work = work;
  archive.source = &source;
  archive.zip = zip_open_from_source(src, ZIP_RDONLY, &error);
  if (archive.zip == nullptr) zip_source_free(src);
  zip_error_fini(&error);
  FormatId id = 0;
  *opened = archive.zip != nullptr;
  if (archive.zip != nullptr) {
    id = ByMimetype(archive);
    if (id == 0 && !archive.damaged) id = ByContentTypes(archive);
    if (id == 0 && !archive.damaged) id = ByAppleOrSketch(archive);
    if (id == 0 && !archive.damaged) id = ByLayout(archive);
    if (archive.damaged) id = 0;
  }
  // The archive is closed (and the source freed) before the source's state goes.
  archive.Close();
  zip_error_fini(&source.error);
  return id;
}

}  // namespace

FIRefined FIRefineZip(const FIRefineInput& input, FIZipWork* work) {
  FIZipWork local;
  if (work == nullptr) work = &local;
  IOHandle* handle = input.handle;
  const uint32_t size = FIHandleSize(handle);
  if (size == 0) return {};
  bool opened = false;
  FormatId id = RefineFrom(handle, 0, size, work, &opened);
  if (!opened && input.first == fiid::kZipSfx) {
    uint32_t starts[std::size(kSfxStubSizes) + 1] = {};
    std::copy(std::begin(kSfxStubSizes), std::end(kSfxStubSizes), starts);
    uint8_t word[2] = {};
    if (handle->seek(handle, 0, kSfxStartWordAt) == 0 && FIRead(handle, word, sizeof word) == sizeof word)
      starts[std::size(kSfxStubSizes)] = static_cast<uint32_t>(word[0] | word[1] << 8);
    for (uint32_t base : starts) {
      if (base == 0 || base >= size || !LocalHeaderAt(handle, base)) continue;
      id = RefineFrom(handle, base, size - base, work, &opened);
      if (opened) break;
    }
  }
  handle->seek(handle, 0, 0);
  if (id == 0) return {};
  return {id, 0, "refine:zip"};
}

FIRefined FIRefineZipPackage(const FIRefineInput& input) { return FIRefineZip(input, nullptr); }
