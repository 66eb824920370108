#include "ut/compound.h"

#include <gsf/gsf.h>

#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>

#include "ut/handle.h"

struct UTCompound {
  GsfInput* source;    // the document's bytes; null for a storage inside it
  GsfInfile* storage;  // the storage whose children are opened by name
  // Whether each name asked for so far could be opened. libgsf complains
  // about a damaged child only the first time it opens it, so the first
  // verdict on a name is kept: the same document answers the same way.
  std::map<std::string, bool> verdicts;
};

namespace {

// libgsf reports damage it works around (broken chains, sizes beyond the
// file) as log messages. They are counted, never printed: what libgsf had to
// complain about while opening something is not taken as readable.
thread_local unsigned complaints = 0;

void CountComplaint(const gchar*, GLogLevelFlags, const gchar*, gpointer) { ++complaints; }

void StartGsf() {
  static std::once_flag once;
  std::call_once(once, [] {
    gsf_init();
    const auto levels =
        static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
    g_log_set_handler("libgsf", levels, CountComplaint, nullptr);
    g_log_set_handler("libgsf:msole", levels, CountComplaint, nullptr);
  });
}

constexpr size_t kHeaderSize = 512;

UTCompound* Adopt(GsfInput* source) {
  if (source == nullptr) return nullptr;
  unsigned before = complaints;
  GError* error = nullptr;
  GsfInfile* root = gsf_infile_msole_new(source, &error);
  if (error != nullptr) g_error_free(error);
  UTCompound* doc = nullptr;
  if (root != nullptr && complaints == before) doc = new (std::nothrow) UTCompound{source, root, {}};
  if (doc == nullptr) {
    if (root != nullptr) g_object_unref(root);
    g_object_unref(source);
  }
  return doc;
}

const GsfInfileMSOle* Ole(const GsfInfile* storage) {
  return reinterpret_cast<const GsfInfileMSOle*>(storage);
}

// ---- stream handles ----

struct StreamHandle {
  UTHandle head;
  GsfInput* input;
  uint32_t size;
  uint32_t position;
};

StreamHandle* Stream(IOHandle* h) { return reinterpret_cast<StreamHandle*>(h); }

int32_t StreamClose(IOHandle* h) {
  StreamHandle* s = Stream(h);
  g_object_unref(s->input);
  delete s;
  return 0;
}

int32_t StreamRead(IOHandle* h, void* buffer, uint32_t size, uint32_t* count) {
  StreamHandle* s = Stream(h);
  *count = 0;
  if (s->position >= s->size || size == 0) return 0;
  uint32_t n = s->size - s->position;
  if (n > size) n = size;
  // gsf_input_seek answers TRUE on failure.
  if (gsf_input_seek(s->input, s->position, G_SEEK_SET)) return -1;
  if (gsf_input_read(s->input, n, static_cast<guint8*>(buffer)) == nullptr) return -1;
  s->position += n;
  *count = n;
  return 0;
}

int32_t StreamSeek(IOHandle* h, int32_t origin, int32_t offset) {
  StreamHandle* s = Stream(h);
  const int64_t to = UTSeekTarget(origin, offset, s->position, s->size);
  if (to < 0) return -1;
  s->position = static_cast<uint32_t>(to);
  return 0;
}

int32_t StreamTell(IOHandle* h, uint32_t* position) {
  *position = Stream(h)->position;
  return 0;
}

int32_t StreamInfo(IOHandle*, uint32_t, void*) { return -1; }

IOHandle* NewStream(GsfInput* input) {
  StreamHandle* s = new (std::nothrow) StreamHandle{};
  if (s == nullptr) return nullptr;
  s->head.ops = IOHandle{StreamClose, StreamRead, nullptr, StreamSeek, StreamTell, StreamInfo,
                         UTOpenSubObject};
  s->input = input;
  gsf_off_t size = gsf_input_size(input);
  s->size = size < 0 ? 0 : size > static_cast<gsf_off_t>(UINT32_MAX) ? UINT32_MAX
                                                                     : static_cast<uint32_t>(size);
  return &s->head.ops;
}

// ---- storage handles: they hold no bytes, only children ----

int32_t StorageClose(IOHandle* h) {
  UTHandle* s = reinterpret_cast<UTHandle*>(h);
  UTCompoundClose(s->compound);
  delete s;
  return 0;
}

int32_t StorageRead(IOHandle*, void*, uint32_t, uint32_t* count) {
  *count = 0;
  return -1;
}

int32_t StorageSeek(IOHandle*, int32_t, int32_t) { return -1; }
int32_t StorageTell(IOHandle*, uint32_t*) { return -1; }

int32_t StorageInfo(IOHandle* h, uint32_t code, void* buffer) {
  UTHandle* s = reinterpret_cast<UTHandle*>(h);
  if (code == IOINFO_COMPOUND) return 0;
  if (code == IOINFO_CLASSID && buffer != nullptr) {
    UTCompoundClassId(s->compound, static_cast<uint8_t*>(buffer));
    return 0;
  }
  return -1;
}

IOHandle* NewStorage(GsfInput* input) {
  UTCompound* inner = new (std::nothrow) UTCompound{nullptr, GSF_INFILE(input), {}};
  if (inner == nullptr) return nullptr;
  UTHandle* s = new (std::nothrow) UTHandle{};
  if (s == nullptr) {
    delete inner;
    return nullptr;
  }
  s->ops = IOHandle{StorageClose, StorageRead, nullptr, StorageSeek, StorageTell, StorageInfo,
                    UTOpenSubObject};
  s->compound = inner;
  return &s->ops;
}

}  // namespace

