// Compound documents for tests: written with libgsf's writer, and opened as
// the root handle of the host layer over a memory block.
#pragma once

#include <gsf/gsf.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ut/compound.h"
#include "ut/handle.h"

// A stream (or, with storage set, a storage holding children) to write.
struct DocItem {
  std::string name;
  std::vector<uint8_t> bytes;
  bool storage = false;
  std::vector<DocItem> children;
};

inline std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// {AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE} in stored order: the first three
// groups little-endian, the rest as written.
inline std::vector<uint8_t> ClassId(const std::string& text) {
  std::string hex;
  for (char c : text)
    if (c != '-' && c != '{' && c != '}') hex += c;
  uint8_t b[16] = {};
  for (size_t i = 0; i < 16 && 2 * i + 1 < hex.size(); ++i)
    b[i] = static_cast<uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
  static const int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::vector<uint8_t> out(16);
  for (int i = 0; i < 16; ++i) out[i] = b[kOrder[i]];
  return out;
}

inline void WriteItems(GsfOutfile* parent, const std::vector<DocItem>& items) {
  for (const DocItem& item : items) {
    GsfOutput* out = gsf_outfile_new_child(parent, item.name.c_str(), item.storage);
    if (item.storage)
      WriteItems(GSF_OUTFILE(out), item.children);
    else if (!item.bytes.empty())
      gsf_output_write(out, item.bytes.size(), item.bytes.data());
    gsf_output_close(out);
    g_object_unref(out);
  }
}

inline std::vector<uint8_t> BuildCompound(const std::vector<uint8_t>& class_id,
                                          const std::vector<DocItem>& items) {
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
  GsfOutput* sink = gsf_output_memory_new();
  GsfOutfile* ole = gsf_outfile_msole_new(sink);
  gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(ole), class_id.data());
  WriteItems(ole, items);
  gsf_output_close(GSF_OUTPUT(ole));
  g_object_unref(ole);
  const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
  std::vector<uint8_t> bytes(data, data + gsf_output_size(sink));
  g_object_unref(sink);
  return bytes;
}

// A summary information property set as libgsf writes it, with the
// application name (property 18) when one is given, and a title.
inline std::vector<uint8_t> SummaryStream(const char* application) {
  GsfDocMetaData* meta = gsf_doc_meta_data_new();
  auto text = [&](const char* name, const char* value) {
    GValue* v = g_new0(GValue, 1);
    g_value_init(v, G_TYPE_STRING);
    g_value_set_string(v, value);
    gsf_doc_meta_data_insert(meta, g_strdup(name), v);
  };
  text(GSF_META_NAME_TITLE, "A title");
  if (application != nullptr) text(GSF_META_NAME_GENERATOR, application);
  GsfOutput* out = gsf_output_memory_new();
  gsf_doc_meta_data_write_to_msole(meta, out, FALSE);
  gsf_output_close(out);
  const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(out));
  std::vector<uint8_t> bytes(data, data + gsf_output_size(out));
  g_object_unref(out);
  g_object_unref(meta);
  return bytes;
}

inline const char kSummaryName[] = "\x05SummaryInformation";

// The root handle of a compound document held in memory, as the host layer
// makes it: a file-like handle over the bytes whose compound field is set.
struct TestRoot {
  UTHandle head;
  std::vector<uint8_t> data;
  uint32_t pos = 0;
  int closes = 0;

  explicit TestRoot(std::vector<uint8_t> bytes) : data(std::move(bytes)) {
    head.ops = IOHandle{Close, Read, nullptr, Seek, Tell, Info, UTOpenSubObject};
    head.compound = UTCompoundOpenMemory(data.data(), data.size());
  }
  ~TestRoot() { UTCompoundClose(head.compound); }
  TestRoot(const TestRoot&) = delete;
  TestRoot& operator=(const TestRoot&) = delete;

  IOHandle* handle() { return &head.ops; }
  static TestRoot* Of(IOHandle* h) { return reinterpret_cast<TestRoot*>(h); }

