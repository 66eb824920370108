// One-call identification: the answer together with its catalogue entry and
// what gave it.
#include "api/identify.h"
#include "zovfi.h"
#include "zovut_formats.h"

namespace {

void Describe(FormatId id, zovfi_result* out) {
  *out = zovfi_result{};
  out->id = id;
  out->extensions = "";
  out->basis = "none";
  if (const UTFormatInfo* f = UTFindFormat(id)) {
    out->name = f->name;
    out->mime = f->mime;
    out->label = f->label;
    out->puid = f->puid;
    out->extensions = f->extensions;
  }
}

// The result of an identification whose answer is id and whose match is m.
void Result(FormatId id, const FIMatch& m, zovfi_result* out) {
  Describe(id, out);
  out->basis = FIMatchBasis(m);
  out->encoding = m.encoding;
  out->inner = m.inner;
}

}  // namespace

extern "C" void zovfi_describe(FormatId id, zovfi_result* out) { Describe(id, out); }

extern "C" int zovfi_identify_handle(IOHandle* handle, unsigned flags, zovfi_result* out) {
  FIMatch match;
  FIIdOptions options;
  options.match = &match;
  FormatId id = 0;
  FIIdentify(handle, flags, &id, options);
  Result(id, match, out);
  return 0;
}

extern "C" int zovfi_identify_candidates(IOHandle* handle, unsigned flags,
                                         void (*each)(void*, const zovfi_result*, int), void* user) {
  struct Relay {
    void (*each)(void*, const zovfi_result*, int);
    void* user;
  } relay{each, user};
  FIMatch match;
  FIIdOptions options;
  options.match = &match;
  options.user = &relay;
  options.candidate = [](void* u, const FIMatch& m) {
    const Relay* r = static_cast<const Relay*>(u);
    zovfi_result result;
    Result(m.id, m, &result);
    r->each(r->user, &result, 0);
  };
  FormatId id = 0;
  FIIdentify(handle, flags, &id, options);
  zovfi_result result;
  Result(id, match, &result);
  each(user, &result, 1);
  return 0;
}

const char* FIMatchBasis(const FIMatch& match) {
  if (match.refined != nullptr) return match.refined;
  if (match.key != nullptr) return match.key;
  return match.text ? "text" : "none";
}
