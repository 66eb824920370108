// The extended table's checks on hand-made bytes: the edges the fixtures do
// not reach (fields that point past the file, counts out of bounds, chains
// cut short), each walked through the strong or weak list as the driver does.
#include <gtest/gtest.h>

#include "api/identify.h"
#include "api/walk.h"
#include "check_walk.h"
#include "formats/extended_ids.h"
#include "sig/extended_table.h"

namespace {

FormatId Extended(const std::string& bytes) {
  FakeHandle file(bytes);
  FIReader* reader = FIReaderCreate(file.handle());
  const uint8_t no_extension[3] = {0, 0, 0};
  const FISigContext context{no_extension, false, nullptr};
  FIMatch m = FIWalkTable(FIExtendedStrongTable(), reader, context, FIIdOptions{});
  if (m.record == 0) m = FIWalkTable(FIExtendedWeakTable(), reader, context, FIIdOptions{});
  FIReaderDestroy(reader);
  return m.record == 0 ? 0 : m.id;
}

std::string Zeros(size_t n) { return std::string(n, '\0'); }

// An ELF header of the given class and type, with program headers at phoff.
std::string Elf(bool wide, uint16_t type, uint64_t phoff = 0, uint16_t phnum = 0) {
  std::string h = Chars({0x7F, 'E', 'L', 'F', wide ? 2 : 1, 1, 1}) + Zeros(9) + Le16(type) + Le16(62);
  h += Zeros(wide ? 64 - h.size() : 52 - h.size());
  if (wide) {
    h.replace(32, 8, Le32(static_cast<uint32_t>(phoff)) + Le32(0));
    h.replace(54, 4, Le16(56) + Le16(phnum));
  } else {
    h.replace(28, 4, Le32(static_cast<uint32_t>(phoff)));
    h.replace(42, 4, Le16(32) + Le16(phnum));
  }
  return h;
}

// An MPEG-1 layer III frame header at 128 kbit/s, 44.1 kHz: 417 bytes a frame.
std::string Mp3Frame() { return Chars({0xFF, 0xFB, 0x90, 0x00}) + Zeros(413); }

}  // namespace

