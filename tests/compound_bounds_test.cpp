// Directory shapes that once made libgsf overflow its stack or take minutes:
// each answers within the limits, bounded by the work the walk counts.
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "compound_doc.h"
#include "ut/compound_bounds.h"
#include "zovfi.h"
#include "zovut.h"

namespace {

int64_t ReadVector(void* context, uint64_t offset, uint8_t* out, size_t length) {
  const auto* bytes = static_cast<const std::vector<uint8_t>*>(context);
  if (offset >= bytes->size()) return 0;
  const size_t n = std::min<size_t>(length, bytes->size() - offset);
  std::memcpy(out, bytes->data() + offset, n);
  return static_cast<int64_t>(n);
}

UTCompoundMeasure Measure(const std::vector<uint8_t>& bytes) {
  return UTMeasureCompound({ReadVector, const_cast<std::vector<uint8_t>*>(&bytes), bytes.size()});
}

// Whether the host layer takes the bytes as a compound document, through a
// memory block and through a file; both must agree.
bool OpensAsCompound(const std::vector<uint8_t>& bytes) {
  IOMemorySpec spec{bytes.data(), static_cast<uint32_t>(bytes.size()), "shape.doc"};
  IOHandle* memory = nullptr;
  EXPECT_EQ(IOOpen(&memory, IOSPEC_MEMORY, &spec, 1), 0);
  const bool in_memory = memory->getinfo(memory, IOINFO_COMPOUND, nullptr) == 0;
  FormatId id = 0;
  FIIdHandle(memory, 0, &id);
  EXPECT_NE(id, 0u);
  memory->close(memory);

  char path[] = "/tmp/zovfi_shape_XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  IOHandle* file = nullptr;
  EXPECT_EQ(IOOpen(&file, IOSPEC_PATH, path, 1), 0);
  unlink(path);
  if (file == nullptr) return in_memory;
  EXPECT_EQ(file->getinfo(file, IOINFO_COMPOUND, nullptr) == 0, in_memory);
  file->close(file);
  return in_memory;
}

// The largest storage the sibling-pair limit lets through: n (n - 1) / 2 pairs.
constexpr size_t kLargestStorage = 1448;
static_assert(kLargestStorage * (kLargestStorage - 1) / 2 <= kCompoundMaxSiblingPairs);
static_assert((kLargestStorage + 1) * kLargestStorage / 2 > kCompoundMaxSiblingPairs);

struct ShapeCase {
  const char* what;
  std::function<std::vector<RawEntry>()> entries;
  unsigned sector_shift;
  bool within;
  uint32_t most_entries;  // the walk visits no more than these
};

TEST(CompoundBounds, DirectoryShapesAnswerWithinTheLimits) {
  const ShapeCase cases[] = {
      {"the largest storage allowed, a chain", [] { return SiblingChain(kLargestStorage); }, 9,
       true, kLargestStorage + 1},
      {"one more sibling", [] { return SiblingChain(kLargestStorage + 1); }, 9, false,
       kLargestStorage + 2},
      {"40000 siblings in a chain", [] { return SiblingChain(40000); }, 9, false, 0},
      {"the largest storage allowed, balanced", [] { return BalancedTree(kLargestStorage); }, 12,
       true, kLargestStorage + 1},
      {"a balanced tree of 30000", [] { return BalancedTree(30000); }, 9, false,
       kLargestStorage + 2},
      {"a balanced tree of 100000", [] { return BalancedTree(100000); }, 12, false, 0},
      {"storages nested as deep as allowed", [] { return NestedStorages(kCompoundMaxNesting); }, 9,
       true, kCompoundMaxNesting + 1},
      {"one storage deeper", [] { return NestedStorages(kCompoundMaxNesting + 1); }, 9, false,
       kCompoundMaxNesting + 2},
      {"5000 nested storages", [] { return NestedStorages(5000); }, 9, false,
       kCompoundMaxNesting + 2},
      {"450 storages of 35 streams", [] { return StoragesOfStreams(450, 35); }, 9, true, 16201},
      {"460 storages of 35 streams", [] { return StoragesOfStreams(460, 35); }, 9, false, 0},
  };
  for (const ShapeCase& c : cases) {
    const RawDoc doc = WriteRawCompound(c.entries(), c.sector_shift);
    const UTCompoundMeasure m = Measure(doc.bytes);
    EXPECT_EQ(m.verdict == UTCompoundVerdict::kWithinLimits, c.within) << c.what;
    EXPECT_LE(m.entries, c.most_entries) << c.what;
    EXPECT_LE(m.directory_sectors,
              kCompoundMaxDirectorySlots * 128 / doc.SectorSize() + 1) << c.what;
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpensAsCompound(doc.bytes), c.within) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
  }
}

TEST(CompoundBounds, TheWalkCountsWhatLibgsfWouldVisit) {
  // 3 storages of 4 streams: 15 entries below the root; the root's chain of
  // storages is 3 long, and the deepest stream is 3 + 4 links below it.
  const UTCompoundMeasure m = Measure(WriteRawCompound(StoragesOfStreams(3, 4)).bytes);
  EXPECT_EQ(m.verdict, UTCompoundVerdict::kWithinLimits);
  EXPECT_EQ(m.entries, 16u);
  EXPECT_EQ(m.depth, 1u + 3 + 4);
  EXPECT_EQ(m.nesting, 2u);
  EXPECT_EQ(m.largest_storage, 4u);
  EXPECT_EQ(m.sibling_pairs, 3u + 3 * 6);
  EXPECT_EQ(m.fat_sectors, 1u);
  EXPECT_EQ(m.directory_sectors, 4u);
}

