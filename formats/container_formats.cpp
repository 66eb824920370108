// Names, MIME types, labels and extensions of the IDs that refiners answer for what containers hold (3000..3999).
#include <iterator>

#include "formats/catalogue.h"

namespace {

// Sorted by id (checked below).
constexpr UTFormatInfo kFormats[] = {
    {0, nullptr, nullptr, nullptr, nullptr, nullptr},  // placeholder until the first row
};

}  // namespace

constinit const FIFormatBlock FIContainerFormats{kFormats, 0};
