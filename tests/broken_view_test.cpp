// Host handles whose views (IOINFO_VIEW) break their contract: the reader
// takes them as no view at all and reads the handle, so each identification
// ends, reads nothing out of bounds, and answers what a handle without views
// answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/identify.h"
#include "formats/container_ids.h"
#include "fake_handle.h"
#include "record_sample.h"
#include "sig/table.h"

namespace {

enum class Broken { Null, IgnoresOffset, PastTheOffsets, None };

// A FakeHandle whose getinfo also answers views, broken as told.
struct ViewingHandle : FakeHandle {
  Broken broken;
  int views = 0;
  ViewingHandle(std::vector<uint8_t> bytes, Broken how) : FakeHandle(std::move(bytes), "sample"), broken(how) {
    ops.getinfo = Info;
  }
  static int32_t Info(IOHandle* h, uint32_t code, void* buffer) {
    auto* v = static_cast<ViewingHandle*>(Of(h));
    if (code != IOINFO_VIEW) return GetInfo(h, code, buffer);
    ++v->views;
    auto* view = static_cast<IOView*>(buffer);
    const uint32_t size = static_cast<uint32_t>(v->data.size());
    switch (v->broken) {
      case Broken::Null:  // a length but no bytes
        view->data = nullptr;
        view->length = size;
        return 0;
      case Broken::IgnoresOffset:  // the start, whatever was asked for
        view->data = v->data.data();
        view->length = size;
        return 0;
      case Broken::PastTheOffsets:  // more than 32-bit offsets can hold
        if (view->offset >= size) return -1;
        view->data = v->data.data() + view->offset;
        view->length = 0xFFFFFFF0u;
        return 0;
      case Broken::None:  // the contract kept
        if (view->offset > size) return -1;
        view->data = v->data.data() + view->offset;
        view->length = size - view->offset;
        return 0;
    }
    return -1;
  }
};

FormatId Identify(FakeHandle& h, uint32_t flags) {
  FormatId id = 0;
  FIIdentify(h.handle(), flags, &id, FIIdOptions{});
  return id;
}

TEST(BrokenViews, AreTakenAsNoViewAndAnswerAsReadsDo) {
  std::vector<std::vector<uint8_t>> inputs;
  for (size_t i = 0; i < FIBuiltinTable.count; i += 7) {
    const size_t at = FIBuiltinTable.starts[i];
    RecordSample s = SynthesizeRecord(FIBuiltinTable.code + at, FIBuiltinTable.starts[i + 1] - at);
    if (!s.compound && !s.data.empty()) inputs.push_back(s.data);
  }
  // Text long enough that the checks that read lines to the end of the data
  // would read for ever if the same bytes kept coming back.
  std::string text;
  while (text.size() < 20000) text += "a line of plain text\n";
  inputs.emplace_back(text.begin(), text.end());
  for (Broken how : {Broken::Null, Broken::IgnoresOffset, Broken::PastTheOffsets}) {
    for (const std::vector<uint8_t>& data : inputs) {
      for (uint32_t flags : {0u, 1u, FIFLAG_EXTENDED | 1u}) {
        FakeHandle plain(data, "sample");
        ViewingHandle broken(data, how);
        EXPECT_EQ(Identify(broken, flags), Identify(plain, flags))
            << "kind " << static_cast<int>(how) << ", " << data.size() << " bytes";
        EXPECT_GT(broken.views, 0);
      }
    }
  }
}

// The refiners take a prefix of the first bytes in place where a view shows
// them. Whether the prefix is the whole file decides at the sizes around its
// bound (4 KB): an array that is never closed is JSON only where the file
// goes on past the prefix. An honest view answers as reads do, and a broken
// one is not used.
TEST(BrokenViews, RefinersReadPrefixesInPlaceAsReadsWouldGiveThem) {
  constexpr size_t kPrefix = 4096;
  for (size_t size : {kPrefix - 2, kPrefix - 1, kPrefix, kPrefix + 1, 2 * kPrefix, 2 * kPrefix + 1}) {
    for (bool closed : {true, false}) {
      std::string json = "[1";
      while (json.size() + 4 < size) json += ", 1";
      json.resize(size - 1, ' ');
      json += closed ? "]" : " ";
      const std::vector<uint8_t> data(json.begin(), json.end());
      const FormatId expected = closed || size > kPrefix ? fiid::kJson : FIID_TEXT;
      for (Broken how : {Broken::None, Broken::Null, Broken::IgnoresOffset, Broken::PastTheOffsets}) {
        FakeHandle plain(data, "sample");
        ViewingHandle viewing(data, how);
        EXPECT_EQ(Identify(plain, FIFLAG_EXTENDED | 1u), expected) << size << (closed ? " closed" : " open");
        EXPECT_EQ(Identify(viewing, FIFLAG_EXTENDED | 1u), expected)
            << "kind " << static_cast<int>(how) << ", " << size << (closed ? " closed" : " open");
      }
    }
  }
}

}  // namespace