  static int32_t Close(IOHandle* h) {
    Of(h)->closes++;
    return 0;
  }
  static int32_t Read(IOHandle* h, void* buf, uint32_t size, uint32_t* count) {
    TestRoot* r = Of(h);
    uint32_t n = r->pos < r->data.size() ? static_cast<uint32_t>(r->data.size() - r->pos) : 0;
    if (n > size) n = size;
    if (n) std::memcpy(buf, r->data.data() + r->pos, n);
    r->pos += n;
    *count = n;
    return 0;
  }
  static int32_t Seek(IOHandle* h, int32_t origin, int32_t offset) {
    TestRoot* r = Of(h);
    int64_t from = origin == 1 ? r->pos : origin == 2 ? static_cast<int64_t>(r->data.size()) : 0;
    if (from + offset < 0) return -1;
    r->pos = static_cast<uint32_t>(from + offset);
    return 0;
  }
  static int32_t Tell(IOHandle* h, uint32_t* position) {
    *position = Of(h)->pos;
    return 0;
  }
  static int32_t Info(IOHandle* h, uint32_t code, void* buffer) {
    TestRoot* r = Of(h);
    if (r->head.compound == nullptr) return -1;
    if (code == IOINFO_COMPOUND) return 0;
    if (code == IOINFO_CLASSID) {
      UTCompoundClassId(r->head.compound, static_cast<uint8_t*>(buffer));
      return 0;
    }
    return -1;
  }
};

// ---- compound documents written byte by byte ----
//
// For directory shapes no writer makes (sibling chains, deep nesting, loops),
// entries are stored as given, with their links. Every stream is empty, so
// the file holds only its header, its FAT (and DIFAT) sectors and the
// directory: FAT sectors first, then DIFAT sectors, then the directory's
// sectors in order.

constexpr uint32_t kRawNoEntry = 0xFFFFFFFFu;
constexpr uint32_t kRawFree = 0xFFFFFFFFu;
constexpr uint32_t kRawEndOfChain = 0xFFFFFFFEu;
constexpr uint32_t kRawFatSector = 0xFFFFFFFDu;
constexpr uint32_t kRawDifatSector = 0xFFFFFFFCu;
constexpr uint8_t kRawStorage = 1, kRawStream = 2, kRawRoot = 5;

struct RawEntry {
  std::string name;  // ASCII, stored as UTF-16
  uint8_t type = kRawStream;
  uint32_t left = kRawNoEntry, right = kRawNoEntry, child = kRawNoEntry;
};

struct RawDoc {
  std::vector<uint8_t> bytes;
  unsigned sector_shift = 9;
  uint32_t fat_sectors = 0, difat_sectors = 0, directory_sectors = 0;

