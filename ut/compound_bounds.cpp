// A bounded walk of a compound document's directory, made before libgsf loads
// it. Hand-written because libgsf offers no bounded walk: it loads the whole
// directory at once, recursing once per entry link (a stack overflow on a
// long sibling chain or deep nesting) and inserting every entry into its
// storage's sorted list (quadratic time). This walk reads the same fields
// libgsf reads, follows the same chains with their lengths bounded and their
// loops found, and visits the entries libgsf would visit, with a stack of its
// own, so that what libgsf would do is counted before it does it.
#include "ut/compound_bounds.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr size_t kHeaderBytes = 512;
constexpr size_t kEntryBytes = 128;
constexpr size_t kHeaderFatSlots = 109;  // FAT sector numbers in the header
constexpr uint32_t kNoEntry = 0xFFFFFFFFu;
constexpr uint32_t kUnusedSector = 0xFFFFFFFFu;
constexpr size_t kMaxReadRun = size_t{1} << 20;  // bytes of directory read at once

// Header fields.
constexpr size_t kSectorShiftAt = 0x1E, kMiniShiftAt = 0x20, kFatSectorsAt = 0x2C,
                 kDirectoryStartAt = 0x30, kMiniFatSectorsAt = 0x40, kDifatStartAt = 0x44,
                 kDifatSectorsAt = 0x48, kHeaderFatAt = 0x4C;
// Directory entry fields.
constexpr size_t kTypeAt = 0x42, kLeftAt = 0x44, kRightAt = 0x48, kChildAt = 0x4C,
                 kStreamSizeAt = 0x78;
constexpr uint8_t kStorage = 1, kStream = 2, kRoot = 5;
// libgsf's own bounds on the sector shift.
constexpr unsigned kMinSectorShift = 6, kLibraryMaxSectorShift = 30;

const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

uint32_t Le16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

class Walk {
 public:
  explicit Walk(const UTCompoundBytes& bytes) : bytes_(bytes) {}

  UTCompoundMeasure Run() {
    m_ = UTCompoundMeasure{};
    m_.verdict = Measure();
    return m_;
  }

 private:
  using V = UTCompoundVerdict;

  // Reads exactly length bytes at offset; false (read_failed_ set when the
  // read itself failed) when they are not all there.
  bool Read(uint64_t offset, uint8_t* out, size_t length) {
    if (offset > bytes_.size || bytes_.size - offset < length) return false;
    size_t done = 0;
    while (done < length) {
      const int64_t got = bytes_.read_at(bytes_.context, offset + done, out + done, length - done);
      if (got < 0) read_failed_ = true;
      if (got <= 0) return false;
      done += static_cast<size_t>(got);
    }
    return true;
  }

  uint64_t SectorOffset(uint32_t sector) const {
    return std::max<uint64_t>(kHeaderBytes, sector_size_) + (uint64_t{sector} << shift_);
  }
  // libgsf reads a sector only below its count of the file's sectors and
  // only when the whole sector lies inside the file.
  bool Readable(uint32_t sector) const {
    return sector < max_block_ && SectorOffset(sector) + sector_size_ <= bytes_.size;
  }
  bool ReadSector(uint32_t sector, std::vector<uint8_t>& out) {
    out.resize(sector_size_);
    return Readable(sector) && Read(SectorOffset(sector), out.data(), sector_size_);
  }
  V Failed() const { return read_failed_ ? V::kReadFailed : V::kNotCompound; }

