#include "ut/explode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fake_handle.h"
#include "implode_encoder.h"
#include "ut/handle.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Decodes a whole block; fails the test when it does not decode.
std::vector<uint8_t> Explode(const std::vector<uint8_t>& in, size_t capacity = 1 << 20) {
  std::vector<uint8_t> out(capacity);
  size_t n = 0;
  EXPECT_EQ(UTExplodeBuffer(in.data(), in.size(), out.data(), out.size(), &n), 0);
  out.resize(n);
  return out;
}

bool Decodes(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out(1 << 16);
  size_t n = 0;
  return UTExplodeBuffer(in.data(), in.size(), out.data(), out.size(), &n) == 0;
}

std::vector<uint8_t> Text(size_t size) {
  static const char* words[] = {"the ", "quick ", "brown ", "fox ", "jumps ",   "over ",
                                "a ",   "lazy ",  "dog. ",  "\r\n", "Version ", "10 "};
  std::mt19937 rng(7);
  std::vector<uint8_t> out;
  while (out.size() < size) {
    const char* w = words[rng() % 12];
    out.insert(out.end(), w, w + std::strlen(w));
  }
  out.resize(size);
  return out;
}

std::vector<uint8_t> Noise(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(size);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

TEST(Explode, DecodesAKnownStream) {
  // Binary literals, 1024-byte dictionary: "AI" and one copy of eleven bytes.
  const std::vector<uint8_t> in = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f};
  std::vector<uint8_t> out = Explode(in);
  EXPECT_EQ(std::string(out.begin(), out.end()), "AIAIAIAIAIAIA");
}

TEST(Explode, RoundTripsEveryModeAndDictionary) {
  const std::vector<std::vector<uint8_t>> inputs = {
      {}, Bytes("x"), Text(20000), Noise(9000, 1), std::vector<uint8_t>(5000, 'z')};
  for (bool coded : {false, true})
    for (int dict : {4, 5, 6})
      for (const auto& data : inputs) {
        std::vector<uint8_t> packed = Implode(data, coded, dict);
        EXPECT_EQ(Explode(packed), data)
            << "coded " << coded << " dict " << dict << " size " << data.size();
      }
}

TEST(Explode, CopiesReachTheWholeDictionaryAndOverlap) {
  for (int dict : {4, 5, 6}) {
    const uint32_t far = 64u << dict;
    std::vector<uint8_t> data = Noise(far, 3);
    ImplodeWriter w(false, dict);
    for (uint8_t b : data) w.Literal(b);
    w.Copy(518, far);  // from the oldest byte the dictionary holds
    w.Copy(2, 256);    // the farthest two-byte copy
    w.Copy(300, 1);    // repeats the last byte
    w.End();
    std::vector<uint8_t> expect = data;
    for (uint32_t i = 0; i < 518; ++i) expect.push_back(expect[expect.size() - far]);
    for (uint32_t i = 0; i < 2; ++i) expect.push_back(expect[expect.size() - 256]);
    for (uint32_t i = 0; i < 300; ++i) expect.push_back(expect.back());
    EXPECT_EQ(Explode(w.bytes()), expect) << dict;
  }
}

TEST(Explode, RefusesWhatCannotBeDecoded) {
  auto header_only = [](uint8_t mode, uint8_t dict) {
    ImplodeWriter w(mode == 1, dict, false);
    w.Put(mode, 8);
    w.Put(dict, 8);
    w.Literal('a');
    w.End();
    return w.bytes();
  };
  EXPECT_TRUE(Decodes(header_only(0, 4)));
  EXPECT_TRUE(Decodes(header_only(1, 6)));
  EXPECT_FALSE(Decodes(header_only(2, 4))) << "literal mode 2";
  EXPECT_FALSE(Decodes(header_only(0, 3))) << "dictionary bits 3";
  EXPECT_FALSE(Decodes(header_only(0, 7))) << "dictionary bits 7";
  EXPECT_FALSE(Decodes({})) << "no header";
  EXPECT_FALSE(Decodes({0x00})) << "half a header";

  ImplodeWriter early(false, 4);
  early.Literal('a');
  early.Literal('b');
  early.Copy(3, 3);  // one byte before the start
  early.End();
  EXPECT_FALSE(Decodes(early.bytes()));

  // The end code missing: the data run out inside the stream.
  std::vector<uint8_t> cut = Implode(Text(3000), true, 6);
  cut.resize(cut.size() - 2);
  EXPECT_FALSE(Decodes(cut));
}

