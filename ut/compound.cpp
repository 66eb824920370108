#include "ut/compound.h"

#include <gsf/gsf-input-impl.h>
#include <gsf/gsf.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>

#include "ut/handle.h"

// The reader of the handle that holds a document, shared by the GsfInputs
// libgsf makes from it (below).
struct UTSharedBytes {
  UTCompoundBytes bytes;
  std::atomic<unsigned> refs;
  bool failed;  // a read failed
  // libgsf reads a sector at a time; short reads are served from a block
  // read ahead, so that walking its tables costs one read per block.
  uint64_t block_start;
  size_t block_length;
  uint8_t block[8192];
};

struct UTCompound {
  GsfInput* source;    // the document's bytes; null for a storage inside it
  GsfInfile* storage;  // the storage whose children are opened by name
  // Whether each name asked for so far could be opened. libgsf complains
  // about a damaged child only the first time it opens it, so the first
  // verdict on a name is kept: the same document answers the same way.
  std::map<std::string, bool> verdicts;
  UTSharedBytes* bytes;  // what source reads through; null for memory
  size_t child_stack;    // stack libgsf needs to open a child
};

namespace {

// ---- libgsf's messages ----
//
// libgsf reports damage it works around (broken chains, sizes beyond the
// file) as log messages, some under its own domains and some under none. They
// are counted, never printed: what libgsf had to complain about while opening
// something is not taken as readable. Only messages logged while this thread
// is inside a call to libgsf made here are ours; any other goes on to the
// handler that was in place before.
// The counts are kept per thread under thread-specific keys: this code also
// runs in a module loaded at run time, where thread_local variables would
// live in TLS that the dynamic loader allocates at first use, which a
// sanitized build's leak checker can misread at exit.
class ThreadWord {
 public:
  uintptr_t Get() const { return made_ ? reinterpret_cast<uintptr_t>(pthread_getspecific(key_)) : 0; }
  void Set(uintptr_t value) const {
    if (made_) pthread_setspecific(key_, reinterpret_cast<void*>(value));
  }

