// Identification over handles that misbehave: reads that fail part of the
// way through, refused seeks and tells, short reads, counts larger than what
// was asked, and data that shrink or grow while they are read. Every sample
// the table's records are made of is identified through each fault: the call
// must answer, and the handle must work as before once the fault is gone.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "api/identify.h"
#include "fake_handle.h"
#include "record_sample.h"
#include "sig/table.h"
#include "zovfi.h"

namespace {

// A test handle whose reads can fail, come short, overstate their count, or
// find the data changed.
struct FaultyHandle : FakeHandle {
  int reads_done = 0;
  int fail_from = -1;        // reads from this one on fail (-1: none)
  int fail_count = 0;        // ...this many of them; 0: all
  bool fail_after_storing = false;  // a failing read still stores and moves on
  uint32_t overstate = 0;    // added to the count a read reports
  int change_at = -1;        // before this read the data are replaced...
  std::vector<uint8_t> changed;  // ...by these

  explicit FaultyHandle(const RecordSample& s) : FakeHandle(s.data, s.name) {
    compound = s.compound;
    std::memcpy(class_id, s.class_id, sizeof class_id);
    ops.read = FaultyRead;
  }

  static int32_t FaultyRead(IOHandle* h, void* buffer, uint32_t size, uint32_t* count) {
    FaultyHandle* f = static_cast<FaultyHandle*>(Of(h));
    const int n = f->reads_done++;
    if (n == f->change_at) f->data = f->changed;
    if (f->fail_from >= 0 && n >= f->fail_from && (f->fail_count == 0 || n < f->fail_from + f->fail_count)) {
      if (f->fail_after_storing)
        Read(h, buffer, size, count);
      else
        f->reads++;
      return -1;
    }
    const int32_t status = Read(h, buffer, size, count);
    if (status == 0) *count += f->overstate;
    return status;
  }
};

std::vector<RecordSample> Samples() {
  std::vector<RecordSample> samples;
  for (size_t i = 0; i < FIBuiltinTable.count; ++i) {
    const size_t at = FIBuiltinTable.starts[i];
    RecordSample s = SynthesizeRecord(FIBuiltinTable.code + at, FIBuiltinTable.starts[i + 1] - at);
    // Room behind the pattern, so that reads go on past the first window.
    if (s.data.size() < 5000) s.data.resize(5000, 0x20);
    samples.push_back(std::move(s));
  }
  return samples;
}

// The answer over a healthy handle, and which record and check gave it.
FormatId Healthy(const RecordSample& s, uint32_t flags, FIMatch* match = nullptr) {
  FaultyHandle file(s);
  FIIdOptions options;
  FIMatch local;
  options.match = match ? match : &local;
  FormatId id = 0;
  EXPECT_EQ(FIIdentify(file.handle(), flags, &id, options), 0);
  return id;
}

using Fault = std::function<void(FaultyHandle&)>;

struct FaultCase {
  const char* what;
  Fault fault;
  bool seeks = true;  // the handle can still be positioned during the fault
};

std::vector<FaultCase> FaultCases() {
  std::vector<FaultCase> cases;
  for (int k : {0, 1, 2, 5})
    cases.push_back({"reads fail from one on", [k](FaultyHandle& f) { f.fail_from = k; }});
  for (int k : {0, 1, 3})
    cases.push_back({"one read fails", [k](FaultyHandle& f) {
                       f.fail_from = k;
                       f.fail_count = 1;
                     }});
  for (int k : {0, 2})
    cases.push_back({"reads fail after storing their bytes", [k](FaultyHandle& f) {
                       f.fail_from = k;
                       f.fail_count = 2;
                       f.fail_after_storing = true;
                     }});
  cases.push_back({"seeks refused", [](FaultyHandle& f) { f.refuse_seek = true; }, false});
  cases.push_back({"tells refused", [](FaultyHandle& f) { f.refuse_tell = true; }});
  cases.push_back({"seeks and tells refused",
                   [](FaultyHandle& f) { f.refuse_seek = f.refuse_tell = true; }, false});
  for (uint32_t n : {1u, 100u, 2047u})
    cases.push_back({"short reads", [n](FaultyHandle& f) { f.max_read = n; }});
  cases.push_back({"counts above the size asked", [](FaultyHandle& f) { f.overstate = 5000; }});
  for (int k : {0, 2}) {
    cases.push_back({"data shrink to nothing", [k](FaultyHandle& f) { f.change_at = k; }});
    cases.push_back({"data shrink by half", [k](FaultyHandle& f) {
                       f.change_at = k;
                       f.changed.assign(f.data.begin(), f.data.begin() + f.data.size() / 2);
                     }});
    cases.push_back({"data grow", [k](FaultyHandle& f) {
                       f.change_at = k;
                       f.changed = f.data;
                       f.changed.resize(f.data.size() + 70000, 0xA5);
                     }});
  }
  return cases;
}

TEST(FaultyHandle, EveryFaultStillGivesAnAnswerAndLeavesTheHandleUsable) {
  const std::vector<RecordSample> samples = Samples();
  for (const FaultCase& c : FaultCases()) {
    SCOPED_TRACE(c.what);
    int unanswered = 0, misplaced = 0, unstable = 0, broken = 0;
    for (const RecordSample& s : samples) {
      const uint32_t flags = FIFLAG_EXTTEXT;
      const FormatId healthy = Healthy(s, flags);
      FormatId first = 0, second = 0;
      for (FormatId* id : {&first, &second}) {
        FaultyHandle file(s);
        c.fault(file);
        EXPECT_EQ(FIIdHandle(file.handle(), flags, id), 0);
        if (*id == 0) ++unanswered;
        if (c.seeks && file.pos != 0) ++misplaced;
        // The fault goes away: the same handle, wherever it was left,
        // identifies as a healthy one does.
        file.fail_from = file.change_at = -1;
        file.overstate = 0;
        file.max_read = 0xFFFFFFFF;
        file.refuse_seek = file.refuse_tell = false;
        file.data = s.data;
        FormatId after = 0;
        FIIdHandle(file.handle(), flags, &after);
        if (after != healthy) ++broken;
      }
      if (first != second) ++unstable;  // the same fault, the same answer
    }
    EXPECT_EQ(unanswered, 0);
    EXPECT_EQ(misplaced, 0) << "handles not left at offset 0";
    EXPECT_EQ(unstable, 0);
    EXPECT_EQ(broken, 0);
  }
}

// Raw scans read one block with one call: a short read shows them less of the
// file, and they may answer differently. Everything read through the reader
// is the same whatever size the reads come in.
bool RawScan(uint16_t check) {
  switch (check) {
    case 1505: case 1807: case 1814: case 1570: case 1571: case 1572: case 1569: return true;
    default: return false;
  }
}

TEST(FaultyHandle, ShortReadsChangeNothingReadThroughTheReader) {
  for (const RecordSample& s : Samples()) {
    FIMatch whole;
    const FormatId healthy = Healthy(s, FIFLAG_EXTTEXT, &whole);
    for (uint32_t n : {1u, 2u, 5u, 511u, 2047u}) {
      FaultyHandle file(s);
      file.max_read = n;
      FIMatch piecewise;
      FIIdOptions options;
      options.match = &piecewise;
      FormatId id = 0;
      FIIdentify(file.handle(), FIFLAG_EXTTEXT, &id, options);
      if (RawScan(whole.check) || RawScan(piecewise.check)) continue;
      EXPECT_EQ(id, healthy) << s.name << " with reads of " << n << " bytes, record "
                             << piecewise.record << " instead of " << whole.record;
    }
  }
}

TEST(FaultyHandle, ReaderTakesUpAgainWhereAFailedReadLeftIt) {
  std::vector<uint8_t> bytes(3000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  RecordSample s;
  s.data = bytes;
  // The failed read may have moved the handle on, or not.
  for (bool stored : {false, true}) {
    FaultyHandle file(s);
    file.fail_from = 1;  // the second window cannot be read...
    file.fail_count = 1;  // ...once
    file.fail_after_storing = stored;
    FIReader* reader = FIReaderCreate(file.handle());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(FIGetByte(reader), bytes[0]);  // the first window: 0 to 2047
    ASSERT_EQ(FIReaderSeek(reader, 2047, FI_SEEK_SET), 0);
    EXPECT_EQ(FIGetByte(reader), bytes[2047]);
    EXPECT_EQ(FIGetByte(reader), -1);
    EXPECT_EQ(FIReaderTell(reader), 2049u);
    // The next get asks again for the window at 2048, and gets it.
    EXPECT_EQ(FIGetByte(reader), bytes[2048]) << stored;
    EXPECT_EQ(FIGetByte(reader), bytes[2049]) << stored;
    FIReaderDestroy(reader);
  }
}

TEST(FaultyHandle, CountsAboveTheSizeAskedNeverShowOtherBytes) {
  // A handle that reports more than it was asked for has stored no more than
  // that: the reader must deliver the file's own bytes, or none.
  std::vector<uint8_t> bytes(6000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(1 + i % 251);
  RecordSample s;
  s.data = bytes;
  for (uint32_t over : {1u, 100u, 5000u}) {
    FaultyHandle file(s);
    file.overstate = over;
    FIReader* reader = FIReaderCreate(file.handle());
    ASSERT_NE(reader, nullptr);
    int wrong = 0;
    for (uint32_t at = 0; at < 9000; ++at) {
      const uint32_t position = FIReaderTell(reader);
      const int16_t b = FIGetByte(reader);
      if (b >= 0 && (position >= bytes.size() || b != bytes[position])) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << over;
    FIReaderDestroy(reader);
  }
}

// Regular files of the host layer that shrink or grow between the open and the
// identification.
class ChangingFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zovfi-faulty-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    for (const std::string& p : paths_) unlink(p.c_str());
    rmdir(dir_.c_str());
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir_ + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f == nullptr) return path;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    paths_.push_back(path);
    return path;
  }
  std::string dir_;
  std::vector<std::string> paths_;
};

FormatId IdentifyPath(const std::string& path) {
  FormatId id = 0;
  EXPECT_EQ(FIIdFile(IOSPEC_PATH, path.c_str(), FIFLAG_EXTTEXT, &id), 0);
  return id;
}

TEST_F(ChangingFile, ShrinkingAndGrowingFilesStillAnswer) {
  // Every record's sample, in files of 5000 and of 20000 bytes.
  int changed_answers = 0;
  for (const RecordSample& s : Samples()) {
    for (size_t size : {size_t{5000}, size_t{20000}}) {
      std::vector<uint8_t> bytes = s.data;
      bytes.resize(std::max(bytes.size(), size), 0x20);
      const size_t dot = s.name.find('.');
      const std::string name = "changing" + (dot == std::string::npos ? "" : s.name.substr(dot));
      const FormatId original = IdentifyPath(Write(name, bytes));
      for (off_t to : {off_t{0}, static_cast<off_t>(bytes.size() / 2),
                       static_cast<off_t>(bytes.size() + 50000)}) {
        const std::string path = Write(name, bytes);
        IOHandle* h = nullptr;
        ASSERT_EQ(IOOpen(&h, IOSPEC_PATH, path.c_str(), 1), 0);
        ASSERT_EQ(truncate(path.c_str(), to), 0);
        FormatId id = 0;
        EXPECT_EQ(FIIdHandle(h, FIFLAG_EXTTEXT, &id), 0);
        EXPECT_NE(id, 0);
        // A file that grew is read only as far as it reached when opened.
        if (to > static_cast<off_t>(bytes.size()) && id != original) ++changed_answers;
        uint32_t position = 1;
        EXPECT_EQ(h->tell(h, &position), 0);
        EXPECT_EQ(position, 0u);
        EXPECT_EQ(h->close(h), 0);
      }
    }
  }
  EXPECT_EQ(changed_answers, 0);
}

}  // namespace
