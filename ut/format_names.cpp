// Names, MIME types and extensions of the format IDs.
#include <algorithm>
#include <iterator>

#include "zovut_formats.h"

namespace {

// Sorted by id.
const UTFormatInfo kFormats[] = {
    {1501, "TIFF image", "image/tiff", "tif/tiff"},
    {1503, "GIF image", "image/gif", "gif"},
    {1574, "PNG image", "image/png", "png"},
    {1999, "Unknown format", "application/octet-stream", ""},
    {4022, "Plain text", "text/plain", "txt"},
};

}  // namespace

// The result points into the static table, so callers never free it; an entry added out of id
// order could be missed.
extern "C" const UTFormatInfo* UTFindFormat(uint16_t id) {
  const UTFormatInfo* end = std::end(kFormats);
  const UTFormatInfo* it = std::lower_bound(
      std::begin(kFormats), end, id, [](const UTFormatInfo& f, uint16_t key) { return f.id < key; });
  // The search stops at the first id not below the key: 1502 lands on 1503 and gives null, and
  // 5000 reaches end, which must not be read.
  return (it != end && it->id == id) ? it : nullptr;
}