 private:
  pthread_key_t key_{};
  bool made_ = pthread_key_create(&key_, nullptr) == 0;
};

const ThreadWord& Complaints() {
  static const ThreadWord complaints;
  return complaints;
}
const ThreadWord& InsideGsfDepth() {
  static const ThreadWord depth;
  return depth;
}
// glib tells the handler it replaces, not that handler's data.
std::atomic<GLogFunc> previous_default{g_log_default_handler};

void OnMessage(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  if (InsideGsfDepth().Get() > 0)
    Complaints().Set(Complaints().Get() + 1);
  else
    previous_default.load()(domain, level, message, nullptr);
}

GType HandleInputType();

void StartGsf() {
  static std::once_flag once;
  std::call_once(once, [] {
    gsf_init();
    // The classes of the objects made here, made now, once: the type checks
    // of libgsf's macros, inlined in this code, read them on any thread
    // after this, which orders those reads for ThreadSanitizer too. The
    // references are kept for the life of the process.
    g_type_class_ref(GSF_INFILE_MSOLE_TYPE);
    g_type_class_ref(GSF_INPUT_MEMORY_TYPE);
    g_type_class_ref(HandleInputType());
    const auto levels =
        static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
    g_log_set_handler("libgsf", levels, OnMessage, nullptr);
    g_log_set_handler("libgsf:msole", levels, OnMessage, nullptr);
    GLogFunc before = g_log_set_default_handler(OnMessage, nullptr);
    if (before == nullptr) before = g_log_default_handler;
    previous_default.store(before);
  });
}

// Marks a call into libgsf, whose messages are then counted.
struct InsideGsf {
  InsideGsf() { InsideGsfDepth().Set(InsideGsfDepth().Get() + 1); }
  ~InsideGsf() { InsideGsfDepth().Set(InsideGsfDepth().Get() - 1); }
  InsideGsf(const InsideGsf&) = delete;
  InsideGsf& operator=(const InsideGsf&) = delete;
};

constexpr size_t kHeaderSize = 512;

// ---- the document's bytes, read through the handle that opened it ----
//
// libgsf gets the bytes through a GsfInput of ours over the reader of the
// handle already open, never by opening the path again: no second descriptor,
// no second look at a name that may now be something else, and the bytes the
// handle has cached are not read twice. The reader is shared by the inputs
// libgsf makes from it; closing the document detaches it, so a child still
// open afterwards fails its reads.
void Release(UTSharedBytes* shared) {
  if (shared->refs.fetch_sub(1) == 1) delete shared;
}

struct HandleInput {
  GsfInput input;
  UTSharedBytes* shared;
  guint8* buffer;  // what a read without a buffer of the caller's answers
  size_t buffer_size;
};
struct HandleInputClass {
  GsfInputClass input_class;
};

GType HandleInputType();

HandleInput* AsHandleInput(GsfInput* input) { return reinterpret_cast<HandleInput*>(input); }

GsfInput* NewHandleInput(UTSharedBytes* shared) {
  GsfInput* input = static_cast<GsfInput*>(g_object_new(HandleInputType(), nullptr));
  AsHandleInput(input)->shared = shared;
  shared->refs.fetch_add(1);
  gsf_input_set_size(input, static_cast<gsf_off_t>(shared->bytes.size));
  return input;
}

GsfInput* HandleInputDup(GsfInput* input, GError**) {
  return NewHandleInput(AsHandleInput(input)->shared);
}

bool ReadFully(UTSharedBytes* shared, uint64_t at, uint8_t* out, size_t length) {
  size_t done = 0;
  while (done < length) {
    const int64_t got = shared->bytes.read_at(shared->bytes.context, at + done, out + done,
                                              length - done);
    if (got < 0) shared->failed = true;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

const guint8* HandleInputRead(GsfInput* input, size_t length, guint8* buffer) {
  HandleInput* self = AsHandleInput(input);
  UTSharedBytes* shared = self->shared;
  if (shared->bytes.read_at == nullptr) return nullptr;  // detached
  if (buffer == nullptr) {
    if (self->buffer_size < length) {
      g_free(self->buffer);
      self->buffer = static_cast<guint8*>(g_try_malloc(length));
      self->buffer_size = self->buffer != nullptr ? length : 0;
      if (self->buffer == nullptr) return nullptr;
    }
    buffer = self->buffer;
  }
  const uint64_t at = static_cast<uint64_t>(gsf_input_tell(input));
  const size_t block_size = sizeof shared->block;
  if (length < block_size && (at < shared->block_start ||
                              at + length > shared->block_start + shared->block_length)) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(block_size, shared->bytes.size - at));
    shared->block_length = 0;
    if (ReadFully(shared, at, shared->block, want)) {
      shared->block_start = at;
      shared->block_length = want;
    }
  }
  if (at >= shared->block_start && at + length <= shared->block_start + shared->block_length) {
    std::memcpy(buffer, shared->block + (at - shared->block_start), length);
    return buffer;
  }
  return ReadFully(shared, at, buffer, length) ? buffer : nullptr;
}

gboolean HandleInputSeek(GsfInput*, gsf_off_t, GSeekType) { return FALSE; }  // reads use the offset

void HandleInputFinalize(GObject* object) {
  HandleInput* self = AsHandleInput(reinterpret_cast<GsfInput*>(object));
  Release(self->shared);
  g_free(self->buffer);
  G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

void HandleInputClassInit(gpointer klass, gpointer) {
  G_OBJECT_CLASS(klass)->finalize = HandleInputFinalize;
  GsfInputClass* input_class = static_cast<GsfInputClass*>(klass);
  input_class->Dup = HandleInputDup;
  input_class->Read = HandleInputRead;
  input_class->Seek = HandleInputSeek;
}

GType HandleInputType() {
  static const GType type = g_type_register_static_simple(
      GSF_INPUT_TYPE, "ZovutHandleInput", sizeof(HandleInputClass), HandleInputClassInit,
      sizeof(HandleInput), nullptr, static_cast<GTypeFlags>(0));
  return type;
}

// ---- opening ----

// libgsf loads the directory recursively, one frame per link followed. The
// walk's count of links bounds the stack that needs; a thread with less left
// than that hands the load to a thread of its own with enough.
constexpr size_t kGsfFrameBytes = 512;  // measured: about 260 per link
constexpr size_t kStackMargin = size_t{64} << 10;
// Stack any thread has to spare (128 links at the estimate above, about 33 KB
// in fact): shallow directories, nearly all, load in place.
constexpr size_t kStackAnyThreadHas = size_t{128} << 10;

// The lowest address of this thread's stack, asked once per thread (for the
// main thread the answer comes from reading the process's memory map) and
// kept under a thread-specific key; 0 when unknown.
uintptr_t StackLow() {
  static const ThreadWord kept;
  if (const uintptr_t low = kept.Get()) return low;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  void* bottom = nullptr;
  size_t size = 0;
  const bool known = pthread_attr_getstack(&attr, &bottom, &size) == 0;
  pthread_attr_destroy(&attr);
  const uintptr_t low = known ? reinterpret_cast<uintptr_t>(bottom) : 0;
  kept.Set(low);
  return low;
}

size_t StackLeft() {
  const char here = 0;
  const uintptr_t at = reinterpret_cast<uintptr_t>(&here);
  const uintptr_t low = StackLow();
  return low != 0 && at > low ? at - low : 0;
}

// Runs job(context) on this thread when its stack has need bytes to spare,
// else on a thread of its own with that much; false when no thread could be
// had.
bool RunWithStack(size_t need, void (*job)(void*), void* context) {
  if (need <= kStackAnyThreadHas || StackLeft() >= need + kStackMargin) {
    job(context);
    return true;
  }
  struct Call {
    void (*job)(void*);
    void* context;
  } call{job, context};
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_t thread;
  bool ok = pthread_attr_setstacksize(&attr, std::max<size_t>(need + kStackMargin, PTHREAD_STACK_MIN)) == 0 &&
            pthread_create(&thread, &attr,
                           [](void* c) -> void* {
                             Call* call = static_cast<Call*>(c);
                             call->job(call->context);
                             return nullptr;
                           },
                           &call) == 0;
  pthread_attr_destroy(&attr);
  if (ok) ok = pthread_join(thread, nullptr) == 0;
  return ok;
}

// Stack libgsf needs to open a stream: it marks the sectors of the stream's
// chain in a bitmap of the whole FAT, on the stack.
size_t ChildStack(const UTCompoundMeasure& measure) {
  return static_cast<size_t>(measure.fat_entries / 8) + kStackMargin;
}
// To load the directory: one frame per link, or that bitmap, whichever is more.
size_t LoadStack(const UTCompoundMeasure& measure) {
  return std::max(size_t{measure.depth} * kGsfFrameBytes + kStackMargin, ChildStack(measure));
}

struct LoadJob {
  GsfInput* source;
  GsfInfile* root;
  unsigned complaints;
};

void Load(void* context) {
  LoadJob* job = static_cast<LoadJob*>(context);
  InsideGsf inside;
  const uintptr_t before = Complaints().Get();
  GError* error = nullptr;
  job->root = gsf_infile_msole_new(job->source, &error);
  if (error != nullptr) g_error_free(error);
  job->complaints = static_cast<unsigned>(Complaints().Get() - before);
}

UTCompoundStatus Adopt(GsfInput* source, UTSharedBytes* shared, const UTCompoundMeasure& measure,
                       UTCompound** out) {
  LoadJob job{source, nullptr, 0};
  const bool loaded = RunWithStack(LoadStack(measure), Load, &job);
  UTCompoundStatus status = UTCompoundStatus::kNotCompound;
  if (shared != nullptr && shared->failed)
    status = UTCompoundStatus::kReadFailed;
  else if (!loaded)
    status = UTCompoundStatus::kReadFailed;
  else if (job.root != nullptr && job.complaints == 0) {
    *out = new (std::nothrow) UTCompound{source, job.root, {}, shared, ChildStack(measure)};
    if (*out != nullptr) return UTCompoundStatus::kOpened;
    status = UTCompoundStatus::kReadFailed;
  }
  InsideGsf inside;
  if (job.root != nullptr) g_object_unref(job.root);
  g_object_unref(source);
  return status;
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
  InsideGsf inside;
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
  InsideGsf inside;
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
                         UTSubObjectOp()};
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

IOHandle* NewStorage(GsfInput* input, size_t child_stack) {
  UTCompound* inner =
      new (std::nothrow) UTCompound{nullptr, GSF_INFILE(input), {}, nullptr, child_stack};
  if (inner == nullptr) return nullptr;
  UTHandle* s = new (std::nothrow) UTHandle{};
  if (s == nullptr) {
    delete inner;
    return nullptr;
  }
  s->ops = IOHandle{StorageClose, StorageRead, nullptr, StorageSeek, StorageTell, StorageInfo,
                    UTSubObjectOp()};
  s->compound = inner;
  return &s->ops;
}

}  // namespace

UTCompoundStatus UTCompoundOpen(const UTCompoundBytes& bytes, UTCompound** doc) {
  *doc = nullptr;
  const UTCompoundMeasure measure = UTMeasureCompound(bytes);
  if (measure.verdict == UTCompoundVerdict::kReadFailed) return UTCompoundStatus::kReadFailed;
  if (measure.verdict != UTCompoundVerdict::kWithinLimits) return UTCompoundStatus::kNotCompound;
  StartGsf();
  UTSharedBytes* shared = new (std::nothrow) UTSharedBytes{bytes, {1}, false, 0, 0, {}};
  if (shared == nullptr) return UTCompoundStatus::kReadFailed;
  GsfInput* source = nullptr;
  {
    InsideGsf inside;
    source = NewHandleInput(shared);
  }
  const UTCompoundStatus status = Adopt(source, shared, measure, doc);
  if (status != UTCompoundStatus::kOpened) Release(shared);
  return status;
}

namespace {
int64_t ReadMemory(void* context, uint64_t offset, uint8_t* out, size_t length) {
  const UTCompoundBytes* block = static_cast<const UTCompoundBytes*>(context);
  if (offset >= block->size) return 0;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(length, block->size - offset));
  std::memcpy(out, static_cast<const uint8_t*>(block->context) + offset, n);
  return static_cast<int64_t>(n);
}
}  // namespace