// Loops, broken links and sectors of 64 bytes (found by the fuzz targets:
// an entry of 128 bytes then spans two of them): small, so kept as files. Each is walked once per
// entry, and none is taken as a readable document.
TEST(CompoundBounds, LoopsAndBrokenLinks) {
  const char* const files[] = {
      "self-right-sibling.doc", "sibling-loop.doc",       "child-to-root.doc",
      "child-to-ancestor.doc",  "directory-chain-loop.doc",
      "link-beyond-directory.doc", "sectors-smaller-than-an-entry.doc",
      "sectors-smaller-than-an-entry-2.doc",
  };
  for (const char* name : files) {
    std::ifstream in(std::string(ZOVFI_SOURCE_DIR "/fuzz/regressions/compound_bounds/") + name,
                     std::ios::binary);
    ASSERT_TRUE(in) << name;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    const UTCompoundMeasure m = Measure(bytes);
    EXPECT_LE(m.entries, 16u) << name;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OpensAsCompound(bytes)) << name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << name;
  }
}

TEST(CompoundBounds, ChainsThatLoopOrRunLongArePastTheLimits) {
  RawDoc chain = WriteRawCompound(SiblingChain(10));
  chain.Put(chain.FatAt(chain.FirstDirectorySector() + 1), chain.FirstDirectorySector());
  UTCompoundMeasure m = Measure(chain.bytes);
  EXPECT_EQ(m.verdict, UTCompoundVerdict::kOverLimits);
  EXPECT_LE(m.directory_sectors, kCompoundMaxDirectorySlots * 128 / 512);

  // A DIFAT sector that names itself as the next.
  RawDoc difat = WriteRawCompound(SiblingChain(2000));
  const uint32_t self = static_cast<uint32_t>(difat.bytes.size() / 512 - 1);
  difat.bytes.resize(difat.bytes.size() + 512, 0xFF);
  difat.Put(difat.SectorAt(self) + 508, self);
  difat.Put(0x2C, 109 + 2 * 127);
  difat.Put(0x44, self);
  difat.Put(0x48, 3);
  m = Measure(difat.bytes);
  EXPECT_EQ(m.verdict, UTCompoundVerdict::kOverLimits);
  EXPECT_LE(m.difat_sectors, 3u);

  // A FAT larger than the limit, in a file large enough to hold it.
  RawDoc fat = WriteRawCompound(SiblingChain(3));
  const uint32_t fat_sectors = static_cast<uint32_t>(kCompoundMaxFatEntries / 128 + 1);
  fat.bytes.resize(size_t{fat_sectors + 2} * 512 + 512);
  fat.Put(0x2C, fat_sectors);
  EXPECT_EQ(Measure(fat.bytes).verdict, UTCompoundVerdict::kOverLimits);

  // Sectors larger than 64 KB.
  RawDoc wide = WriteRawCompound(SiblingChain(3));
  wide.bytes.resize(size_t{1} << 18);
  wide.Put(0x1E, 17);
  EXPECT_EQ(Measure(wide.bytes).verdict, UTCompoundVerdict::kOverLimits);
}

// A host thread with a small stack: the deepest directory the limits allow,
// and the largest FAT (which libgsf marks in a bitmap on the stack for every
// stream it opens), still load, since libgsf is then given a thread of its own.
TEST(CompoundBounds, DocumentsAtTheLimitsLoadOnSmallStacks) {
  struct Job {
    std::vector<uint8_t> bytes;
    bool compound = false;
    bool stream = false;
  };
  Job deep{WriteRawCompound(SiblingChain(kLargestStorage)).bytes};
  Job wide_fat{WriteRawCompound(SiblingChain(3), 9,
                                static_cast<uint32_t>(kCompoundMaxFatEntries / 128)).bytes};
  EXPECT_EQ(Measure(wide_fat.bytes).fat_entries, kCompoundMaxFatEntries);
  for (Job* job : {&deep, &wide_fat}) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, size_t{256} << 10), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr,
                             [](void* p) -> void* {
                               Job* j = static_cast<Job*>(p);
                               IOMemorySpec spec{j->bytes.data(),
                                                 static_cast<uint32_t>(j->bytes.size()), "big.doc"};
                               IOHandle* h = nullptr;
                               if (IOOpen(&h, IOSPEC_MEMORY, &spec, 1) != 0) return nullptr;
                               j->compound = h->getinfo(h, IOINFO_COMPOUND, nullptr) == 0;
                               SubObjectSpec sub{};
                               sub.parent = h;
                               std::snprintf(sub.name, sizeof sub.name, "%s", RawName(2).c_str());
                               IOHandle* stream = nullptr;
                               j->stream = h->open_sub(&stream, IOSUB_STREAM, &sub, 1) == 0;
                               if (stream != nullptr) stream->close(stream);
                               h->close(h);
                               return nullptr;
                             },
                             job),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_TRUE(job->compound);
    EXPECT_TRUE(job->stream);
  }
}

}  // namespace