  size_t SectorSize() const { return size_t{1} << sector_shift; }
  size_t SectorAt(uint32_t sector) const {
    return std::max<size_t>(512, SectorSize()) + size_t{sector} * SectorSize();
  }
  uint32_t U32(size_t at) const {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
  }
  void Put(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  // FAT entry of a sector (the FAT sectors are 0, 1, ... in order).
  size_t FatAt(uint32_t sector) const { return SectorAt(0) + 4 * size_t{sector}; }
  uint32_t FirstDirectorySector() const { return fat_sectors + difat_sectors; }
  size_t EntryAt(uint32_t entry) const {
    return SectorAt(FirstDirectorySector()) + size_t{entry} * 128;
  }
};

inline void PutLe(std::vector<uint8_t>& b, size_t at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// At least min_fat_sectors FAT sectors are written (the rest of them free).
inline RawDoc WriteRawCompound(const std::vector<RawEntry>& entries, unsigned sector_shift = 9,
                               uint32_t min_fat_sectors = 1) {
  RawDoc doc;
  doc.sector_shift = sector_shift;
  const size_t sector = doc.SectorSize();
  const uint32_t per_fat = static_cast<uint32_t>(sector / 4);
  const uint32_t directory =
      static_cast<uint32_t>((entries.size() * 128 + sector - 1) / sector);
  uint32_t fat = std::max<uint32_t>(1, min_fat_sectors), difat = 0;
  for (;;) {  // the FAT covers every sector, its own and the DIFAT's included
    difat = fat > 109 ? (fat - 109 + per_fat - 2) / (per_fat - 1) : 0;
    if (uint64_t{fat} * per_fat >= uint64_t{fat} + difat + directory) break;
    ++fat;
  }
  doc.fat_sectors = fat;
  doc.difat_sectors = difat;
  doc.directory_sectors = directory;
  const uint32_t total = fat + difat + directory;
  std::vector<uint8_t>& b = doc.bytes;
  b.assign(doc.SectorAt(total), 0);

  static const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(b.data(), kSignature, 8);
  PutLe(b, 0x18, 0x3E, 2);
  PutLe(b, 0x1A, sector_shift == 12 ? 4 : 3, 2);
  PutLe(b, 0x1C, 0xFFFE, 2);
  PutLe(b, 0x1E, sector_shift, 2);
  PutLe(b, 0x20, 6, 2);
  PutLe(b, 0x28, sector_shift == 12 ? directory : 0, 4);
  PutLe(b, 0x2C, fat, 4);
  PutLe(b, 0x30, fat + difat, 4);
  PutLe(b, 0x38, 4096, 4);
  PutLe(b, 0x3C, kRawEndOfChain, 4);
  PutLe(b, 0x40, 0, 4);
  PutLe(b, 0x44, difat > 0 ? fat : kRawEndOfChain, 4);
  PutLe(b, 0x48, difat, 4);
  for (uint32_t i = 0; i < 109; ++i) PutLe(b, 0x4C + 4 * i, i < fat ? i : kRawFree, 4);
  for (uint32_t d = 0; d < difat; ++d) {
    const size_t at = doc.SectorAt(fat + d);
    for (uint32_t i = 0; i + 1 < per_fat; ++i) {
      const uint64_t listed = 109 + uint64_t{d} * (per_fat - 1) + i;
      PutLe(b, at + 4 * i, listed < fat ? listed : kRawFree, 4);
    }
    PutLe(b, at + sector - 4, d + 1 < difat ? fat + d + 1 : kRawEndOfChain, 4);
  }
  for (uint64_t s = 0; s < uint64_t{fat} * per_fat; ++s) {
    uint32_t next = kRawFree;
    if (s < fat) next = kRawFatSector;
    else if (s < fat + difat) next = kRawDifatSector;
    else if (s < total) next = s + 1 < total ? static_cast<uint32_t>(s + 1) : kRawEndOfChain;
    PutLe(b, doc.FatAt(static_cast<uint32_t>(s)), next, 4);
  }
  for (size_t e = 0; e < directory * sector / 128; ++e) {
    const size_t at = doc.EntryAt(static_cast<uint32_t>(e));
    if (e >= entries.size()) {  // unused slots
      PutLe(b, at + 0x44, kRawNoEntry, 4);
      PutLe(b, at + 0x48, kRawNoEntry, 4);
      PutLe(b, at + 0x4C, kRawNoEntry, 4);
      continue;
    }
    const RawEntry& entry = entries[e];
    const size_t units = std::min<size_t>(entry.name.size(), 31);
    for (size_t i = 0; i < units; ++i) b[at + 2 * i] = static_cast<uint8_t>(entry.name[i]);
    PutLe(b, at + 0x40, 2 * (units + 1), 2);
    b[at + 0x42] = entry.type;
    b[at + 0x43] = 1;  // black
    PutLe(b, at + 0x44, entry.left, 4);
    PutLe(b, at + 0x48, entry.right, 4);
    PutLe(b, at + 0x4C, entry.child, 4);
    PutLe(b, at + 0x74, kRawEndOfChain, 4);
  }
  return doc;
}

// Directory shapes. Entry 0 is the root; names sort in entry order.
inline std::string RawName(size_t i) {
  char name[16];
  std::snprintf(name, sizeof name, "s%06zu", i);
  return name;
}

// n streams in the root, each the right sibling of the one before.
inline std::vector<RawEntry> SiblingChain(size_t n) {
  std::vector<RawEntry> e(n + 1);
  e[0] = RawEntry{"Root Entry", kRawRoot, kRawNoEntry, kRawNoEntry, n > 0 ? 1u : kRawNoEntry};
  for (size_t i = 1; i <= n; ++i)
    e[i] = RawEntry{RawName(i), kRawStream, kRawNoEntry,
                    i < n ? static_cast<uint32_t>(i + 1) : kRawNoEntry, kRawNoEntry};
  return e;
}

// n storages, each the only child of the one before.
inline std::vector<RawEntry> NestedStorages(size_t n) {
  std::vector<RawEntry> e(n + 1);
  e[0] = RawEntry{"Root Entry", kRawRoot, kRawNoEntry, kRawNoEntry, n > 0 ? 1u : kRawNoEntry};
  for (size_t i = 1; i <= n; ++i)
    e[i] = RawEntry{RawName(i), kRawStorage, kRawNoEntry, kRawNoEntry,
                    i < n ? static_cast<uint32_t>(i + 1) : kRawNoEntry};
  return e;
}

// n streams in the root as a balanced binary tree (of depth log2 n).
inline std::vector<RawEntry> BalancedTree(size_t n) {
  std::vector<RawEntry> e(n + 1);
  for (size_t i = 1; i <= n; ++i) e[i] = RawEntry{RawName(i), kRawStream};
  // The middle of [lo, hi) is the parent of the middles of its halves.
  auto middle = [](size_t lo, size_t hi) { return lo < hi ? static_cast<uint32_t>((lo + hi) / 2) : kRawNoEntry; };
  struct Span { size_t lo, hi; };
  std::vector<Span> spans = {{1, n + 1}};
  while (!spans.empty()) {
    const Span s = spans.back();
    spans.pop_back();
    if (s.lo >= s.hi) continue;
    const size_t m = (s.lo + s.hi) / 2;
    e[m].left = middle(s.lo, m);
    e[m].right = middle(m + 1, s.hi);
    spans.push_back({s.lo, m});
    spans.push_back({m + 1, s.hi});
  }
  e[0] = RawEntry{"Root Entry", kRawRoot, kRawNoEntry, kRawNoEntry, middle(1, n + 1)};
  return e;
}

// Storages in the root, one chain of siblings, each holding a chain of as
// many streams as sizes gives for it.
inline std::vector<RawEntry> StoragesOf(const std::vector<size_t>& sizes) {
  std::vector<RawEntry> e(1);
  e[0] = RawEntry{"Root Entry", kRawRoot, kRawNoEntry, kRawNoEntry, sizes.empty() ? kRawNoEntry : 1u};
  for (size_t s = 0; s < sizes.size(); ++s) {
    const uint32_t at = static_cast<uint32_t>(e.size());
    const uint32_t next = at + static_cast<uint32_t>(sizes[s] + 1);
    e.push_back(RawEntry{RawName(at), kRawStorage, kRawNoEntry,
                         s + 1 < sizes.size() ? next : kRawNoEntry,
                         sizes[s] > 0 ? at + 1 : kRawNoEntry});
    for (size_t i = 1; i <= sizes[s]; ++i)
      e.push_back(RawEntry{RawName(at + i), kRawStream, kRawNoEntry,
                           i < sizes[s] ? static_cast<uint32_t>(at + i + 1) : kRawNoEntry});
  }
  return e;
}

inline std::vector<RawEntry> StoragesOfStreams(size_t n, size_t per) {
  return StoragesOf(std::vector<size_t>(n, per));
}
