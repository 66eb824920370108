// Compound documents for tests: written with libgsf's writer, and opened as
// the root handle of the host layer over a memory block.
#pragma once

#include <gsf/gsf.h>

#include <cstdint>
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
