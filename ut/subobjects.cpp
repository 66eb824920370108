// Placeholder until sub-objects are opened.
#include "ut/handle.h"
extern "C" int32_t UTOpenSubObject(IOHandle** result, uint32_t, void*, uint32_t) {
  if (result) *result = nullptr;
  return -1;
}