UTCompound* UTCompoundOpenPath(const char* path) {
  if (path == nullptr) return nullptr;
  StartGsf();
  GError* error = nullptr;
  GsfInput* source = gsf_input_stdio_new(path, &error);
  if (error != nullptr) g_error_free(error);
  if (source != nullptr && gsf_input_size(source) < static_cast<gsf_off_t>(kHeaderSize)) {
    g_object_unref(source);
    return nullptr;
  }
  return Adopt(source);
}

UTCompound* UTCompoundOpenMemory(const void* data, size_t size) {
  if (data == nullptr || size < kHeaderSize) return nullptr;
  StartGsf();
  return Adopt(gsf_input_memory_new(static_cast<const guint8*>(data),
                                    static_cast<gsf_off_t>(size), FALSE));
}

void UTCompoundClose(UTCompound* doc) {
  if (doc == nullptr) return;
  g_object_unref(doc->storage);
  if (doc->source != nullptr) g_object_unref(doc->source);
  delete doc;
}

void UTCompoundClassId(const UTCompound* doc, uint8_t class_id[16]) {
  std::memset(class_id, 0, 16);
  if (doc != nullptr) gsf_infile_msole_get_class_id(Ole(doc->storage), class_id);
}

IOHandle* UTCompoundOpenChild(UTCompound* doc, const char* name, bool storage) {
  if (doc == nullptr || name == nullptr) return nullptr;
  auto known = doc->verdicts.find(name);
  if (known != doc->verdicts.end() && !known->second) return nullptr;
  unsigned before = complaints;
  GsfInput* child = gsf_infile_child_by_name(doc->storage, name);
  if (child == nullptr) return nullptr;
  const bool damaged = known == doc->verdicts.end() && complaints != before;
  if (known == doc->verdicts.end()) doc->verdicts.emplace(name, !damaged);
  if (damaged) {
    g_object_unref(child);
    return nullptr;
  }
  bool is_storage = GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
  IOHandle* handle = nullptr;
  if (is_storage == storage) handle = storage ? NewStorage(child) : NewStream(child);
  if (handle == nullptr) g_object_unref(child);
  return handle;
}
