#include <cstring>

#include "check_walk.h"

namespace {

// ---- JPEG marker walk -----------------------------------------------------------

// FF D8, then an APP0 segment of length 16 (its marker FF E0 is what the
// record compares; the check starts at the length, offset 4).
const Bytes kApp0 = Cat({B({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}), T("JFIF"), Fill(10, 0x01)});
const Bytes kFrame = Cat({B({0xFF, 0xC0, 0x00, 0x11}), Fill(15, 0x08)});  // baseline frame
const Bytes kScan = B({0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01});

FormatId Jpeg(const Bytes& bytes) { return RunCheckFrom(FICheckJpegMarkers, bytes, 4); }

TEST(JpegMarkers, FrameKindBeforeTheFirstScan) {
  Bytes big = Cat({B({0xFF, 0xD8, 0xFF, 0xE1, 0x80, 0x00}), Fill(0x8000 - 2, 0xFF), B({0xFF, 0xC2})});
  Bytes biggest = Cat({B({0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xFF}), Fill(0xFFFF - 2, 0x00),
                       B({0xFF, 0xC2})});
  Bytes big_then_scan = Cat({B({0xFF, 0xD8, 0xFF, 0xE1, 0x80, 0x00}), Fill(0x8000 - 2, 0xFF),
                             kFrame, kScan});
  const Bytes start = B({0xFF, 0xD8, 0xFF, 0xE0});
  const struct {
    const char* what;
    Bytes bytes;
    FormatId id;
  } cases[] = {
      {"progressive Huffman", Cat({kApp0, B({0xFF, 0xC2})}), 1599},
      {"progressive arithmetic", Cat({kApp0, B({0xFF, 0xCA})}), 1599},
      {"baseline, then scan", Cat({kApp0, kFrame, kScan}), 1535},
      {"progressive after a baseline frame", Cat({kApp0, kFrame, B({0xFF, 0xCA, 0x00, 0x02})}), 1599},
      {"progressive after the scan", Cat({kApp0, kScan, B({0xFF, 0xC2})}), 1535},
      {"segment of 0x8000", big, 1599},
      {"segment of 0xFFFF", biggest, 1599},
      {"segment of 0x8000, then scan", big_then_scan, 1535},
      {"length past the end", Cat({start, B({0xFF, 0xFE})}), 1535},
      {"length 1", Cat({start, B({0x00, 0x01, 0xFF, 0xC2})}), 1535},
      {"length 0", Cat({start, B({0x00, 0x00, 0xFF, 0xC2})}), 1535},
      {"length 2", Cat({start, B({0x00, 0x02, 0xFF, 0xC2})}), 1599},
      {"one length byte", Cat({start, B({0x00})}), 1535},
      {"fill byte FF is a segment", Cat({start, B({0x00, 0x04, 1, 2, 0xFF, 0xFF, 0x00, 0x02, 0xFF, 0xC2})}),
       1599},
      {"end of image read as a segment", Cat({start, B({0x00, 0x02, 0xFF, 0xD9, 0x00, 0x02, 0xFF, 0xC2})}),
       1599},
      {"no FF where a marker belongs", Cat({start, B({0x00, 0x04, 1, 2, 0x00, 0xFF, 0xC2})}), 1535},
      {"ends after FF", Cat({start, B({0x00, 0x02, 0xFF})}), 1535},
      {"nothing after the first marker", start, 1535},
  };
  for (const auto& c : cases) EXPECT_EQ(Jpeg(c.bytes), c.id) << c.what;
}

// A file of 2^32 - 1 bytes, computed on demand: FF D8 FF E1, a first segment
// that hides FF C2 at offset 100, then 65534 segments of the largest length
// (FF FF) one after another. The segment after them has a length whose skip
// would end 100 bytes past 2^32 (wrap), or is a short segment followed by FF C2.
struct HugeJpeg {
  IOHandle ops;
  uint32_t pos = 0;
  bool wrap;

  static constexpr uint64_t kSize = 0xFFFFFFFFull;
  static constexpr uint64_t kChain = 1000, kPeriod = 65537, kLinks = 65534;
  static constexpr uint64_t kLast = kChain + kLinks * kPeriod;
  static constexpr uint64_t kWrapLength = (1ull << 32) + 100 - kLast;
  static_assert(kWrapLength >= 2 && kWrapLength <= 0xFFFF);
  static_assert(kLast + 4 < kSize);

