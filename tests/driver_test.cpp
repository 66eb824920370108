#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/identify.h"
#include "fake_handle.h"
#include "record_sample.h"
#include "sig/table.h"

namespace {

std::string Ext(const std::string& name) {
  uint8_t buf[256] = {};
  std::memcpy(buf, name.data(), std::min<size_t>(name.size(), 255));
  uint8_t e[3];
  FIExtensionOf(buf, false, e);
  return std::string(reinterpret_cast<char*>(e), 3);
}

std::string WideExt(const std::u16string& name) {
  uint8_t buf[256] = {};
  std::memcpy(buf, name.data(), std::min<size_t>(name.size() * 2, 254));
  uint8_t e[3];
  FIExtensionOf(buf, true, e);
  return std::string(reinterpret_cast<char*>(e), 3);
}

TEST(Extension, EightBitNames) {
  const std::pair<const char*, std::string> cases[] = {
      {"notes.txt", "TXT"},
      {"archive.tar.gz", std::string("GZ\0", 3)},
      {"README", std::string(3, '\0')},
      {".profile", "PRO"},
      {"name.", std::string(3, '\0')},
      {"dir.old\\file", "OLD"},
      {"dir.old/file", "OLD"},
      {"photo.PnG", "PNG"},
  };
  for (const auto& [name, ext] : cases) EXPECT_EQ(Ext(name), ext) << name;
}

TEST(Extension, SixteenBitNames) {
  EXPECT_EQ(WideExt(u"C:\\docs\\plan.Pwp"), "PWP");
  // Only the low byte of a character counts: U+0147 reads as 'G'.
  EXPECT_EQ(WideExt(u"x.a\u0147b"), "AGB");
  EXPECT_EQ(WideExt(u"noext"), std::string(3, '\0'));
}

TEST(Extension, AnUnterminatedNameIsSearchedWithinItsBuffer) {
  uint8_t buf[256];
  std::memset(buf, 'a', sizeof buf);
  buf[250] = '.';
  uint8_t e[3];
  FIExtensionOf(buf, false, e);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(e), 3), "AAA");
  buf[254] = '.';
  FIExtensionOf(buf, false, e);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(e), 3), std::string("A\0\0", 3));
}

// Bytes that no record or check claims.
const std::string kNothing = "zq zq zq zq zq zq zq zq zq zq zq zq\n";

FormatId Identify(FakeHandle& file, uint32_t flags = 0) {
  FormatId id = 0;
  EXPECT_EQ(FIIdHandle(file.handle(), flags, &id), 0);
  EXPECT_EQ(file.pos, 0u) << "the handle is left at offset 0";
  return id;
}

TEST(Driver, FallbackAnswers) {
  FakeHandle file(kNothing);
  EXPECT_EQ(Identify(file), FIID_UNKNOWN);
  EXPECT_EQ(Identify(file, FIFLAG_EXTTEXT), FIID_TEXT);
  FakeHandle binary(std::string("zq\x01") + std::string(5000, 'z'));
  EXPECT_EQ(Identify(binary, FIFLAG_EXTTEXT), FIID_UNKNOWN);
}

TEST(Driver, GlobalOptionAsksForTheTextTest) {
  FakeHandle file(kNothing);
  UTOptionSet* set = UTCreateOptionSet();
  ASSERT_NE(set, nullptr);
  UTSetGlobalOptionSet(set);
  uint32_t on = 1, off = 2;
  ASSERT_EQ(UTSetOption(set, FIOPT_IDFLAGS, &on, 4), 0);
  EXPECT_EQ(Identify(file), FIID_TEXT);
  ASSERT_EQ(UTSetOption(set, FIOPT_IDFLAGS, &off, 4), 0);
  EXPECT_EQ(Identify(file), FIID_UNKNOWN);
  UTSetGlobalOptionSet(nullptr);
  UTDestroyOptionSet(set);
  EXPECT_EQ(Identify(file), FIID_UNKNOWN);
}

TEST(Driver, AMatchWinsOverTheTextTest) {
  FakeHandle png(std::string("\x89PNG\r\n\x1A\n", 8) + kNothing);
  EXPECT_EQ(Identify(png, FIFLAG_EXTTEXT), 1574);
}

TEST(Driver, ReportsWhichRecordAndCheckAnswered) {
  FakeHandle png(std::string("\x89PNG\r\n\x1A\n", 8));
  FIMatch match;
  FIIdOptions options;
  options.match = &match;
  FormatId id = 0;
  FIIdentify(png.handle(), 0, &id, options);
  EXPECT_EQ(id, 1574);
  EXPECT_EQ(match.record, 195);
  EXPECT_EQ(match.check, 0);

  FakeHandle any(std::string("anything"), "picture.tga");
  FIIdentify(any.handle(), 0, &id, options);
  EXPECT_EQ(id, 1512);
  EXPECT_EQ(match.record, 161);

  FakeHandle nothing(kNothing);
  FIIdentify(nothing.handle(), 0, &id, options);
  EXPECT_EQ(id, FIID_UNKNOWN);
  EXPECT_EQ(match.record, 0);
}