UTCompound* UTCompoundOpenMemory(const void* data, size_t size) {
  if (data == nullptr || size < kHeaderSize) return nullptr;
  // The walk reads through a copy routine; libgsf reads the block in place.
  UTCompoundBytes block{nullptr, const_cast<void*>(data), size};
  const UTCompoundBytes bytes{ReadMemory, &block, size};
  const UTCompoundMeasure measure = UTMeasureCompound(bytes);
  if (measure.verdict != UTCompoundVerdict::kWithinLimits) return nullptr;
  StartGsf();
  GsfInput* source = nullptr;
  {
    InsideGsf inside;
    source = gsf_input_memory_new(static_cast<const guint8*>(data), static_cast<gsf_off_t>(size),
                                  FALSE);
  }
  if (source == nullptr) return nullptr;
  UTCompound* doc = nullptr;
  Adopt(source, nullptr, measure, &doc);
  return doc;
}

void UTCompoundClose(UTCompound* doc) {
  if (doc == nullptr) return;
  InsideGsf inside;
  if (doc->bytes != nullptr) {
    doc->bytes->bytes.read_at = nullptr;  // children still open read no more
    Release(doc->bytes);
  }
  g_object_unref(doc->storage);
  if (doc->source != nullptr) g_object_unref(doc->source);
  delete doc;
}

