// Lookup over the catalogue's blocks: by ID, by MIME type (with
// shared-mime-info's aliases) and by label.
#include "formats/catalogue.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "formats/ids.h"
#include "formats/mime_aliases.h"

namespace {

constexpr std::array<const FIFormatBlock*, 3> kBlocks = {&FIBuiltinFormats, &FIExtendedFormats,
                                                          &FIContainerFormats};

// Longer than any MIME type in the database; longer input is no type of ours.
constexpr size_t kMaxMime = 127;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The type and subtype of a MIME type, lower case, without parameters or
// surrounding blanks; false when that does not fit in out.
bool Normalise(const char* mime, char (&out)[kMaxMime + 1]) {
  while (*mime == ' ' || *mime == '\t') ++mime;
  size_t n = 0;
  for (; *mime != 0 && *mime != ';'; ++mime) {
    if (n == kMaxMime) return false;
    out[n++] = Lower(*mime);
  }
  while (n > 0 && (out[n - 1] == ' ' || out[n - 1] == '\t')) --n;
  out[n] = 0;
  return true;
}

// The canonical type an alias stands for, else the type itself.
std::string_view Canonical(std::string_view type) {
  const std::span<const FIMimeAlias> aliases = FIMimeAliases();
  const auto it = std::lower_bound(
      aliases.begin(), aliases.end(), type,
      [](const FIMimeAlias& a, std::string_view key) { return std::string_view(a.alias) < key; });
  return it != aliases.end() && it->alias == type ? std::string_view(it->canonical) : type;
}

}  // namespace

std::span<const FIFormatBlock* const> FIFormatBlocks() { return kBlocks; }

namespace {

const UTFormatInfo* FindIn(std::span<const FIFormatBlock* const> blocks, uint16_t id) {
  for (const FIFormatBlock* block : blocks) {
    const UTFormatInfo* end = block->rows + block->count;
    const UTFormatInfo* it = std::lower_bound(
        block->rows, end, id, [](const UTFormatInfo& f, uint16_t key) { return f.id < key; });
    if (it != end && it->id == id) return it;
  }
  return nullptr;
}

// Calls visit(row) for every row, the compiled blocks first, then the loaded
// ones; stops when visit answers true and answers that row.
template <class Visit>
const UTFormatInfo* EachRow(Visit visit) {
  for (std::span<const FIFormatBlock* const> blocks : {FIFormatBlocks(), FILoadedFormatBlocks()})
    for (const FIFormatBlock* block : blocks)
      for (size_t i = 0; i < block->count; ++i)
        if (visit(block->rows[i])) return &block->rows[i];
  return nullptr;
}

}  // namespace

extern "C" const UTFormatInfo* UTFindFormat(uint16_t id) {
  if (const UTFormatInfo* f = FindIn(kBlocks, id)) return f;
  return FindIn(FILoadedFormatBlocks(), id);
}

extern "C" const UTFormatInfo* UTNextFormat(const UTFormatInfo* after) {
  // The blocks' ranges interleave (the built-in fallbacks lie above the
  // extended IDs, loaded IDs above both): the next entry is the lowest ID
  // above after's.
  const UTFormatInfo* next = nullptr;
  for (std::span<const FIFormatBlock* const> blocks : {FIFormatBlocks(), FILoadedFormatBlocks()}) {
    for (const FIFormatBlock* block : blocks) {
      const UTFormatInfo* end = block->rows + block->count;
      const UTFormatInfo* it =
          after == nullptr ? block->rows
                           : std::upper_bound(block->rows, end, after->id,
                                              [](uint16_t key, const UTFormatInfo& f) { return key < f.id; });
      if (it != end && (next == nullptr || it->id < next->id)) next = it;
    }
  }
  return next;
}

extern "C" const UTFormatInfo* UTFindFormatByMime(const char* mime) {
  if (mime == nullptr) return nullptr;
  char type[kMaxMime + 1];
  if (!Normalise(mime, type) || type[0] == 0) return nullptr;
  const std::string_view canonical = Canonical(type);
  // Every entry without a type of its own says application/octet-stream.
  if (canonical == "application/octet-stream") return UTFindFormat(kFmtUnknown);
  return EachRow([&](const UTFormatInfo& f) { return f.mime != nullptr && canonical == f.mime; });
}

extern "C" const UTFormatInfo* UTFindFormatByLabel(const char* label) {
  if (label == nullptr) return nullptr;
  return EachRow([&](const UTFormatInfo& f) { return f.label != nullptr && std::strcmp(f.label, label) == 0; });
}