TEST(ExtendedChecks, EdgesOfEachFamily) {
  const std::string dyn_interp = Elf(true, 3, 64, 1) + Le32(3) + Zeros(52);  // PT_INTERP, no soname
  struct Case {
    const char* what;
    std::string bytes;
    FormatId id;
  };
  const Case kCases[] = {
      {"ELF relocatable, 32-bit", Elf(false, 1), FIID_ELF32_OBJECT},
      {"ELF shared object with an interpreter and no soname", dyn_interp, FIID_ELF64_PIE},
      {"ELF shared object whose program headers lie past the end", Elf(true, 3, 0x7FFFFFF0, 4), FIID_ELF64_SHARED},
      {"ELF with 65535 program headers", Elf(true, 3, 64, 0xFFFF), FIID_ELF64_SHARED},
      {"ELF of an unknown class", Chars({0x7F, 'E', 'L', 'F', 3, 1, 1}) + Zeros(60), 0},
      {"ELF type past the end", Chars({0x7F, 'E', 'L', 'F', 2, 1, 1}), 0},
      {"universal binary, two architectures", Chars({0xCA, 0xFE, 0xBA, 0xBE}) + Be32(2), FIID_MACHO_FAT},
      {"class file, major 52", Chars({0xCA, 0xFE, 0xBA, 0xBE}) + Be16(0) + Be16(52), FIID_JAVA_CLASS},
      {"CA FE BA BE and nothing after", Chars({0xCA, 0xFE, 0xBA, 0xBE}), 0},
      {"MZ whose new header lies past the end", "MZ" + Zeros(58) + Le32(0x100000), FIID_DOS_MZ},
      {"MZ whose new header is no PE header", "MZ" + Zeros(58) + Le32(64) + std::string("NE\0\0", 4) + Zeros(60), FIID_DOS_MZ},
      {"pyc 3.11 with flags 4", Le16(3495) + "\x0D\x0A" + Le32(4) + Zeros(8) + "\xE3", 0},
      {"pyc 3.11 without a code object", Le16(3495) + "\x0D\x0A" + Zeros(12) + "x", 0},
      {"CR LF at 2 in text", "ab\x0D\x0Aline two\x0D\x0A", 0},
      {"terminfo whose names do not end in NUL",
       Le16(0x011A) + Le16(4) + Le16(0) + Le16(0) + Le16(0) + Le16(0) + "abcd", 0},
      {"terminfo with a negative names size", Le16(0x011A) + Le16(0xFFFF) + Zeros(8) + "a", 0},
      {"EBML header larger than 4 KB", Chars({0x1A, 0x45, 0xDF, 0xA3, 0x10, 0x00, 0x10, 0x01}) + Zeros(16), 0},
      {"EBML DocType longer than its header",
       Chars({0x1A, 0x45, 0xDF, 0xA3, 0x85, 0x42, 0x82, 0x88}) + "matroska", 0},
      {"EBML DocType webm", Chars({0x1A, 0x45, 0xDF, 0xA3, 0x87, 0x42, 0x82, 0x84}) + "webm", FIID_WEBM},
      {"ID3 tag with a size byte above 0x7F", std::string("ID3\x03\x00\x00\x00\x00\x80\x00", 10) + Mp3Frame(), 0},
      {"ID3 tag and nothing after", std::string("ID3\x04\x00\x00\x00\x00\x00\x02", 10) + Zeros(2), FIID_MP3_ID3},
      {"three MPEG frames", Mp3Frame() + Mp3Frame() + Mp3Frame(), FIID_MP3},
      {"two MPEG frames that end the file", Mp3Frame() + Mp3Frame(), FIID_MP3},
      {"one MPEG frame, then text", Mp3Frame() + "text follows here", 0},
      {"MPEG frames of two sample rates", Mp3Frame() + Chars({0xFF, 0xFB, 0x94, 0x00}) + Zeros(500), 0},
      {"two transport packets only", "G" + Zeros(187) + "G" + Zeros(187), 0},
      {"ftyp box of 12 bytes", Be32(12) + "ftypisom" + Zeros(8), 0},
      {"ftyp box of an unknown brand", Be32(16) + "ftypabcd" + Zeros(4), FIID_ISO_MEDIA},
      {"HEIF brand with an AVIF compatible brand", Be32(24) + "ftypmif1" + Zeros(4) + "miafavif", FIID_AVIF},
      {"sfnt whose search range does not fit its table count",
       Be32(0x00010000) + Be16(4) + Be16(32) + Be16(2) + Be16(32), 0},
      {"sfnt with 4 tables", Be32(0x00010000) + Be16(4) + Be16(64) + Be16(2) + Be16(0), FIID_TRUETYPE},
      {"Ogg page that does not begin a stream", "OggS" + Zeros(1) + Chars({0}) + Zeros(22), 0},
      {"Ogg first page cut in its segment table", "OggS" + Zeros(1) + Chars({2}) + Zeros(20) + Chars({3}), FIID_OGG},
      {"LZMA header with a dictionary of 3 MB + 1", Chars({0x5D, 0x01, 0x00, 0x30, 0x00}) + Zeros(8), 0},
      {"PNG whose first chunk claims 4 GB", "\x89PNG\x0D\x0A\x1A\x0A" + Be32(13) + "IHDR" + Zeros(17) +
                                               Be32(0xFFFFFFF0) + "tEXt", 0},
      {"OpenPGP public key, old format", Chars({0x98, 0x33, 0x04, 0x6B, 0x2D, 0x86, 0xA7, 0x16}) + Zeros(8), FIID_OPENPGP},
      {"OpenPGP key of an unknown algorithm", Chars({0x98, 0x33, 0x04, 0x6B, 0x2D, 0x86, 0xA7, 0x63}) + Zeros(8), 0},
      {"OpenPGP packet of length 1", Chars({0x88, 0x01, 0x04, 0x00, 0x16, 0x08}), 0},
      {"OpenPGP five-byte length cut short", Chars({0xC2, 0xFF, 0x00, 0x00}), 0},
      {"OpenPGP tag 0x80 family byte in text", "\x85hello world", 0},
      {"PJL lines, then PCL", "\x1B%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=PCL\n\x1B" "E\x1B&l0O", FIID_PCL},
      {"PJL line longer than 256 bytes", "\x1B%-12345X@PJL " + std::string(300, 'x') + "\n) HP-PCL XL;", 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(Extended(c.bytes), c.id) << c.what;
}