  V Measure() {
    uint8_t h[kHeaderBytes];
    if (bytes_.size < kHeaderBytes || !Read(0, h, sizeof h))
      return read_failed_ ? V::kReadFailed : V::kNotCompound;
    if (!std::equal(kSignature, kSignature + sizeof kSignature, h)) return V::kNotCompound;
    shift_ = Le16(h + kSectorShiftAt);
    const unsigned mini_shift = Le16(h + kMiniShiftAt);
    if (shift_ < kMinSectorShift || shift_ > kLibraryMaxSectorShift || mini_shift > shift_ ||
        (bytes_.size >> shift_) < 1)
      return V::kNotCompound;  // libgsf refuses these itself
    // libgsf reads an entry as if it lay in one sector: smaller sectors make
    // it read past what it read.
    if (shift_ < kCompoundMinSectorShift || shift_ > kCompoundMaxSectorShift) return V::kOverLimits;
    sector_size_ = size_t{1} << shift_;
    per_sector_ = static_cast<uint32_t>(sector_size_ / 4);
    max_block_ = (bytes_.size - kHeaderBytes + sector_size_ - 1) / sector_size_;

    const uint32_t fat_sectors = Le32(h + kFatSectorsAt);
    m_.fat_sectors = fat_sectors;
    fat_entries_ = uint64_t{fat_sectors} * per_sector_;
    m_.fat_entries = fat_entries_;
    if (fat_sectors >= max_block_ || Le32(h + kMiniFatSectorsAt) >= max_block_)
      return V::kNotCompound;  // libgsf refuses these too
    if (fat_entries_ > kCompoundMaxFatEntries) return V::kOverLimits;
    if (V v = ReadDifat(h, fat_sectors); v != V::kWithinLimits) return v;
    if (V v = ReadDirectory(Le32(h + kDirectoryStartAt)); v != V::kWithinLimits) return v;
    return WalkEntries();
  }

  // The FAT's sectors: up to 109 listed in the header, the rest in the chain
  // of DIFAT sectors, read as libgsf reads them.
  V ReadDifat(const uint8_t* h, uint32_t fat_sectors) {
    const uint32_t in_header = std::min<uint32_t>(fat_sectors, kHeaderFatSlots);
    fat_.reserve(fat_sectors);
    for (uint32_t i = 0; i < in_header; ++i) fat_.push_back(Le32(h + kHeaderFatAt + 4 * i));
    uint32_t remaining = fat_sectors - in_header;
    uint32_t sector = Le32(h + kDifatStartAt);
    uint32_t count = Le32(h + kDifatSectorsAt);
    const uint32_t per_difat = per_sector_ - 1;
    std::unordered_set<uint32_t> seen;
    std::vector<uint8_t> block;
    while (count-- > 0) {
      if (!seen.insert(sector).second) return V::kOverLimits;  // a loop
      if (!ReadSector(sector, block)) return Failed();
      m_.difat_sectors = static_cast<uint32_t>(seen.size());
      uint32_t take = per_difat;
      uint32_t next = sector;
      if (count == 0) {
        if (per_difat < remaining) return V::kNotCompound;
        take = remaining;
      } else {
        next = Le32(block.data() + 4 * size_t{per_difat});
        if (remaining < per_difat) return V::kNotCompound;
        remaining -= per_difat;
      }
      for (uint32_t i = 0; i < take; ++i) fat_.push_back(Le32(block.data() + 4 * size_t{i}));
      sector = next;
    }
    return V::kWithinLimits;
  }

  // The FAT's entry for a sector; false when its FAT sector cannot be read.
  bool Next(uint32_t sector, uint32_t* next) {
    const uint32_t index = sector / per_sector_;
    if (index >= fat_.size()) return false;
    if (fat_[index] == kUnusedSector) {
      *next = kUnusedSector;
      return true;
    }
    auto [cached, fresh] = fat_blocks_.try_emplace(index);
    if (fresh && !ReadSector(fat_[index], cached->second)) {
      fat_blocks_.erase(cached);
      return false;
    }
    *next = Le32(cached->second.data() + 4 * size_t{sector % per_sector_});
    return true;
  }

