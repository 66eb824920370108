// Option sets: small numbered values, and the one the process has installed.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "zovut.h"

namespace {

constexpr uint32_t kMaxValueBytes = 16;

struct Option {
  uint32_t number;
  uint32_t size;
  uint8_t value[kMaxValueBytes];
};

std::atomic<UTOptionSet*> global_set{nullptr};

}  // namespace

struct UTOptionSet {
  std::vector<Option> options;
};

namespace {

Option* Find(UTOptionSet* set, uint32_t number) {
  auto it = std::find_if(set->options.begin(), set->options.end(),
                         [number](const Option& o) { return o.number == number; });
  return it != set->options.end() ? &*it : nullptr;
}

}  // namespace

extern "C" UTOptionSet* UTCreateOptionSet(void) { return new (std::nothrow) UTOptionSet{}; }

extern "C" void UTDestroyOptionSet(UTOptionSet* set) {
  if (set == nullptr) return;
  // A set destroyed while installed is uninstalled first, so that nobody
  // reaches it through the global pointer afterwards.
  UTOptionSet* installed = set;
  global_set.compare_exchange_strong(installed, nullptr, std::memory_order_acq_rel);
  delete set;
}

extern "C" int32_t UTSetOption(UTOptionSet* set, uint32_t number, const void* value, uint32_t size) {
  if (set == nullptr || size > kMaxValueBytes || (size > 0 && value == nullptr)) return -1;
  Option* option = Find(set, number);
  if (option == nullptr) {
    try {
      set->options.push_back(Option{number, 0, {}});
    } catch (const std::bad_alloc&) {
      return -1;
    }
    option = &set->options.back();
  }
  option->size = size;
  std::memset(option->value, 0, sizeof option->value);
  if (size > 0) std::memcpy(option->value, value, size);
  return 0;
}

extern "C" int32_t UTGetOption(UTOptionSet* set, uint32_t number, void* value, uint32_t* size) {
  if (set == nullptr || size == nullptr) return -1;
  const Option* option = Find(set, number);
  if (option == nullptr) return -1;
  uint32_t room = *size;
  *size = option->size;
  if (room < option->size || (option->size > 0 && value == nullptr)) return -1;
  if (option->size > 0) std::memcpy(value, option->value, option->size);
  return 0;
}

extern "C" UTOptionSet* UTGetGlobalOptionSet(void) {
  return global_set.load(std::memory_order_acquire);
}

extern "C" void UTSetGlobalOptionSet(UTOptionSet* set) {
  global_set.store(set, std::memory_order_release);
}
