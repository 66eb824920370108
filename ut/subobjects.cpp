// The open-sub-object operation of the host layer's handles.
#include <cstring>

#include "ut/compound.h"
#include "ut/handle.h"
#include "ut/views.h"

namespace {

IOHandle* OpenChild(const SubObjectSpec* spec, bool storage) {
  UTHandle* parent = UTOwnHandle(spec->parent);
  if (parent == nullptr || parent->compound == nullptr) return nullptr;
  if (std::memchr(spec->name, 0, sizeof spec->name) == nullptr) return nullptr;
  return UTCompoundOpenChild(parent->compound, spec->name, storage);
}

}  // namespace

extern "C" int32_t UTOpenSubObject(IOHandle** result, uint32_t kind, void* spec, uint32_t) {
  if (result == nullptr) return -1;
  *result = nullptr;
  if (spec == nullptr) return -1;
  IOHandle* handle = nullptr;
  switch (kind) {
    case IOSUB_STREAM:
    case IOSUB_STORAGE:
      handle = OpenChild(static_cast<const SubObjectSpec*>(spec), kind == IOSUB_STORAGE);
      break;
    case IOSUB_RANGE:
      handle = UTRangeOpen(static_cast<const IORangeSpec*>(spec));
      break;
    case IOSUB_DECODE:
      handle = UTDecodeOpen(static_cast<const IODecodeSpec*>(spec));
      break;
    default:
      break;
  }
  if (handle == nullptr) return -1;
  *result = handle;
  return 0;
}

IOOpenSubFn UTSubObjectOp() { return UTOpenSubObject; }
