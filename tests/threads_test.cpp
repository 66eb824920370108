// The answer depends only on the bytes, the name and the flags: identifications
// running at the same time on several threads, in different orders, over
// every kind of handle the host layer makes, answer as one identification on
// its own does.
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "compound_doc.h"
#include "fake_handle.h"
#include "implode_encoder.h"
#include "record_sample.h"
#include "sig/table.h"
#include "zovfi.h"
#include "zovut.h"

namespace {

enum class Via { Test, Memory, File };

struct Sample {
  std::string what;
  Via via;
  RecordSample record;  // bytes, name and, for a test handle, the compound answers
  std::string path;     // for Via::File
  uint32_t flags;
};

// One identification over a handle of its own.
FormatId IdentifyOnce(const Sample& s) {
  FormatId id = 0;
  switch (s.via) {
    case Via::Test: {
      FakeHandle file(s.record.data, s.record.name);
      file.compound = s.record.compound;
      std::memcpy(file.class_id, s.record.class_id, sizeof file.class_id);
      FIIdHandle(file.handle(), s.flags, &id);
      break;
    }
    case Via::Memory: {
      IOMemorySpec spec{s.record.data.data(), static_cast<uint32_t>(s.record.data.size()),
                        s.record.name.c_str()};
      IOHandle* h = nullptr;
      if (IOOpen(&h, IOSPEC_MEMORY, &spec, 1) != 0) return 0;
      FIIdHandle(h, s.flags, &id);
      h->close(h);
      break;
    }
    case Via::File:
      if (FIIdFile(IOSPEC_PATH, s.path.c_str(), s.flags, &id) != 0) return 0;
      break;
  }
  return id;
}

std::vector<uint8_t> WordProCompressed() {
  std::vector<uint8_t> b = {'W', 'o', 'r', 'd', 'P', 'r', 'o', 0x0D, 0xFB};
  b.resize(16, 0);
  std::vector<uint8_t> decoded(200, 'q');
  decoded[32] = 0x0B;
  const std::vector<uint8_t> body = Implode(decoded, true, 5);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

DocItem Stream(const std::string& name, std::vector<uint8_t> bytes) {
  DocItem item;
  item.name = name;
  item.bytes = std::move(bytes);
  return item;
}

class Threads : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zovfi-threads-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;

    // Every record's sample over a test handle, and a few over the host
    // layer's memory handles and files.
    for (size_t i = 0; i < FIBuiltinTable.count; ++i) {
      const size_t at = FIBuiltinTable.starts[i];
      RecordSample r = SynthesizeRecord(FIBuiltinTable.code + at, FIBuiltinTable.starts[i + 1] - at);
      const uint32_t flags = (i % 2) ? FIFLAG_EXTTEXT : 0;
      samples_.push_back({"record " + std::to_string(i + 1), Via::Test, r, {}, flags});
      if (i % 8 == 0 && !r.compound) {
        samples_.push_back({"record " + std::to_string(i + 1) + " in memory", Via::Memory, r, {}, flags});
        AddFile("record" + std::to_string(i + 1), r, flags);
      }
    }
    const std::vector<uint8_t> zero(16, 0);
    RecordSample doc;
    doc.name = "doc.doc";
    doc.data = BuildCompound(zero, {Stream("WordDocument", {0xEC, 0xA5, 0xC1, 0x00, 0, 0, 0, 0}),
                                    Stream(kSummaryName, SummaryStream("Microsoft Word 8.0"))});
    samples_.push_back({"compound document with summary", Via::Memory, doc, {}, 0});
    AddFile("summary.doc", doc, 0);
    doc.data = BuildCompound(zero, {Stream("Workbook", std::vector<uint8_t>(64, 7))});
    samples_.push_back({"compound document with workbook", Via::Memory, doc, {}, 0});
    AddFile("workbook.xls", doc, 0);
    doc.name = "compressed.lwp";
    doc.data = WordProCompressed();
    samples_.push_back({"compressed word-processor header", Via::Memory, doc, {}, 0});
    AddFile("compressed.lwp", doc, FIFLAG_EXTTEXT);
  }
  void TearDown() override {
    for (const Sample& s : samples_)
      if (s.via == Via::File) unlink(s.path.c_str());
    rmdir(dir_.c_str());
  }

  void AddFile(const std::string& name, const RecordSample& r, uint32_t flags) {
    const std::string path = dir_ + "/" + name + (r.name.find('.') != std::string::npos
                                                      ? r.name.substr(r.name.find('.'))
                                                      : std::string());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!r.data.empty()) std::fwrite(r.data.data(), 1, r.data.size(), f);
    std::fclose(f);
    samples_.push_back({path, Via::File, r, path, flags});
  }

  std::string dir_;
  std::vector<Sample> samples_;
};

TEST_F(Threads, ManyIdentificationsAtOnceAnswerAsOneAlone) {
  std::vector<FormatId> alone;
  for (const Sample& s : samples_) {
    alone.push_back(IdentifyOnce(s));
    EXPECT_NE(alone.back(), 0) << s.what;
  }

  constexpr int kThreads = 4, kRounds = 3;
  std::atomic<int> mismatches{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  const size_t n = samples_.size();
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int round = 0; round < kRounds; ++round) {
        // Each thread walks the samples in an order of its own: a stride
        // prime to the count, from a different start.
        size_t stride = 1 + 2 * static_cast<size_t>(t + round);
        while (std::gcd(stride, n) != 1) ++stride;
        for (size_t k = 0; k < n; ++k) {
          const size_t i = (k * stride + static_cast<size_t>(t * 17 + round)) % n;
          if (IdentifyOnce(samples_[i]) != alone[i]) ++mismatches;
        }
      }
    });
  }
  go = true;
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(Threads, AnswersDoNotDependOnWhatTheHandleDidBefore) {
  // A test handle used for one identification after another, and moved
  // about in between, answers each time as a fresh handle does.
  for (const Sample& s : samples_) {
    if (s.via != Via::Test) continue;
    const FormatId alone = IdentifyOnce(s);
    FakeHandle file(s.record.data, s.record.name);
    file.compound = s.record.compound;
    std::memcpy(file.class_id, s.record.class_id, sizeof file.class_id);
    for (uint32_t start : {0u, 1u, 4096u, 0xFFFFFF00u}) {
      file.pos = start;
      FormatId id = 0;
      FIIdHandle(file.handle(), s.flags, &id);
      EXPECT_EQ(id, alone) << s.what << ", handle at " << start;
    }
  }
}

}  // namespace