  // The directory's sector chain, bounded in length, and its bytes.
  V ReadDirectory(uint32_t sector) {
    const uint64_t max_sectors =
        (uint64_t{kCompoundMaxDirectorySlots} * kEntryBytes + sector_size_ - 1) / sector_size_;
    while (sector < fat_entries_) {
      if (chain_.size() >= max_sectors) {  // too long, or a loop, which never ends
        m_.directory_sectors = static_cast<uint32_t>(chain_.size());
        return V::kOverLimits;
      }
      chain_.push_back(sector);
      if (!Next(sector, &sector)) return Failed();
    }
    m_.directory_sectors = static_cast<uint32_t>(chain_.size());
    directory_.assign(chain_.size() * sector_size_, 0);
    readable_.assign(chain_.size(), false);
    for (size_t i = 0; i < chain_.size();) {
      size_t run = 1;  // consecutive sectors are read at once
      while (i + run < chain_.size() && chain_[i + run] == chain_[i] + run &&
             (run + 1) * sector_size_ <= kMaxReadRun && Readable(chain_[i + run]))
        ++run;
      if (!Readable(chain_[i])) {
        ++i;
        continue;
      }
      if (!Read(SectorOffset(chain_[i]), directory_.data() + i * sector_size_, run * sector_size_))
        return Failed();
      std::fill(readable_.begin() + static_cast<ptrdiff_t>(i),
                readable_.begin() + static_cast<ptrdiff_t>(i + run), true);
      i += run;
    }
    return V::kWithinLimits;
  }

  // The entries libgsf visits: from the root entry, the left and right
  // siblings of each entry and the child of each storage, each entry once.
  V WalkEntries() {
    struct Visit {
      uint32_t entry;
      uint32_t parent;  // kNoEntry for the root entry
      uint32_t depth;
      uint32_t nesting;
    };
    const size_t slots = chain_.size() * sector_size_ / kEntryBytes + 1;
    std::vector<uint8_t> seen(slots, 0);
    std::vector<uint32_t> children(slots, 0);
    std::vector<Visit> stack = {{0, kNoEntry, 1, 0}};
    while (!stack.empty()) {
      const Visit v = stack.back();
      stack.pop_back();
      if (v.entry == kNoEntry || v.entry >= slots) continue;
      const size_t sector = size_t{v.entry} * kEntryBytes >> shift_;
      if (sector >= chain_.size() || seen[v.entry]) continue;
      if ((size_t{v.entry} + 1) * kEntryBytes > directory_.size()) continue;
      seen[v.entry] = 1;
      if (!readable_[sector]) continue;
      const uint8_t* e = directory_.data() + size_t{v.entry} * kEntryBytes;
      uint8_t type = e[kTypeAt];
      if (type != kStorage && type != kStream && type != kRoot) continue;
      if (v.parent == kNoEntry) type = kRoot;
      if (type == kStream && Le32(e + kStreamSizeAt) > static_cast<uint32_t>(bytes_.size)) continue;

      ++m_.entries;
      m_.depth = std::max(m_.depth, v.depth);
      m_.nesting = std::max(m_.nesting, v.nesting);
      if (v.depth > kCompoundMaxDepth || v.nesting > kCompoundMaxNesting) return V::kOverLimits;
      if (v.parent != kNoEntry) {
        m_.sibling_pairs += children[v.parent]++;
        m_.largest_storage = std::max(m_.largest_storage, children[v.parent]);
        if (m_.sibling_pairs > kCompoundMaxSiblingPairs) return V::kOverLimits;
      }
      stack.push_back({Le32(e + kLeftAt), v.parent, v.depth + 1, v.nesting});
      stack.push_back({Le32(e + kRightAt), v.parent, v.depth + 1, v.nesting});
      if (type != kStream) stack.push_back({Le32(e + kChildAt), v.entry, v.depth + 1, v.nesting + 1});
    }
    return V::kWithinLimits;
  }

  const UTCompoundBytes& bytes_;
  UTCompoundMeasure m_{};
  bool read_failed_ = false;
  unsigned shift_ = 0;
  size_t sector_size_ = 0;
  uint32_t per_sector_ = 0;
  uint64_t max_block_ = 0;
  uint64_t fat_entries_ = 0;
  std::vector<uint32_t> fat_;  // the FAT's sector numbers
  std::unordered_map<uint32_t, std::vector<uint8_t>> fat_blocks_;  // read once each
  std::vector<uint32_t> chain_;  // the directory's sectors
  std::vector<uint8_t> directory_;
  std::vector<bool> readable_;
};

}  // namespace

UTCompoundMeasure UTMeasureCompound(const UTCompoundBytes& bytes) {
  return Walk(bytes).Run();
}
