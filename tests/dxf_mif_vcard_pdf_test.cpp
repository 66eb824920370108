#include <gtest/gtest.h>

#include <string>

#include "check_walk.h"

namespace {

const TextCase kDxfCases[] = {
    {"blank lines before the code", "  \r\n  0\r\nSECTION\r\n", 1544},
    {"lower case, no final line end", "0\nsection", 1544},
    {"a comment first", "999\nmade by hand\n0\n  SECTION  \n", 1544},
    {"two comments", "999\none\n999\ntwo\r\n0\r\nSection\r\n", 1544},
    {"words after the code", "0 is the code\nSECTION\n", 1544},
    {"leading zeros on the comment code", "000999\nnote\n0\nSECTION\n", 1544},
    {"blank group line after a comment is code 0", "999\nnote\n \t \nSECTION\n", 1544},
    {"a second word", "0\nSECTION 2\n", 0},
    {"a sign", "-1\nSECTION\n", 0},
    {"another group code", "10\nSECTION\n", 0},
    {"a letter after the digits", "0x\nSECTION\n", 0},
    // The empty first line is skipped as white space; SECTION is then no code.
    {"empty first line, then SECTION", "\nSECTION\n", 0},
    {"another word", "0\nSECTIONS\n", 0},
    {"a shorter word", "0\nSECTIO\n", 0},
    {"the code line ends the file", "0", 0},
    {"an empty value at the end", "0\n", 0},
    {"the comment ends the file", "999\nnote", 0},
    {"the code after a comment ends the file", "999\nnote\n0", 0},
    {"a code past 16 bits is not 0", "65536\nSECTION\n", 0},
    {"a code past 32 bits is not 0", "4294967296\nSECTION\n", 0},
    {"a comment code past 32 bits is not 999", "4294968295\nnote\n0\nSECTION\n", 0},
    {"only white space", " \r\n\t\r\n", 0},
    {"empty file", "", 0},
    // A comment of exactly 128 bytes: its line end reads as an empty line,
    // which is group code 0, and SECTION is its value.
    {"128-byte comment", "999\n" + std::string(128, 'c') + "\nSECTION\n", 1544},
    // A longer one comes back in pieces; the second piece is no group code.
    {"200-byte comment", "999\n" + std::string(200, 'c') + "\n0\nSECTION\n", 0},
    // White space up to the end of the first window and past it.
    {"code at 2047", std::string(2047, '\n') + "0\nSECTION\n", 1544},
    {"code at 2048", std::string(2048, ' ') + "0\nSECTION\n", 1544},
};

TEST(DxfText, Cases) { ExpectCheck(FICheckDxfText, kDxfCases); }

TEST(DxfText, ThroughTheWalk) { ExpectWalkThrough(1544, kDxfCases); }

TEST(DxfText, RefusedSeekGivesNothing) {
  EXPECT_EQ(RunCheckRefusing(FICheckDxfText, "0\nSECTION\n", &FakeHandle::refuse_seek), 0);
}

// The MIF check reads on after the 8 bytes "<MIFFile" of its record.
const TextCase kMifCases[] = {
    {"version 3", "<MIFFile 3.00>", 1129},
    {"version 4", "<MIFFile 4.00>", 1130},
    {"Jp and 5.50", "<MIFFile Jp 5.50>", 1137},
    {"version 6", "<MIFFile 6.00> # comment", 1166},
    {"jP and 6", "<MIFFile jP 6", 1167},
    {"Jp and 3", "<MIFFileJp3", 1135},
    {"Jp and 4", "<MIFFile Jp 4.00>", 1136},
    {"no version", "<MIFFile>", 1168},
    {"version 2 ends at >", "<MIFFile 2.00>", 1168},
    {"end of data", "<MIFFile 2", 1168},
    {"nothing after the name", "<MIFFile", 1168},
    {"J then >", "<MIFFile J>", 1168},
    {"J then 5", "<MIFFile J5", 1131},
    {"J then x then 3", "<MIFFile Jx 3", 1129},
    {"J J p", "<MIFFile JJp 4", 1136},
    {"digits outside 3..6 passed over", "<MIFFile 2.1 9 5>", 1131},
    {"Jp after the digit", "<MIFFile 4.00 Jp>", 1130},
    {"# ends the header", "<MIFFile #5", 1168},
    {"LF ends the header", "<MIFFile\n5", 1168},
    {"CR ends the header", "<MIFFile Jp\r5", 1168},
};

TEST(MifVersion, Cases) { ExpectCheck(FICheckMifVersion, kMifCases, 8); }

TEST(MifVersion, ThroughTheWalk) {
  for (const TextCase& c : kMifCases) {
    WalkResult walk = Walk(c.bytes);
    EXPECT_EQ(walk.first.id, c.id) << c.what;
    EXPECT_TRUE(walk.CheckAnswers(1168)) << c.what;
  }
  // Versions that the table names itself are answered before the check.
  const TextCase named[] = {
      {"3.00", "<MIFFile 3.00>", 1129},
      {"4.00", "<MIFFile 4.00>", 1130},
      {"5.50", "<MIFFile 5.50>", 1138},
      {"Jp 6.00", "<MIFFile Jp 6.00>", 1167},
  };
  for (const TextCase& c : named) {
    WalkResult walk = Walk(c.bytes);
    EXPECT_EQ(walk.first.id, c.id) << c.what;
    EXPECT_EQ(walk.first.check, 0) << c.what;
  }
  // The check reads on from offset 8 only after its record matched there.
  EXPECT_FALSE(Walk("<MIFFil 3.00>").CheckAnswers(1168));
  EXPECT_FALSE(Walk(" <MIFFile 3.00>").CheckAnswers(1168));
}

const TextCase kVCardCases[] = {
    {"lower case with blanks", "begin : vcard", 1141},
    {"tab before the V", "BEGIN:\tVCard", 1141},
    {"anything after CARD", "BEGIN:VCARD\r\nVERSION:2.1\r\n", 1141},
    {"blanks across the first window", "BEGIN" + std::string(3000, ' ') + ":VCARD", 1141},
    {"leading blank", " BEGIN:VCARD", 0},
    {"dash for colon", "BEGIN-VCARD", 0},
    {"no colon", "BEGINVCARD", 0},
    {"blank inside VCARD", "BEGIN: V CARD", 0},
    {"cut short", "BEGIN:VCAR", 0},
    {"other letters", "BEGIN:VCALENDAR", 0},
    {"line end before the colon", "BEGIN\r\n:VCARD", 0},
    {"empty file", "", 0},
};

TEST(VCard, Cases) { ExpectCheck(FICheckVCard, kVCardCases); }

TEST(VCard, ThroughTheWalk) { ExpectWalkThrough(1141, kVCardCases); }

const TextCase kPdfCases[] = {
    {"second % after a failed candidate", "%%PDF-1.3", 1557},
    {"candidate cut by another %", "%PD%PDF-1.4", 1557},
    {"after a preamble", "garbage\r\n%PDF-1.2\r\n", 1557},
    {"% at 1023", Lay(1023, ' ', {{1023, "%PDF-1.1"}}), 1557},
    {"% at 1023, the rest at the end of the data", Lay(1023, ' ', {{1023, "%PDF-"}}), 1557},
    {"% at 1024", Lay(1024, ' ', {{1024, "%PDF-1.1"}}), 0},
    {"lower case", "%pdf-1.3", 0},
    {"no dash", "%PDF1.3", 0},
    {"end of data inside the candidate", "xx%PDF", 0},
    {"empty file", "", 0},
};

TEST(PdfHeader, Cases) { ExpectCheck(FICheckPdfHeader, kPdfCases); }

TEST(PdfHeader, CandidatesAcrossTheWindowsEnd) {
  // A candidate is compared in the window when it lies there, and read byte
  // by byte across the window's end: short reads put that end anywhere.
  for (const TextCase& c : kPdfCases) {
    for (uint32_t max_read : {1u, 3u, 4u, 5u, 700u}) {
      FakeHandle file(c.bytes);
      file.max_read = max_read;
      EXPECT_EQ(RunCheckOn(FICheckPdfHeader, file), c.id) << c.what << ", reads of " << max_read;
    }
  }
}

TEST(PdfHeader, ThroughTheWalk) {
  ExpectWalkThrough(1557, kPdfCases);
  // A header at offset 0 with a version is the table's own record.
  WalkResult plain = Walk("%PDF-1.4\n");
  EXPECT_EQ(plain.first.id, 1557);
  EXPECT_EQ(plain.first.check, 0);
}

}  // namespace
