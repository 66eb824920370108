// Limits on what loading a compound document's directory may cost, checked
// before the document is handed to libgsf.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes of a document: read_at copies up to length bytes at offset into
// out and answers how many it copied, or -1 when reading failed.
struct UTCompoundBytes {
  int64_t (*read_at)(void* context, uint64_t offset, uint8_t* out, size_t length);
  void* context;
  uint64_t size;
};

// The limits. Real documents stay below them (the largest measured: 2409
// entries, 600 in one storage as one chain of siblings, 608 links from the
// root, nested 3 deep); past any of them a file is not taken as a compound
// document, and libgsf never sees it.
// Loading a directory at every limit at once takes libgsf tens of
// milliseconds; its insertion of each entry into its storage's sorted list
// is what costs most, hence the bound on pairs of entries in one storage.
constexpr unsigned kCompoundMinSectorShift = 7;             // sectors hold an entry
constexpr unsigned kCompoundMaxSectorShift = 16;            // sectors of 64 KB
constexpr uint64_t kCompoundMaxFatEntries = uint64_t{1} << 22;  // 2 GB of 512-byte sectors
constexpr uint32_t kCompoundMaxDirectorySlots = 1u << 14;   // entries the directory holds
constexpr uint64_t kCompoundMaxSiblingPairs = uint64_t{1} << 20;  // 1448 entries in one storage
constexpr uint32_t kCompoundMaxDepth = 2048;     // links followed from the root entry
constexpr uint32_t kCompoundMaxNesting = 128;    // storages inside storages

enum class UTCompoundVerdict {
  kWithinLimits,  // libgsf may load it (and still find it damaged)
  kOverLimits,    // a limit above is passed, or its chains loop
  kNotCompound,   // no signature, or too short for a header
  kReadFailed,    // a read of the bytes failed
};

// What the directory walk saw.
struct UTCompoundMeasure {
  UTCompoundVerdict verdict;
  uint32_t fat_sectors;        // as the header declares
  uint64_t fat_entries;        // the FAT's length in sector numbers
  uint32_t difat_sectors;      // followed
  uint32_t directory_sectors;  // followed
  uint32_t entries;            // visited, as libgsf would visit them
  uint32_t depth;              // deepest link chain from the root entry
  uint32_t nesting;            // deepest storage inside storages
  uint32_t largest_storage;    // most entries in one storage
  uint64_t sibling_pairs;      // pairs of entries sharing a storage
};

// Reads the header, follows the DIFAT and the directory's sector chain and
// walks the directory's trees as libgsf will, iteratively, stopping at the
// first limit passed. Bytes read: the header, the DIFAT sectors, the FAT
// sectors along the directory chain and the directory itself, each once.
UTCompoundMeasure UTMeasureCompound(const UTCompoundBytes& bytes);
