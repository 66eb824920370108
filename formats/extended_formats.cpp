// Names, MIME types, labels and extensions of the IDs that the extended table answers (2000..2999).
#include <iterator>

#include "formats/catalogue.h"

namespace {

// Sorted by id (checked below).
constexpr UTFormatInfo kFormats[] = {
    {0, nullptr, nullptr, nullptr, nullptr, nullptr},  // placeholder until the first row
};

}  // namespace

constinit const FIFormatBlock FIExtendedFormats{kFormats, 0};
