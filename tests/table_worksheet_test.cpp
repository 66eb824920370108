#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "check_walk.h"

namespace {

struct Rec {
  uint16_t opcode, length;
};

// 00 00 02 00, the version word, then records with bodies of their stated
// length (or of body bytes, when given).
std::string Worksheet(std::initializer_list<Rec> records, int last_body = -1,
                      std::string version = Chars({0x07, 0x04})) {
  std::string s = Chars({0, 0, 2, 0}) + version;
  size_t i = 0;
  for (const Rec& r : records) {
    size_t body = (++i == records.size() && last_body >= 0) ? last_body : r.length;
    s += Le16(r.opcode) + Le16(r.length) + std::string(body, 'w');
  }
  return s;
}

const TextCase kWorksheetCases[] = {
    {"6, 2, 3 and two others", Worksheet({{6, 8}, {2, 1}, {3, 1}, {0x20, 2}, {0x21, 0}}), 1416},
    {"opcode 6 of length 9", Worksheet({{6, 9}, {2, 1}, {3, 1}, {0x20, 2}, {0x21, 0}}), 0},
    {"only 6 and 0x4B", Worksheet({{6, 8}, {0x4B, 3}, {0x4B, 3}, {6, 8}, {0x4B, 0}}), 0},
    {"opcode 2 counts once", Worksheet({{6, 8}, {2, 1}, {2, 1}, {0x20, 2}, {0x21, 0}}), 0},
    {"a body of 129", Worksheet({{6, 8}, {2, 1}, {3, 1}, {0x20, 129}, {0x21, 0}}), 0},
    {"a body of 128", Worksheet({{6, 8}, {2, 1}, {3, 1}, {0x20, 128}, {0x21, 0}}), 1416},
    {"6 as the fifth record", Worksheet({{0x20, 2}, {0x2F, 1}, {0x21, 0}, {0x96, 7}, {6, 8}}),
     1416},
    {"0x4B and 0x96 of any length", Worksheet({{0x4B, 100}, {0x96, 0}, {6, 8}, {1, 0}, {1, 0}}),
     1416},
    {"0x2F and 3", Worksheet({{6, 8}, {0x2F, 1}, {9, 4}, {3, 1}, {9, 4}}), 1416},
    {"no opcode 6", Worksheet({{2, 1}, {3, 1}, {0x2F, 1}, {0x4B, 2}, {0x96, 2}}), 0},
    {"opcode 3 of length 0", Worksheet({{6, 8}, {2, 1}, {3, 0}, {0x20, 2}, {0x21, 0}}), 0},
    {"opcode 0x2F of length 2", Worksheet({{6, 8}, {2, 1}, {0x2F, 2}, {0x20, 2}, {0x21, 0}}), 0},
    {"a length of 0xFFFF", Worksheet({{6, 8}, {2, 1}, {3, 1}, {0x20, 0xFFFF}, {0x21, 0}}, -1), 0},
    {"four records only", Worksheet({{6, 8}, {2, 1}, {3, 1}, {0x20, 2}}), 0},
    {"end of data inside the fifth length", Worksheet({{6, 8}, {2, 1}, {3, 1}, {0x20, 2}}) +
                                                Chars({0x21, 0, 0}),
     0},
    // The last body is sought over, not read: it may run past the end.
    {"fifth body past the end", Worksheet({{6, 8}, {2, 1}, {3, 1}, {0x20, 2}, {0x21, 100}}, 3),
     1416},
    {"version word only", Chars({0, 0, 2, 0, 7, 4}), 0},
};

TEST(WorksheetRecords, Cases) {
  // The record has matched 00 00 02 00: the check reads on from offset 4.
  ExpectCheck(FICheckWorksheetRecords, kWorksheetCases, 4);
}

TEST(WorksheetRecords, ThroughTheWalk) {
  ExpectWalkThrough(1416, kWorksheetCases);
  // A version word that the table names is answered by its own record.
  WalkResult named =
      Walk(Worksheet({{6, 8}, {2, 1}, {3, 1}, {0x20, 2}, {0x21, 0}}, -1, Chars({0x04, 0x04})));
  EXPECT_EQ(named.first.id, 1401);
  EXPECT_EQ(named.first.check, 0);
  EXPECT_TRUE(named.CheckAnswers(1416));
  // Without 00 00 02 00 at offset 0 the check is not reached.
  std::string moved = Worksheet({{6, 8}, {2, 1}, {3, 1}, {0x20, 2}, {0x21, 0}});
  moved[2] = 3;
  EXPECT_FALSE(Walk(moved).CheckAnswers(1416));
}

// A field table header: word w at 2, the field count at 33, version v at 57,
// 1F 0F at 62, and the descriptor types at 88 or 120 (by v) unless placed at
// `at`.
std::string FieldTable(uint16_t w, int count, int v, const std::vector<int>& types, int at = -1) {
  std::string s = Lay(at >= 0 ? at : (v >= 9 ? 120 : 88), '\0',
                      {{0, Chars({0x01})}, {2, Le16(w)}, {33, Chars({count})}, {57, Chars({v})},
                       {62, Chars({0x1F, 0x0F})}});
  for (int type : types) s += Chars({type, 10});
  return s;
}

const TextCase kFieldCases[] = {
    {"newer layout", FieldTable(0, 3, 9, {1, 12, 16}), 1217},
    {"older layout", FieldTable(0, 3, 8, {1, 12, 16}), 1206},
    {"older layout, word 0x0800", FieldTable(0x0800, 3, 8, {1, 12, 16}), 1207},
    {"newer layout, word 0x0800", FieldTable(0x0800, 1, 200, {2}), 1217},
    {"every accepted type", FieldTable(0, 12, 0, {1, 2, 3, 4, 5, 6, 9, 12, 13, 14, 15, 16}), 1206},
    {"255 fields", FieldTable(0, 255, 9, std::vector<int>(255, 4)), 1217},
    {"type 7", FieldTable(0, 3, 8, {1, 7, 16}), 0},
    {"type 10", FieldTable(0, 2, 9, {10, 1}), 0},
    {"type 11", FieldTable(0, 1, 8, {11}), 0},
    {"type 17", FieldTable(0, 1, 8, {17}), 0},
    {"type 0", FieldTable(0, 1, 8, {0}), 0},
    {"a type after the counted fields is not read", FieldTable(0, 2, 8, {1, 2, 99}), 1206},
    {"descriptors of an older table at 120", FieldTable(0, 2, 8, {1, 2}, 120), 0},
    {"field count 0", FieldTable(0, 0, 8, {1}), 0},
    {"non-zero byte at 32", [] {
       std::string s = FieldTable(0, 1, 8, {1});
       s[32] = 1;
       return s;
     }(), 0},
    {"0F 1F at 62", [] {
       std::string s = FieldTable(0, 1, 8, {1});
       s[62] = 0x0F;
       s[63] = 0x1F;
       return s;
     }(), 0},
    {"descriptors cut short", FieldTable(0, 3, 8, {1, 2}), 0},
    // The size byte is skipped, not tested: the last one may be missing.
    {"last size byte missing", FieldTable(0, 2, 8, {1, 2}).substr(0, 91), 1206},
    {"header ends at 33", Lay(33, '\0', {{0, Chars({1})}}), 0},
};

TEST(FieldTable, Cases) { ExpectCheck(FICheckFieldTable, kFieldCases); }

TEST(FieldTable, ThroughTheWalk) { ExpectWalkThrough(1206, kFieldCases); }

// An xBase header of length h with the terminator 0D at `end` (default h - 1).
std::string Xbase(int version, int month, int day, uint16_t h, char type = 'N', int end = -1) {
  std::string s = Lay(h, ' ', {{0, Chars({version, 0x60, month, day, 3, 0, 0, 0})},
                               {8, Le16(h)}, {10, std::string(22, '\0')},
                               {32, std::string("NAME\0\0\0\0\0\0\0", 11) + type}});
  size_t at = end >= 0 ? static_cast<size_t>(end) : h - 1u;
  if (s.size() <= at) s.resize(at + 1, ' ');
  s[at] = 0x0D;
  return s + "1  2  3  ";
}

const TextCase kXbaseCases[] = {
    {"other version", Xbase(0x30, 1, 1, 65), 1202},
    {"version 0x83", Xbase(0x83, 1, 1, 65), 1201},
    {"version 0x03", Xbase(0x03, 1, 1, 65), 1201},
    {"terminator at H - 2, then 00",
     [] {
       std::string s = Xbase(0x03, 1, 1, 65, 'C', 63);
       s[64] = 0;
       return s;
     }(),
     1201},
    {"month 13", Xbase(0x03, 13, 1, 65), 0},
    {"day 32", Xbase(0x03, 1, 32, 65), 0},
    {"month 0 and day 0", Xbase(0x03, 0, 0, 65), 1201},
    {"month 12 and day 31", Xbase(0x03, 12, 31, 65), 1201},
    {"header length 47", Xbase(0x03, 1, 1, 47), 0},
    {"header length 48", Xbase(0x03, 1, 1, 48), 1201},
    {"field type X", Xbase(0x03, 1, 1, 65, 'X'), 0},
    {"field type in lower case", Xbase(0x03, 1, 1, 65, 'c'), 0},
    {"no terminator", Xbase(0x03, 1, 1, 65, 'N', 70), 0},
    {"terminator only at H", Xbase(0x03, 1, 1, 65, 'N', 65), 0},
    {"header length past the end", Xbase(0x03, 1, 1, 65).replace(8, 2, Le16(5000)), 0},
    {"ends inside the header length", Xbase(0x03, 1, 1, 65).substr(0, 9), 0},
    {"ends before the day", Chars({0x03, 0x60, 1}), 0},
};

TEST(XbaseTable, Cases) {
  ExpectCheck(FICheckXbaseTable, kXbaseCases);
  for (char type : std::string("CDFLMN"))
    EXPECT_EQ(RunCheck(FICheckXbaseTable, Xbase(0x83, 5, 5, 97, type)), 1201) << type;
}

TEST(XbaseTable, ThroughTheWalk) { ExpectWalkThrough(1201, kXbaseCases); }

TEST(TableHeaders, RefusedSeekGivesNothing) {
  for (FICheckFn check : {FICheckFieldTable, FICheckXbaseTable}) {
    EXPECT_EQ(RunCheckRefusing(check, FieldTable(0, 3, 9, {1, 12, 16}), &FakeHandle::refuse_seek),
              0);
  }
  // Check 1416 seeks forward past each body: a refused seek ends it.
  FakeHandle sheet(Worksheet({{6, 8}, {2, 1}, {3, 1}, {0x20, 2}, {0x21, 0}}));
  sheet.refuse_seek = true;
  sheet.max_read = 8;  // windows of 8 bytes: the first body ends outside one
  FIReader* reader = FIReaderCreate(sheet.handle());
  for (int i = 0; i < 4; ++i) FIGetByte(reader);
  EXPECT_EQ(FICheckWorksheetRecords(reader), 0);
  sheet.refuse_seek = false;  // the reader is still usable
  EXPECT_EQ(FIReaderSeek(reader, 4, FI_SEEK_SET), 0);
  EXPECT_EQ(FICheckWorksheetRecords(reader), 1416);
  FIReaderDestroy(reader);
}

}  // namespace