  explicit HugeJpeg(bool wraps) : wrap(wraps) {
    ops = IOHandle{[](IOHandle*) { return 0; }, Read, nullptr, Seek, Tell,
                   [](IOHandle*, uint32_t, void*) { return -1; }, nullptr};
  }
  static HugeJpeg* Of(IOHandle* h) { return reinterpret_cast<HugeJpeg*>(h); }

  static void Put(uint8_t* buf, uint64_t from, uint64_t n, uint64_t at, uint8_t v) {
    if (at >= from && at < from + n) buf[at - from] = v;
  }
  static int32_t Read(IOHandle* h, void* out, uint32_t size, uint32_t* count) {
    HugeJpeg* f = Of(h);
    uint64_t from = f->pos, n = std::min<uint64_t>(size, kSize - std::min(kSize, from));
    auto* buf = static_cast<uint8_t*>(out);
    std::memset(buf, 0, n);
    const uint8_t head[] = {0xFF, 0xD8, 0xFF, 0xE1, 0x03, 0xE2};  // first length 994
    for (uint64_t i = 0; i < sizeof head; ++i) Put(buf, from, n, i, head[i]);
    Put(buf, from, n, 100, 0xFF);
    Put(buf, from, n, 101, 0xC2);
    Put(buf, from, n, kChain - 2, 0xFF);
    Put(buf, from, n, kChain - 1, 0xE1);
    if (from + n > kChain) {
      uint64_t first = from > kChain + kPeriod ? (from - kChain) / kPeriod - 1 : 0;
      for (uint64_t k = first; k < kLinks && kChain + k * kPeriod < from + n; ++k) {
        uint64_t at = kChain + k * kPeriod;
        Put(buf, from, n, at, 0xFF);
        Put(buf, from, n, at + 1, 0xFF);
        Put(buf, from, n, at + 65535, 0xFF);
        Put(buf, from, n, at + 65536, 0xE1);
      }
    }
    const uint16_t last = f->wrap ? static_cast<uint16_t>(kWrapLength) : 2;
    Put(buf, from, n, kLast, static_cast<uint8_t>(last >> 8));
    Put(buf, from, n, kLast + 1, static_cast<uint8_t>(last));
    if (!f->wrap) {
      Put(buf, from, n, kLast + 2, 0xFF);
      Put(buf, from, n, kLast + 3, 0xC2);
    }
    f->pos = static_cast<uint32_t>(from + n);
    *count = static_cast<uint32_t>(n);
    return 0;
  }
  static int32_t Seek(IOHandle* h, int32_t origin, int32_t offset) {
    HugeJpeg* f = Of(h);
    int64_t base = origin == 1 ? f->pos : origin == 2 ? static_cast<int64_t>(kSize) : 0;
    // Offsets from the start are 32-bit file offsets.
    int64_t to = origin == 0 ? static_cast<uint32_t>(offset) : base + offset;
    if (to < 0 || to > static_cast<int64_t>(kSize)) return -1;
    f->pos = static_cast<uint32_t>(to);
    return 0;
  }
  static int32_t Tell(IOHandle* h, uint32_t* position) {
    *position = Of(h)->pos;
    return 0;
  }
};

TEST(JpegMarkers, NoStepBackOverTheEndOfThe32BitRange) {
  // The walk crosses the whole range segment by segment.
  HugeJpeg plain(false);
  FIReader* reader = FIReaderCreate(&plain.ops);
  ASSERT_EQ(FIReaderSeek(reader, 4, FI_SEEK_SET), 0);
  EXPECT_EQ(FICheckJpegMarkers(reader), 1599);
  FIReaderDestroy(reader);
  // A skip past the last 32-bit offset must not land on the FF C2 at 100.
  HugeJpeg wrapping(true);
  reader = FIReaderCreate(&wrapping.ops);
  ASSERT_EQ(FIReaderSeek(reader, 4, FI_SEEK_SET), 0);
  EXPECT_EQ(FICheckJpegMarkers(reader), 1535);
  FIReaderDestroy(reader);
}

// ---- Portable any-maps -------------------------------------------------------------

TEST(Netpbm, MagicWhitespaceCommentsDigit) {
  const std::string c248(248, 'c'), c249(249, 'c');
  ExpectCheck(FICheckNetpbm, {
      {"P1", T("P1\n8 8\n"), 1588},
      {"P4", T("P4 8 8\n"), 1588},
      {"P2", T("P2\t8 8\n"), 1589},
      {"P5 with a comment", T("P5\n# made by hand\n640 480\n255\n"), 1589},
      {"P3", T("P3\r\n1 1\n"), 1590},
      {"P6 with two comments", T("P6\n# one\n# two\n1 1\n255\n"), 1590},
      {"whitespace run", T("P6 \t\r\n \n3 2\n"), 1590},
      {"P7", T("P7\n1 1\n"), 0},
      {"P0", T("P0\n1 1\n"), 0},
      {"lower-case p", T("p5\n1 1\n"), 0},
      {"no whitespace after the magic", T("P6640 480\n"), 0},
      {"whitespace after a comment", T("P1 \n# c\n 1 1\n"), 0},
      {"comment of 248 bytes", T("P5\n#" + c248 + "\n1 1\n"), 1589},
      {"comment of 249 bytes", T("P5\n#" + c249 + "\n1 1\n"), 0},
      {"comment never ends", T("P5\n# and so on"), 0},
      {"letter instead of a digit", T("P5\nx 1\n"), 0},
      {"magic only", T("P5\n"), 0},
      {"one byte", T("P"), 0},
  });
  EXPECT_EQ(RunCheckRefusing(FICheckNetpbm, T("P5\n1 1\n"), &FakeHandle::refuse_seek), 0);
}

// ---- X window dumps --------------------------------------------------------------------

void PutBE32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

Bytes XwdHeader() {
  Bytes h(108, 0);
  PutBE32(h, 0, 108);   // header size
  PutBE32(h, 4, 7);     // file version
  PutBE32(h, 8, 2);     // pixmap format
  PutBE32(h, 12, 24);   // pixmap depth
  PutBE32(h, 16, 64);   // width
  PutBE32(h, 20, 48);   // height
  PutBE32(h, 32, 32);   // bitmap unit
  PutBE32(h, 40, 32);   // bitmap pad
  PutBE32(h, 44, 24);   // bits per pixel
  PutBE32(h, 48, 256);  // bytes per line
  PutBE32(h, 52, 4);    // visual class
  std::memcpy(h.data() + 100, "xwdump\0", 8);
  return h;
}

TEST(Xwd, EveryValueOfEveryField) {
  EXPECT_EQ(RunCheck(FICheckXwd, XwdHeader()), 1575);
  const struct {
    size_t at;
    std::vector<int> accepted;
  } fields[] = {
      {7, {7}}, {11, {0, 1, 2}}, {15, {8, 24}}, {35, {8, 16, 32}}, {55, {0, 3, 4}},
  };
  for (const auto& f : fields) {
    for (int v = 0; v < 256; ++v) {
      Bytes h = XwdHeader();
      h[f.at] = static_cast<uint8_t>(v);
      bool ok = std::find(f.accepted.begin(), f.accepted.end(), v) != f.accepted.end();
      EXPECT_EQ(RunCheck(FICheckXwd, h), ok ? 1575 : 0) << "offset " << f.at << " value " << v;
    }
  }
  Bytes cut = XwdHeader();
  cut.resize(55);
  EXPECT_EQ(RunCheck(FICheckXwd, cut), 0) << "visual class missing";
  EXPECT_EQ(RunCheckRefusing(FICheckXwd, XwdHeader(), &FakeHandle::refuse_seek), 0);
}

// ---- MacPaint ------------------------------------------------------------------------------

const Bytes kPaintHeader = Cat({B({0x00, 0x00, 0x00, 0x02}), Fill(508, 0x00)});
const Bytes kWhiteRow = B({0xB9, 0x00});  // a run of 72 zero bytes

Bytes Paint(const Bytes& rows) { return Cat({kPaintHeader, rows}); }

TEST(MacPaint, ElevenPackedRows) {
  const Bytes literal_row = Cat({B({71}), Fill(72, 0x55)});
  const Bytes zero_items = Times(72, B({0x00, 0x00}));
  const Bytes nonzero_items = Times(72, B({0x00, 0x01}));
  // Zero literals are tolerated up to 7 in a row (the counter then stands at
  // 14); a run resets it.
  const Bytes seven_zeros = Cat({B({0xC0, 0x00}), Times(7, B({0x00, 0x00}))});
  const Bytes eight_zeros = Cat({B({0xC1, 0x00}), Times(8, B({0x00, 0x00}))});
  // 31 or 30 two-byte runs, the rest of the row as literals.
  const Bytes pairs31 = Cat({Times(31, B({0xFF, 0x00})), B({9}), Fill(10, 1)});
  const Bytes pairs30 = Cat({Times(30, B({0xFF, 0x00})), B({11}), Fill(12, 1)});
  ExpectCheck(FICheckMacPaint, {
      {"white rows", Paint(Times(11, kWhiteRow)), 1518},
      {"literal rows", Paint(Times(11, literal_row)), 1518},
      {"72 zero literals a row", Paint(Times(11, zero_items)), 0},
      {"72 non-zero literals a row", Paint(Times(11, nonzero_items)), 1518},
      {"then one zero literal", Paint(Cat({Times(11, nonzero_items), B({0x00, 0x00})})), 1518},
      {"a zero literal after many others",
       Paint(Cat({Times(71, B({0x00, 0x01})), B({0x00, 0x00}), Times(10, kWhiteRow)})), 0},
      {"seven zero literals a row", Paint(Times(11, seven_zeros)), 1518},
      {"eight zero literals", Paint(Cat({eight_zeros, Times(10, kWhiteRow)})), 0},
      {"the zero counter runs across rows",
       Paint(Cat({seven_zeros, B({0x00, 0x00}), B({0xBA, 0x00}), Times(9, kWhiteRow)})), 0},
      {"a row of 73 bytes", Paint(Cat({B({0xB8, 0x00}), Times(10, kWhiteRow)})), 0},
      {"literal header 72", Paint(Cat({B({72}), Fill(73, 1), Times(10, kWhiteRow)})), 0},
      {"header byte 73", Paint(Cat({B({73}), Fill(74, 1), Times(10, kWhiteRow)})), 0},
      {"header byte 127", Paint(Cat({B({127}), Times(11, kWhiteRow)})), 0},
      {"31 two-byte runs", Paint(Cat({pairs31, Times(10, kWhiteRow)})), 0},
      {"30 two-byte runs", Paint(Cat({pairs30, Times(10, kWhiteRow)})), 1518},
      {"ten rows", Paint(Times(10, kWhiteRow)), 0},
      {"run byte missing", Paint(Cat({Times(10, kWhiteRow), B({0xB9})})), 0},
      {"literal cut short", Paint(Cat({Times(10, kWhiteRow), B({71}), Fill(10, 1)})), 0},
      {"header only", kPaintHeader, 0},
      {"FF FE first", Cat({B({0xFF, 0xFE}), Fill(510, 0), Times(11, kWhiteRow)}), 0},
      {"FE FF first", Cat({B({0xFE, 0xFF}), Fill(510, 0), Times(11, kWhiteRow)}), 0},
      {"FF FF first", Cat({B({0xFF, 0xFF}), Fill(510, 0), Times(11, kWhiteRow)}), 1518},
  });
  EXPECT_EQ(
      RunCheckRefusing(FICheckMacPaint, Paint(Times(11, kWhiteRow)), &FakeHandle::refuse_seek), 0);
}

// ---- Through the table walk -------------------------------------------------------------------

TEST(ImageHeadersWalk, AnswersThroughTheTable) {
  const struct {
    const char* what;
    Bytes bytes;
    FormatId id;
    uint16_t check;
  } cases[] = {
      {"progressive JPEG", Cat({kApp0, B({0xFF, 0xC2, 0x00, 0x11})}), 1599, 1535},
      {"baseline JPEG", Cat({kApp0, kFrame, kScan}), 1535, 1535},
      {"P5", T("P5\n# made by hand\n640 480\n255\n\x01\x02\x03"), 1589, 1588},
      {"P1", T("P1\n2 2\n0 1\n1 0\n"), 1588, 1588},
      {"P6", T("P6\n1 1\n255\n\xFF\x00\x00"), 1590, 1588},
      {"X window dump", XwdHeader(), 1575, 1575},
      {"MacPaint", Paint(Times(11, kWhiteRow)), 1518, 1518},
  };
  for (const auto& c : cases) {
    const FIMatch match = Walk(c.bytes, "sample").first;
    EXPECT_EQ(match.id, c.id) << c.what;
    EXPECT_EQ(match.check, c.check) << c.what;
  }
  // A fourth byte outside DB..FE is not handed to the marker walk.
  EXPECT_NE(Walk(Cat({B({0xFF, 0xD8, 0xFF, 0xC0}), Fill(40, 0x10)}), "sample").first.check, 1535);
}

}  // namespace