TEST(Driver, CandidatesListEveryRecordThatAnswers) {
  // "[ver]" CR LF with the extension PWP: records 110 and 111 both answer.
  FakeHandle file(std::string("[ver]\r\n"), "a.pwp");
  std::vector<FIMatch> all;
  FIIdOptions options;
  options.user = &all;
  options.candidate = [](void* user, const FIMatch& m) {
    static_cast<std::vector<FIMatch>*>(user)->push_back(m);
  };
  FormatId id = 0;
  FIIdentify(file.handle(), 0, &id, options);
  EXPECT_EQ(id, 1061);
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[0].record, 110);
  EXPECT_EQ(all[1].record, 111);
  EXPECT_EQ(all[1].id, 1057);
}

TEST(Driver, ClassIdOnlyWhenBothQuestionsAnswer) {
  // {00020900-0000-0000-C000-000000000046} in stored order: record 3, 1082.
  const uint8_t word6[16] = {0x00, 0x09, 0x02, 0x00, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  FakeHandle doc(kNothing);
  doc.compound = true;
  std::memcpy(doc.class_id, word6, 16);
  EXPECT_EQ(Identify(doc), 1082);
  doc.class_id_fails = true;
  EXPECT_EQ(Identify(doc), FIID_UNKNOWN);
  doc.class_id_fails = false;
  doc.compound = false;
  EXPECT_EQ(Identify(doc), FIID_UNKNOWN);
}

TEST(Driver, NoReaderMemoryAnswersUnknownAtOffsetZero) {
  FakeHandle png(std::string("\x89PNG\r\n\x1A\n", 8));
  png.pos = 5;
  FIIdOptions options;
  options.alloc = [](size_t) -> void* { return nullptr; };
  FormatId id = 0;
  EXPECT_EQ(FIIdentify(png.handle(), FIFLAG_EXTTEXT, &id, options), 0);
  EXPECT_EQ(id, FIID_UNKNOWN);
  EXPECT_EQ(png.pos, 0u);
}

// The reader's window and scratch block are written before they are read: a
// reader made from memory full of stale bytes answers as one made from zeros.
TEST(Driver, StaleReaderMemoryChangesNothing) {
  FIIdOptions stale;
  stale.alloc = [](size_t size) -> void* {
    void* block = std::malloc(size);
    if (block != nullptr) std::memset(block, 0xA5, size);
    return block;
  };
  FIIdOptions zeroed;
  zeroed.alloc = [](size_t size) -> void* { return std::calloc(1, size); };
  std::vector<RecordSample> samples;
  for (size_t i = 0; i < FIBuiltinTable.count; ++i) {
    const size_t at = FIBuiltinTable.starts[i];
    samples.push_back(SynthesizeRecord(FIBuiltinTable.code + at, FIBuiltinTable.starts[i + 1] - at));
  }
  // A tar header cut short: its checksum holds only with zeros after the data.
  RecordSample tar;
  tar.data.assign(300, 0);
  std::memcpy(tar.data.data(), "a.txt", 5);
  std::memcpy(tar.data.data() + 100, "0000644", 7);
  unsigned sum = 0;
  for (size_t k = 0; k < 512; ++k) sum += (k >= 148 && k < 156) ? 0x20 : k < 300 ? tar.data[k] : 0;
  std::snprintf(reinterpret_cast<char*>(tar.data.data()) + 148, 8, "%06o", sum);
  samples.push_back(tar);
  for (size_t i = 0; i < samples.size(); ++i) {
    const RecordSample& s = samples[i];
    for (size_t size : {s.data.size(), s.data.size() / 2, s.data.size() + 5000}) {
      std::vector<uint8_t> data = s.data;
      data.resize(size, 0x20);
      for (uint32_t max_read : {7u, 0xFFFFFFFFu}) {
        FormatId a = 0, b = 0;
        FakeHandle f1(data, s.name), f2(data, s.name);
        f1.max_read = f2.max_read = max_read;
        FIIdentify(f1.handle(), FIFLAG_EXTTEXT, &a, stale);
        FIIdentify(f2.handle(), FIFLAG_EXTTEXT, &b, zeroed);
        EXPECT_EQ(a, b) << "record " << i + 1 << ", " << size << " bytes, reads of " << max_read;
      }
    }
  }
}

TEST(Driver, RefusingHandlesStillAnswer) {
  FakeHandle file(std::string("\x89PNG\r\n\x1A\n", 8));
  file.refuse_read = true;
  FormatId id = 0;
  EXPECT_EQ(FIIdHandle(file.handle(), FIFLAG_EXTTEXT, &id), 0);
  EXPECT_NE(id, 0);
  file.refuse_read = false;
  file.refuse_seek = true;
  EXPECT_EQ(FIIdHandle(file.handle(), 0, &id), 0);
  EXPECT_EQ(id, FIID_UNKNOWN);
}

}  // namespace