TEST(Explode, StopsAtTheEndCode) {
  std::vector<uint8_t> packed = Implode(Bytes("header data"), false, 5);
  packed.insert(packed.end(), {0xFF, 0xFF, 0x13, 0x37});
  EXPECT_EQ(Explode(packed), Bytes("header data"));
  // Too small a block for the output is a failure, not a silent cut.
  std::vector<uint8_t> out(5);
  size_t n = 0;
  EXPECT_EQ(UTExplodeBuffer(packed.data(), packed.size(), out.data(), out.size(), &n), -1);
}

// Feeds the decoder one byte per call, so that every token straddles inputs.
struct Trickle {
  const std::vector<uint8_t>* data;
  size_t at = 0;
  static int32_t Pull(void* user, uint8_t* buf, uint32_t) {
    Trickle* t = static_cast<Trickle*>(user);
    if (t->at == t->data->size()) return 0;
    buf[0] = (*t->data)[t->at++];
    return 1;
  }
};

TEST(Explode, ReadsInPiecesOfAnySize) {
  std::vector<uint8_t> data = Text(12000);
  std::vector<uint8_t> packed = Implode(data, true, 6);
  Trickle source{&packed};
  UTExplode s;
  UTExplodeInit(&s, Trickle::Pull, &source);
  std::vector<uint8_t> out;
  uint8_t piece[7];
  int32_t n;
  while ((n = UTExplodeRead(&s, piece, sizeof piece)) > 0) out.insert(out.end(), piece, piece + n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(out, data);
  EXPECT_EQ(UTExplodeRead(&s, piece, 1), 0) << "the end stays the end";
}

TEST(Explode, AFailedDecoderStaysFailed) {
  std::vector<uint8_t> bad = {0x07, 0x04, 0x00};
  Trickle source{&bad};
  UTExplode s;
  UTExplodeInit(&s, Trickle::Pull, &source);
  uint8_t b;
  EXPECT_EQ(UTExplodeRead(&s, &b, 1), -1);
  EXPECT_EQ(UTExplodeRead(&s, &b, 1), -1);
}

// ---- the decoding view (open-sub-object kind 19) ----

IOHandle* OpenDecoded(IOHandle* parent, uint32_t method = IODECODE_IMPLODE) {
  IODecodeSpec spec{parent, 0, method, {0, 0, 0}};
  IOHandle* view = nullptr;
  if (UTOpenSubObject(&view, IOSUB_DECODE, &spec, 1) != 0) {
    EXPECT_EQ(view, nullptr);
    return nullptr;
  }
  return view;
}

std::vector<uint8_t> ReadAt(IOHandle* view, int32_t at, uint32_t size, int32_t* rc = nullptr) {
  std::vector<uint8_t> out(size);
  uint32_t count = 0;
  EXPECT_EQ(view->seek(view, IOSEEK_SET, at), 0);
  int32_t r = view->read(view, out.data(), size, &count);
  if (rc) *rc = r;
  out.resize(r == 0 ? count : 0);
  return out;
}

TEST(DecodeView, ReadsDecodedDataAtAnyPosition) {
  std::vector<uint8_t> data = Text(10000);
  FakeHandle file(Implode(data, true, 5));
  IOHandle* view = OpenDecoded(file.handle());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(file.reads, 0) << "opening decodes nothing";
  auto slice = [&](size_t at, size_t n) {
    return std::vector<uint8_t>(data.begin() + at, data.begin() + at + n);
  };
  EXPECT_EQ(ReadAt(view, 32, 2), slice(32, 2));
  EXPECT_EQ(ReadAt(view, 9000, 4096), slice(9000, 1000)) << "short at the end";
  EXPECT_EQ(ReadAt(view, 100, 50), slice(100, 50)) << "backwards: decoded again";
  EXPECT_TRUE(ReadAt(view, 20000, 10).empty()) << "past the end: nothing";
  uint32_t pos = 0;
  EXPECT_EQ(view->seek(view, IOSEEK_END, -10), 0);
  EXPECT_EQ(view->tell(view, &pos), 0);
  EXPECT_EQ(pos, 9990u);
  EXPECT_NE(view->seek(view, IOSEEK_SET, -1), 0);
  // Another reader of the parent moves it; the view repositions it.
  file.pos = 3;
  EXPECT_EQ(ReadAt(view, 5000, 8), slice(5000, 8));
  EXPECT_EQ(view->close(view), 0);
  EXPECT_EQ(file.closes, 0) << "the parent stays open";
}

TEST(DecodeView, AReadThatMeetsBadDataFails) {
  std::vector<uint8_t> packed = Implode(Text(6000), false, 6);
  packed.resize(packed.size() / 2);
  FakeHandle file(packed);
  IOHandle* view = OpenDecoded(file.handle());
  ASSERT_NE(view, nullptr);
  int32_t rc = 0;
  EXPECT_EQ(ReadAt(view, 0, 64, &rc).size(), 64u) << "the start decodes";
  ReadAt(view, 5000, 8, &rc);
  EXPECT_EQ(rc, -1);
  EXPECT_NE(view->seek(view, IOSEEK_END, 0), 0) << "the end cannot be found";
  view->close(view);

  FakeHandle refusing(Implode(Text(100), false, 4));
  refusing.refuse_read = true;
  view = OpenDecoded(refusing.handle());
  ASSERT_NE(view, nullptr) << "the view opens while its parent is valid";
  ReadAt(view, 0, 1, &rc);
  EXPECT_EQ(rc, -1);
  view->close(view);
}

TEST(DecodeView, OpensOnlyForItsMethodAndAValidParent) {
  FakeHandle file(Implode(Bytes("abc"), false, 4));
  EXPECT_EQ(OpenDecoded(file.handle(), 9), nullptr);
  EXPECT_EQ(OpenDecoded(nullptr), nullptr);
  FakeHandle unreadable(std::vector<uint8_t>{});
  unreadable.ops.read = nullptr;
  EXPECT_EQ(OpenDecoded(unreadable.handle()), nullptr);
}

// ---- the range view (open-sub-object kind 8) ----

IOHandle* OpenRange(IOHandle* parent, uint32_t start, uint32_t end) {
  IORangeSpec spec{parent, start, end};
  IOHandle* range = nullptr;
  return UTOpenSubObject(&range, IOSUB_RANGE, &spec, 1) == 0 ? range : nullptr;
}

TEST(RangeView, ReadsItsPartOfTheParent) {
  FakeHandle file(Bytes("0123456789abcdef"));
  IOHandle* range = OpenRange(file.handle(), 4, 10);
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(ReadAt(range, 0, 100), Bytes("456789"));
  EXPECT_EQ(ReadAt(range, 4, 1), Bytes("8"));
  EXPECT_TRUE(ReadAt(range, 6, 1).empty());
  EXPECT_EQ(range->seek(range, IOSEEK_END, -1), 0);
  EXPECT_EQ(ReadAt(range, 5, 1), Bytes("9"));
  uint32_t pos = 0;
  range->tell(range, &pos);
  EXPECT_EQ(pos, 6u);
  range->close(range);

  IOHandle* empty = OpenRange(file.handle(), 10, 4);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(ReadAt(empty, 0, 4).empty());
  empty->close(empty);
  EXPECT_EQ(OpenRange(nullptr, 0, 1), nullptr);
  EXPECT_EQ(file.closes, 0);
}

TEST(RangeView, ADecodingViewOverARange) {
  std::vector<uint8_t> data = Text(3000);
  std::vector<uint8_t> file_bytes = Bytes("sixteen byte hdr");
  std::vector<uint8_t> packed = Implode(data, false, 6);
  file_bytes.insert(file_bytes.end(), packed.begin(), packed.end());
  FakeHandle file(file_bytes);
  IOHandle* range = OpenRange(file.handle(), 16, static_cast<uint32_t>(file_bytes.size()));
  ASSERT_NE(range, nullptr);
  IOHandle* view = OpenDecoded(range);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(ReadAt(view, 32, 2), std::vector<uint8_t>(data.begin() + 32, data.begin() + 34));
  view->close(view);
  range->close(range);
}

}  // namespace