void UTCompoundClassId(const UTCompound* doc, uint8_t class_id[16]) {
  std::memset(class_id, 0, 16);
  InsideGsf inside;
  if (doc != nullptr) gsf_infile_msole_get_class_id(Ole(doc->storage), class_id);
}

IOHandle* UTCompoundOpenChild(UTCompound* doc, const char* name, bool storage) {
  if (doc == nullptr || name == nullptr) return nullptr;
  auto known = doc->verdicts.find(name);
  if (known != doc->verdicts.end() && !known->second) return nullptr;
  struct ChildJob {
    GsfInfile* storage;
    const char* name;
    GsfInput* child;
    unsigned complaints;
  } job{doc->storage, name, nullptr, 0};
  const bool ran = RunWithStack(doc->child_stack, [](void* context) {
    ChildJob* j = static_cast<ChildJob*>(context);
    InsideGsf inside;
    const uintptr_t before = Complaints().Get();
    j->child = gsf_infile_child_by_name(j->storage, j->name);
    j->complaints = static_cast<unsigned>(Complaints().Get() - before);
  }, &job);
  GsfInput* child = job.child;
  if (!ran || child == nullptr) return nullptr;
  InsideGsf inside;
  const bool damaged = known == doc->verdicts.end() && job.complaints != 0;
  if (known == doc->verdicts.end()) doc->verdicts.emplace(name, !damaged);
  if (damaged) {
    g_object_unref(child);
    return nullptr;
  }
  bool is_storage = GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
  IOHandle* handle = nullptr;
  if (is_storage == storage) handle = storage ? NewStorage(child, doc->child_stack) : NewStream(child);
  if (handle == nullptr) g_object_unref(child);
  return handle;
}

// Where this code is linked in, there is no module to load or wait for.
extern "C" int32_t UTPreloadModules(void) { return 0; }

extern "C" void UTLoadDeferredModules(void) {}

extern "C" int32_t UTModulesReady(void) { return 1; }

extern "C" void UTSetModuleDeferral(int32_t) {}

extern "C" int32_t UTTakeModuleDeferral(void) { return 0; }
