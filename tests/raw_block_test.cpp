#include <cstdio>
#include <cstring>

#include "check_walk.h"
#include "checks/raw_block.h"
#include "zovut.h"

namespace {

// ---- Fax code sequences -------------------------------------------------

// A bit string, written most significant bit first.
struct Bits {
  std::vector<uint8_t> bits;
  Bits& Add(const char* s) {
    for (; *s; ++s)
      if (*s == '0' || *s == '1') bits.push_back(*s == '1');
    return *this;
  }
  Bits& Ones(size_t n) {
    bits.insert(bits.end(), n, 1);
    return *this;
  }
  // End-of-line, white make-up 1728, white terminating 0: one all-white line.
  Bits& WhiteLine() { return Add("000000000001 010011011 00110101"); }
  // Packs into bytes, padding with 1 bits to at least min_bytes; stored least
  // significant bit first (as fax data is) unless msb_first.
  Bytes Pack(size_t min_bytes = 0, bool msb_first = false) const {
    Bytes out(std::max(min_bytes, (bits.size() + 7) / 8), 0xFF);
    for (size_t i = 0; i < bits.size(); ++i) {
      uint8_t mask = msb_first ? 0x80 >> (i % 8) : 1 << (i % 8);
      if (bits[i]) out[i / 8] |= mask; else out[i / 8] &= static_cast<uint8_t>(~mask);
    }
    return out;
  }
};

TEST(FaxCodes, TwoWhiteLinesInAnyAlignment) {
  for (size_t lead = 0; lead < 8; ++lead) {
    for (size_t gap : {0, 1, 7, 300}) {
      Bytes data = Bits().Ones(lead).WhiteLine().Ones(gap).WhiteLine().Pack(64);
      EXPECT_EQ(RunCheck(FICheckFaxCodes, data), 1505) << "lead " << lead << " gap " << gap;
    }
    Bytes once = Bits().Ones(lead).WhiteLine().Pack(64);
    EXPECT_EQ(RunCheck(FICheckFaxCodes, once), 0) << "one line, lead " << lead;
  }
}

TEST(FaxCodes, BitOrderAndSize) {
  Bits two;
  two.Ones(3).WhiteLine().WhiteLine();
  EXPECT_EQ(RunCheck(FICheckFaxCodes, two.Pack(64)), 1505);
  EXPECT_EQ(RunCheck(FICheckFaxCodes, two.Pack(64, /*msb_first=*/true)), 0);
  // Two 24-bit sequences back to back need six bytes.
  Bits tight;
  tight.Add("000000000001 010011011 001 000000000001 010011011 001");
  Bytes six = tight.Pack();
  ASSERT_EQ(six.size(), 6u);
  EXPECT_EQ(RunCheck(FICheckFaxCodes, six), 1505);
  EXPECT_EQ(RunCheck(FICheckFaxCodes, Bytes(six.begin(), six.begin() + 5)), 0);
  EXPECT_EQ(RunCheck(FICheckFaxCodes, Bytes{}), 0);
}

TEST(FaxCodes, OnlyTheFirst2048BytesCount) {
  // The second sequence ends on the last bit of byte 2047, or one bit later.
  for (size_t late = 0; late < 2; ++late) {
    Bits b;
    b.WhiteLine();
    b.Ones(2048 * 8 - 24 - b.bits.size() + late);
    b.Add("000000000001 010011011 001");
    Bytes data = b.Pack(3000);
    EXPECT_EQ(RunCheck(FICheckFaxCodes, data), late ? 0 : 1505) << late;
  }
}

TEST(FaxCodes, SecondLineAtEveryBitAcrossGroupsAndUpToTheEnd) {
  // The scan takes sixteen starts at a time and the last ones from a copy:
  // the second sequence at every bit of the first few groups, the file ending
  // on its last byte or a little later (found), or one byte short (not found).
  const char* line = "000000000001 010011011 001";
  for (size_t at = 24; at < 8 * 40; ++at) {
    Bits b;
    b.Add(line).Ones(at - 24).Add(line);
    const size_t bytes = (at + 24 + 7) / 8;
    for (size_t extra : {0, 1, 2, 3, 15, 16, 17, 18, 19}) {
      EXPECT_EQ(RunCheck(FICheckFaxCodes, b.Pack(bytes + extra)), 1505)
          << "at bit " << at << ", " << extra << " bytes after";
    }
    Bytes short_by_one = b.Pack();
    short_by_one.pop_back();
    EXPECT_EQ(RunCheck(FICheckFaxCodes, short_by_one), 0) << "at bit " << at << ", cut";
  }
}

TEST(FaxCodes, LinesStartingInAnyGroupOfALongerFile) {
  // The scan takes groups of starts in turn (sixteen or thirty-two at a
  // time): two lines beginning at any byte, in every alignment, of a file
  // several groups long are found.
  for (size_t lead = 0; lead < 8 * 160; lead += 3) {
    Bytes data = Bits().Ones(lead).WhiteLine().WhiteLine().Pack(200);
    EXPECT_EQ(RunCheck(FICheckFaxCodes, data), 1505) << "lead " << lead;
  }
}

TEST(FindBitPattern, PositionsBitsAndTheEnd) {
  const uint8_t bytes[] = {0x00, 0x01, 0x80};
  const uint8_t* at = bytes;
  uint8_t bit = 0;
  // A single 1 bit, advancing one bit past it.
  ASSERT_NE(FIFindBitPattern(&at, &bit, 3, 0x80000000, 0x80000000, 1), 0);
  EXPECT_EQ(at, bytes + 2);  // found at bit 7 of byte 1
  EXPECT_EQ(bit, 0);
  ASSERT_NE(FIFindBitPattern(&at, &bit, 1, 0x80000000, 0x80000000, 1), 0);
  EXPECT_EQ(at, bytes + 2);
  EXPECT_EQ(bit, 1);
  EXPECT_EQ(FIFindBitPattern(&at, &bit, 1, 0x80000000, 0x80000000, 1), 0);
  EXPECT_EQ(FIFindBitPattern(&at, &bit, 0, 0, 0, 1), 0) << "a count of 0 finds nothing";

  // The starting bit is honoured: byte 0x40 has its 1 at bit 1.
  const uint8_t one[] = {0x40};
  at = one;
  bit = 2;
  EXPECT_EQ(FIFindBitPattern(&at, &bit, 1, 0x80000000, 0x80000000, 0), 0);
  at = one;
  bit = 1;
  EXPECT_NE(FIFindBitPattern(&at, &bit, 1, 0x80000000, 0x80000000, 0), 0);

  // Bits past the count read as zero, whatever the memory after them holds.
  const uint8_t tail[] = {0x01, 0xFF};
  at = tail;
  bit = 0;
  ASSERT_NE(FIFindBitPattern(&at, &bit, 1, 0xFF000000, 0x80000000, 8), 0);
  EXPECT_EQ(at, tail + 1);
  EXPECT_EQ(bit, 7);
  // Over both bytes the eight bits 1000 0000 first occur at byte 1, bit 7.
  at = tail;
  bit = 0;
  ASSERT_NE(FIFindBitPattern(&at, &bit, 2, 0xFF000000, 0x80000000, 8), 0);
  EXPECT_EQ(at, tail + 2);
  EXPECT_EQ(bit, 7);
}

// ---- Tar headers ----------------------------------------------------------

void Put(Bytes& h, size_t at, const std::string& text) {
  std::memcpy(h.data() + at, text.data(), text.size());
}

// A header block as an archiver writes it, with the checksum over unsigned or
// signed bytes.
Bytes TarHeader(const std::string& name, bool signed_sum = false, int32_t skew = 0) {
  Bytes h(512, 0);
  Put(h, 0, name);
  Put(h, 100, "0000644");
  Put(h, 108, "0001750");
  Put(h, 116, "0001750");
  Put(h, 124, "00000000014");
  Put(h, 136, "14371573244");
  h[156] = '0';
  Put(h, 257, "ustar");
  Put(h, 263, "00");
  Put(h, 265, "someone");
  uint32_t u = 0;
  int32_t s = 0;
  for (size_t i = 0; i < 512; ++i) {
    uint8_t x = (i >= 148 && i < 156) ? ' ' : h[i];
    u += x;
    s += static_cast<int8_t>(x);
  }
  char field[16];
  std::snprintf(field, sizeof field, "%06o", static_cast<unsigned>((signed_sum ? s : u) + skew));
  Put(h, 148, field);
  h[154] = 0;
  h[155] = ' ';
  return h;
}

// Sets the even-aligned word at `at` so that the block's word sum (first byte
// times 256 plus the second as a signed byte) is 0 modulo 65536.
void ZeroWordSum(Bytes& h, size_t at) {
  h[at] = h[at + 1] = 0;
  uint16_t w = 0;
  for (size_t i = 0; i < 512; i += 2) w = static_cast<uint16_t>(w + 256 * h[i] + int8_t(h[i + 1]));
  uint16_t t = static_cast<uint16_t>(-w);
  uint8_t low = t & 0xFF;
  h[at + 1] = low;
  h[at] = static_cast<uint8_t>((t - int8_t(low)) >> 8);
}

TEST(TarHeader, ChecksumOverUnsignedOrSignedBytes) {
  Bytes mode_letter = TarHeader("hello.txt");
  mode_letter[105] = 'x';
  // Cut after its last non-zero byte, the header reads the same; cut before
  // the user name, its checksum no longer holds.
  Bytes zero_tail = TarHeader("hello.txt");
  zero_tail.resize(300);
  Bytes truncated = TarHeader("hello.txt");
  truncated.resize(200);
  ExpectCheck(FICheckTarHeader, {
      {"unsigned sum", TarHeader("hello.txt"), 1807},
      {"high bytes, unsigned sum", TarHeader("caf\xC3\xA9.txt"), 1807},
      {"high bytes, signed sum", TarHeader("caf\xC3\xA9.txt", true), 1807},
      {"sum off by one", TarHeader("hello.txt", false, 1), 0},
      {"letter in the mode field", mode_letter, 0},
      {"all zero", Fill(512, 0), 0},
      {"short file, zero tail missing", zero_tail, 1807},
      {"short file, header cut", truncated, 0},
      {"empty file", Bytes{}, 0},
  });
}

TEST(TarHeader, WordSumFallback) {
  // Checksum field not octal: the block passes if its word sum is 0 and it
  // does not start (and checksum) with zero values.
  Bytes h(512, 0);
  Put(h, 0, "0000001");
  Put(h, 148, "zz");
  ZeroWordSum(h, 300);
  EXPECT_EQ(RunCheck(FICheckTarHeader, h), 1807);
  Bytes off = h;
  off[301] ^= 1;
  EXPECT_EQ(RunCheck(FICheckTarHeader, off), 0);
  Bytes zero_start = h;
  Put(zero_start, 0, "zzzzzzz");
  ZeroWordSum(zero_start, 300);
  EXPECT_EQ(RunCheck(FICheckTarHeader, zero_start), 0) << "V = C = 0";
  // An octal checksum that matches neither sum also falls back.
  Bytes wrong = TarHeader("hello.txt", false, 5);
  ZeroWordSum(wrong, 400);
  EXPECT_EQ(RunCheck(FICheckTarHeader, wrong), 1807);
}

TEST(ParseOctalField, DigitsSeparatorsAndStops) {
  struct {
    const char* text;
    uint16_t length;
    int result;
    uint32_t value;
  } cases[] = {
      {"0000644\0", 8, 0, 0644},
      {" 12 3\0\0\0", 8, 0, 0123},
      {"17x5", 4, 1, 017},
      {"8", 1, 1, 0},
      {"", 0, 0, 0},
      {"777777777777", 12, 0, 0xFFFFFFFFu},  // 36 bits wrap to 32
      {"100000000000", 12, 0, 0},
  };
  for (const auto& c : cases) {
    uint32_t v = 12345;
    EXPECT_EQ(FIParseOctalField(reinterpret_cast<const uint8_t*>(c.text), c.length, &v), c.result)
        << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(TarHeader, AShortFileAfterALongReadSeesOnlyItsOwnBytes) {
  // One reader whose handle first holds a whole archive, then only the first
  // 100 bytes of it: the second check must judge 100 bytes and zeros.
  Bytes archive = Cat({TarHeader("hello.txt"), Fill(4096 - 512, 'a')});
  FakeHandle file(archive);
  FIReader* reader = FIReaderCreate(file.handle());
  EXPECT_EQ(FICheckTarHeader(reader), 1807);
  EXPECT_EQ(FICheckLhaHeader(reader), 0);
  file.data.resize(100);
  EXPECT_EQ(FICheckTarHeader(reader), 0);
  FIReaderDestroy(reader);
}

// A handle may write into all of what it is asked for and report less: the
// bytes past its count read as zeros, whatever earlier reads left there.
TEST(TarHeader, BytesAHandleWrotePastItsCountReadAsZero) {
  Bytes header = TarHeader("hello.txt");
  Bytes cut(header.begin(), header.begin() + 300);  // the rest of the header is zeros anyway
  FakeHandle file(cut);
  file.ops.read = [](IOHandle* h, void* buffer, uint32_t size, uint32_t* count) {
    std::memset(buffer, 0xEE, size);
    return FakeHandle::Read(h, buffer, size, count);
  };
  FIReader* reader = FIReaderCreate(file.handle());
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(FICheckTarHeader(reader), 1807) << round;
    EXPECT_EQ(FICheckLhaHeader(reader), 0) << round;
  }
  FIReaderDestroy(reader);
}

// ---- LHA headers ----------------------------------------------------------

Bytes LhaHeader(uint8_t level) {
  Bytes h = Fill(21, 'a');
  h[0] = 0x30;
  h[1] = 0x41;
  Put(h, 2, "-lh5-");
  h[20] = level;
  return h;
}

Bytes Placed(const Bytes& what, size_t at, size_t size) {
  Bytes file = Fill(size, 0x00);
  file[0] = 'M';
  file[1] = 'Z';
  std::copy(what.begin(), what.end(), file.begin() + static_cast<ptrdiff_t>(at));
  return file;
}

TEST(LhaHeader, AnywhereInTheFirstBlock) {
  Bytes twenty = LhaHeader(0);
  twenty.resize(20);
  Bytes late = Placed(LhaHeader(1), 4080, 5000);
  late[4100] = 0x01;  // the level byte lies past the block: not seen
  ExpectCheck(FICheckLhaHeader, {
      {"21 bytes, level 1", LhaHeader(1), 1814},
      {"level 0", LhaHeader(0), 1814},
      {"level 2", LhaHeader(2), 1814},
      {"level 3", LhaHeader(3), 0},
      {"20 bytes", twenty, 0},
      {"inside a 4096-byte file", Placed(LhaHeader(1), 1000, 4096), 1814},
      {"level byte at 4095", Placed(LhaHeader(2), 4075, 4096), 1814},
      {"level byte past the block", late, 0},
      {"past the first 4096 bytes", Placed(LhaHeader(1), 4200, 6000), 0},
      {"no header", Fill(4096, '-'), 0},
  });
  // Among many dashes, which are then taken sixteen at a time.
  for (size_t at : {40, 100, 1000, 1001, 1015, 1016, 4075}) {
    Bytes dashes = Fill(4096, '-');
    const Bytes header = LhaHeader(2);
    std::copy(header.begin(), header.end(), dashes.begin() + static_cast<ptrdiff_t>(at));
    EXPECT_EQ(RunCheck(FICheckLhaHeader, dashes), 1814) << at;
    dashes[at + 20] = 3;
    EXPECT_EQ(RunCheck(FICheckLhaHeader, dashes), 0) << at;
  }
}

// ---- Item groups ----------------------------------------------------------

TEST(ItemGroups, ChainsOfItems) {
  const Bytes fin = B({0x02, 0x02, 0x02, 0x7E});
  // Group 1 counts its closing item by its length, group 4 as 4 bytes.
  const Bytes group1 = B({0x02, 0x04, 0x01, 0x7E, 0x02, 0x06, 0x01, 0x00, 1, 2, 3, 4,
                          0x02, 0x02, 0x01, 0x7F});
  const Bytes group4 = B({0x02, 0x04, 0x04, 0x7E, 0x02, 0x06, 0x04, 0x00, 1, 2, 3, 4,
                          0x02, 0x04, 0x04, 0x7F});
  // A code-1 group of 102-byte items whose closing item ends past byte 2000.
  Bytes long_group = B({0x02, 0x04, 0x01, 0x7E});
  while (long_group.size() < 1990) {
    Bytes item = Fill(102, 'x');
    item[0] = 0x02;
    item[1] = 100;
    item[2] = 0x01;
    item[3] = long_group.size() + 102 > 1990 ? 0x7F : 0x00;
    long_group = Cat({long_group, item});
  }
  ASSERT_GT(long_group.size(), 2000u);
  Bytes wrong_code = group1;
  wrong_code[6] = 0x02;
  Bytes bad_close4 = group4;
  bad_close4[15] = 0x7E;
  ExpectCheck(FICheckItemGroups, {
      {"final item alone", fin, 1570},
      {"leading code-0 item", Cat({B({0x02, 0x05, 0x00, 9, 9, 9, 9}), fin}), 1570},
      {"both groups", Cat({group1, group4, fin}), 1570},
      {"code-0, code-1 group, final", Cat({B({0x02, 0x02, 0x00, 0x00}), group1, fin}), 1570},
      {"code-4 group only", Cat({group4, fin}), 1570},
      {"group 1 closing past the block", long_group, 1570},
      {"group 1 item past the end", B({0x02, 0x04, 0x01, 0x7E, 0x02, 0x06, 0x01, 0x00}), 1570},
      {"group 1 open at the end", B({0x02, 0x04, 0x01, 0x7E}), 0},
      {"group 1 closed at the end", B({0x02, 0x04, 0x01, 0x7E, 0x02, 0x02, 0x01, 0x7F}), 0},
      {"group 1 closing item ends past the end",
       B({0x02, 0x04, 0x01, 0x7E, 0x02, 0x04, 0x01, 0x7F}), 1570},
      {"group 4 item past the end", B({0x02, 0x04, 0x04, 0x7E, 0x02, 0x40, 0x04, 0x00}), 1570},
      {"wrong code inside group 1", Cat({wrong_code, fin}), 0},
      {"group 4 not closed", Cat({bad_close4, fin}), 0},
      {"final item differs", B({0x02, 0x02, 0x02, 0x7F}), 0},
      {"no final item", group1, 0},
      {"leading item beyond the data", B({0x02, 0x20, 0x00, 0x02, 0x02, 0x02, 0x7E}), 0},
      {"two bytes", B({0x02, 0x02}), 0},
  });
}

// ---- What all raw scanners share ------------------------------------------

std::vector<ScanCase> RawCases() {
  return {
      {"fax", FICheckFaxCodes, Bits().WhiteLine().WhiteLine().Pack(100), 1505},
      {"tar", FICheckTarHeader, TarHeader("hello.txt"), 1807},
      {"lha", FICheckLhaHeader, Placed(LhaHeader(1), 700, 3000), 1814},
      {"items", FICheckItemGroups, B({0x02, 0x02, 0x02, 0x7E}), 1570},
  };
}

TEST(RawScanners, ReadFromTheStartWhereverTheReaderStands) {
  for (const ScanCase& c : RawCases()) {
    EXPECT_EQ(RunCheck(c.check, c.bytes), c.id) << c.what;
    EXPECT_EQ(RunCheckFrom(c.check, c.bytes, 3), c.id) << c.what << " with the reader at 3";
  }
}

TEST(RawScanners, RefusedSeekOrReadAnswersZero) {
  for (const ScanCase& c : RawCases()) {
    EXPECT_EQ(RunCheckRefusing(c.check, c.bytes, &FakeHandle::refuse_seek), 0) << c.what;
    EXPECT_EQ(RunCheckRefusing(c.check, c.bytes, &FakeHandle::refuse_read), 0) << c.what;
  }
}

TEST(RawScanners, OneReadJudgedAsDelivered) {
  // Each scanner makes one raw read and judges what it delivered: a handle
  // that delivers short reads gives the answer for the delivered prefix.
  for (const ScanCase& c : RawCases()) {
    for (uint32_t cap : {3u, 21u, 200u, 800u}) {
      FakeHandle file(c.bytes);
      file.max_read = cap;
      FIReader* reader = FIReaderCreate(file.handle());
      FormatId id = c.check(reader);
      EXPECT_EQ(file.reads, 1) << c.what;
      FIReaderDestroy(reader);
      Bytes prefix(c.bytes.begin(), c.bytes.begin() + std::min<size_t>(cap, c.bytes.size()));
      EXPECT_EQ(id, RunCheck(c.check, prefix)) << c.what << " cap " << cap;
    }
  }
}

TEST(RawScanners, TheReaderStaysUsable) {
  Bytes data(6000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 256);
  for (const ScanCase& c : RawCases()) {
    FakeHandle file(data);
    FIReader* reader = FIReaderCreate(file.handle());
    ASSERT_EQ(FIGetByte(reader), data[0]);
    c.check(reader);
    EXPECT_EQ(FIReaderTell(reader), 1u) << c.what;
    EXPECT_EQ(FIGetByte(reader), data[1]) << c.what;
    ASSERT_EQ(FIReaderSeek(reader, 3000, FI_SEEK_SET), 0);
    EXPECT_EQ(FIGetByte(reader), data[3000]) << c.what;
    ASSERT_EQ(FIReaderSeek(reader, 2047, FI_SEEK_SET), 0);
    EXPECT_EQ(FIGetByte(reader), data[2047]) << c.what;
    EXPECT_EQ(FIGetByte(reader), data[2048]) << c.what;
    FIReaderDestroy(reader);
  }
}

// A memory block shows its bytes in place, and the scanners then look at them
// there instead of in the scratch block: the answers and where the handle is
// left are those of a handle that copies, for files longer than the block
// (shown in place) and shorter (copied and padded with zeros).
TEST(RawScanners, BytesShownInPlaceAnswerAsCopiedOnes) {
  for (const ScanCase& c : RawCases()) {
    for (size_t size : {c.bytes.size(), size_t{4096}, size_t{5000}}) {
      Bytes data = c.bytes;
      data.resize(std::max(size, data.size()), 0);
      FakeHandle copying(data);
      FIReader* a = FIReaderCreate(copying.handle());
      const FormatId copied = c.check(a);
      IOMemorySpec spec{data.data(), static_cast<uint32_t>(data.size()), "sample"};
      IOHandle* block = nullptr;
      ASSERT_EQ(IOOpen(&block, IOSPEC_MEMORY, &spec, 1), 0);
      FIReader* b = FIReaderCreate(block);
      EXPECT_EQ(c.check(b), copied) << c.what << ", " << data.size() << " bytes";
      EXPECT_EQ(copied, c.id) << c.what << ", " << data.size() << " bytes";
      uint32_t at_copying = 0, at_block = 0;
      copying.handle()->tell(copying.handle(), &at_copying);
      block->tell(block, &at_block);
      EXPECT_EQ(at_block, at_copying) << c.what;
      FIReaderDestroy(a);
      FIReaderDestroy(b);
      block->close(block);
    }
  }
}

// Plain text holds none of the patterns these scans seek, so text shown in
// place is passed over; a pattern whose last byte is the only one that is not
// plain text, and the last byte the scan looks at, is still found.
TEST(RawScanners, APatternEndingPlainTextIsFound) {
  const Bytes lines = Bits().WhiteLine().WhiteLine().Pack();
  Bytes lha = T(std::string(4096, 'a'));
  Put(lha, 4077, "-lh5-");
  lha[4095] = 0x02;
  const struct {
    const char* what;
    FICheckFn check;
    Bytes found, plain;
    FormatId id;
  } cases[] = {
      {"fax", FICheckFaxCodes, Cat({T(std::string(2048 - lines.size(), 'a')), lines}),
       T(std::string(2048, 'a')), 1505},
      {"fax, text after the block", FICheckFaxCodes,
       Cat({T(std::string(2048 - lines.size(), '\n')), lines, T(std::string(900, 'b'))}),
       T(std::string(3000, '\t')), 1505},
      {"lha", FICheckLhaHeader, lha, T(Times(300, "-lh5- -l\r\n")), 1814},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunCheck(c.check, c.found), c.id) << c.what;
    EXPECT_EQ(RunCheckInPlace(c.check, c.found), c.id) << c.what;
    EXPECT_EQ(RunCheckInPlace(c.check, c.plain), 0) << c.what;
  }
}

// ---- Through the table walk -------------------------------------------------

TEST(RawScannersWalk, AnswersThroughTheTable) {
  FIMatch match = Walk(Bits().WhiteLine().WhiteLine().Pack(100), "sample").first;
  EXPECT_EQ(match.id, 1505);
  EXPECT_EQ(match.check, 1505);
  match = Walk(Cat({TarHeader("hello.txt"), Fill(1024, 0)}), "sample").first;
  EXPECT_EQ(match.id, 1807);
  EXPECT_EQ(match.check, 1807);
  match = Walk(Placed(LhaHeader(1), 700, 3000), "sample").first;
  EXPECT_EQ(match.id, 1814);
  EXPECT_EQ(match.check, 1814) << "before the record for MZ executables";
  match = Walk(B({0x02, 0x02, 0x02, 0x7E}), "sample").first;
  EXPECT_EQ(match.id, 1570);
  EXPECT_EQ(match.check, 1570);
  // A plain archive with its header at offset 0 is claimed by the record in
  // front of the check.
  match = Walk(LhaHeader(1), "sample").first;
  EXPECT_EQ(match.id, 1813);
  EXPECT_EQ(match.check, 0);
}

}  // namespace
