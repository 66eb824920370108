// The library as the tool links it, over the containers module: threads that
// all need the module at once, and a preload among them, load it once and
// answer as one thread does; a thread that defers is told which files to
// identify again.
// Built with the refiner fixtures' tests (tests/refine_fixtures_test.cpp) into
// zovfi_lazy_tests, so that every refiner answer is checked through the module.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "formats/container_ids.h"
#include "formats/extended_ids.h"
#include "formats/ids.h"
#include "zovfi.h"
#include "zovut.h"

namespace {

constexpr unsigned kExtended = FIFLAG_EXTTEXT | FIFLAG_EXTENDED;
constexpr int kThreads = 8;

struct Case {
  const char* file;
  unsigned flags;
  FormatId id;
  FormatId inner;
};

// Each needs the module: a compound document for its built-in answer too.
const Case kCases[] = {
    {"word97.doc", FIFLAG_EXTTEXT, kFmtWord97To2003, 0},
    {"excel97.xls", FIFLAG_EXTTEXT, kFmtExcel5, 0},
    {"fixture.msi", kExtended, fiid::kMsi, 0},
    {"doc.docx", kExtended, fiid::kDocx, 0},
    {"feed.atom", kExtended, fiid::kAtom, 0},
    {"files.tar.xz", kExtended | FIFLAG_UNCOMPRESS, FIID_XZ, fiid::kTar},
};

std::atomic<unsigned> warnings{0};

zovfi_result IdentifyFixture(const char* file, unsigned flags) {
  const std::string path = std::string(ZOVFI_SOURCE_DIR) + "/tests/fixtures/containers/" + file;
  zovfi_result r{};
  IOHandle* h = nullptr;
  if (IOOpen(&h, IOSPEC_PATH, path.c_str(), 1) == 0 && h != nullptr) {
    zovfi_identify_handle(h, flags, &r);
    h->close(h);
  }
  return r;
}

// Before the load, a deferring thread gets each such file's answer without
// the module, marked once, and starts no load; once the host has loaded it,
// the same files answer in full, unmarked. (ctest runs each test in a
// process of its own, where no module is loaded yet.)
TEST(LazyLoading, ADeferringThreadIsToldWhichFilesToIdentifyAgain) {
  UTSetModuleDeferral(1);
  EXPECT_EQ(UTTakeModuleDeferral(), 0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    const zovfi_result r = IdentifyFixture(c.file, c.flags);
    EXPECT_TRUE(r.id != c.id || r.inner != c.inner) << r.id << " " << r.inner;
    EXPECT_EQ(UTTakeModuleDeferral(), 1);
    EXPECT_EQ(UTTakeModuleDeferral(), 0);
  }
  EXPECT_EQ(IdentifyFixture("accent-utf8.txt", kExtended).id, FIID_TEXT);
  EXPECT_EQ(UTTakeModuleDeferral(), 0);
  EXPECT_EQ(UTModulesReady(), 0);

  UTLoadDeferredModules();  // waits, deferral or not
  EXPECT_EQ(UTModulesReady(), 1);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    const zovfi_result r = IdentifyFixture(c.file, c.flags);
    EXPECT_EQ(r.id, c.id);
    EXPECT_EQ(r.inner, c.inner);
    EXPECT_EQ(UTTakeModuleDeferral(), 0);
  }
  UTSetModuleDeferral(0);
}

TEST(LazyLoading, ThreadsNeedingTheModuleAtOnceLoadItOnceAndAgree) {
  UTSetModuleWarning([](const char*) { warnings.fetch_add(1); });
  std::atomic<int> ready{0};
  std::vector<std::vector<std::pair<FormatId, FormatId>>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      // Each thread starts at another case, so that every kind of first need
      // meets the others.
      for (size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[(i + t) % std::size(kCases)];
        const zovfi_result r = IdentifyFixture(c.file, c.flags);
        got[t].push_back({r.id, r.inner});
      }
    });
  }
  // A host's preload, racing with the first needs.
  std::atomic<int> preloaded{1};
  threads.emplace_back([&] {
    while (ready.load() < kThreads) std::this_thread::yield();
    preloaded.store(UTPreloadModules());
  });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(preloaded.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    for (size_t i = 0; i < std::size(kCases); ++i) {
      const Case& c = kCases[(i + t) % std::size(kCases)];
      SCOPED_TRACE(c.file);
      EXPECT_EQ(got[t][i].first, c.id);
      EXPECT_EQ(got[t][i].second, c.inner);
    }
  }
  EXPECT_EQ(warnings.load(), 0u);
}

}  // namespace
