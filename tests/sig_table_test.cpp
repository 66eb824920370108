#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "api/identify.h"
#include "fake_handle.h"
#include "record_sample.h"
#include "sig/disassemble.h"
#include "sig/gate.h"
#include "sig/interpreter.h"
#include "sig/notation.h"
#include "sig/registry.h"
#include "sig/table.h"

namespace {

struct Span {
  size_t start, size;  // size includes the record's end marker
};

// The records as the driver finds them.
std::vector<Span> Records() {
  std::vector<Span> spans;
  for (size_t at = 0, next; at < FIBuiltinTable.size; at = next) {
    next = FISigNextRecordIn(FIBuiltinTable, at);
    spans.push_back({at, next - at});
  }
  return spans;
}

// How a record's run ends: its answer and the offset of the end marker that
// follows it, or ends == false when the bytes run out first.
struct RunEnd {
  bool ends = false;
  bool check = false;
  uint16_t id = 0;
  size_t marker = 0;
  int extensions = 0;
  int extension_chars = 0;
};

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Walks the operations of a record, with the operand lengths the interpreter
// uses, up to the operation that ends its run.
RunEnd Decode(const uint8_t* rec, size_t size) {
  RunEnd r;
  size_t p = 0;
  while (p < size) {
    if (rec[p] != SIG_OP) {
      ++p;
      continue;
    }
    if (size - p < 2) break;
    size_t length = 2;
    switch (rec[p + 1]) {
      case SIG_SEEK: case SIG_SEEKEND: length = 6; break;
      case SIG_NOTBYTE: case SIG_SKIP: length = 3; break;
      case SIG_BYTERANGE: length = 5; break;
      case SIG_WORDOUTSIDE: length = 7; break;
      case SIG_EITHER: length = 4; break;
      case SIG_CLSID: length = 18; break;
      case SIG_EXT:
        if (size - p < 3) return r;
        length = 3 + rec[p + 2];
        ++r.extensions;
        r.extension_chars += rec[p + 2];
        break;
      case SIG_RESULT:
      case SIG_CHECK:
        if (size - p < 4) return r;
        if (rec[p + 1] == SIG_RESULT || FIFindCheck(U16(rec + p + 2)) != nullptr) {
          r.ends = true;
          r.check = rec[p + 1] == SIG_CHECK;
          r.id = U16(rec + p + 2);
          r.marker = p + 4;
          return r;
        }
        length = 3;  // no check under this id: the run goes on at its second byte
        break;
    }
    if (size - p < length) break;
    p += length;
  }
  return r;
}

TEST(SigTable, SizeAndRecordCount) {
  // The table is its records assembled one by one, then the table's end.
  size_t assembled = 2;
  for (size_t i = 0; i < FIBuiltinTable.count; ++i)
    assembled += FISigAssembleRecord(FIBuiltinTable.sources[i].text);
  EXPECT_EQ(FIBuiltinTable.size, assembled);
  EXPECT_EQ(Records().size(), FIBuiltinTable.count);
  ASSERT_GT(FIBuiltinTable.count, 0u);
  for (size_t i = 0; i < FIBuiltinTable.count; ++i) EXPECT_EQ(FIBuiltinTable.sources[i].number, i + 1);
  EXPECT_EQ(FIBuiltinTable.code[FIBuiltinTable.size - 2], 0xFF);
  EXPECT_EQ(FIBuiltinTable.code[FIBuiltinTable.size - 1], SIG_TABLEEND);
}

TEST(SigTable, EndMarkersStandOnlyAfterEachRecordsAnswer) {
  // Every pair FF E0 / FF E1, found byte by byte over the whole table.
  std::vector<size_t> ends, table_ends;
  for (size_t i = 0; i + 1 < FIBuiltinTable.size; ++i) {
    if (FIBuiltinTable.code[i] != 0xFF) continue;
    if (FIBuiltinTable.code[i + 1] == SIG_END) ends.push_back(i);
    if (FIBuiltinTable.code[i + 1] == SIG_TABLEEND) table_ends.push_back(i);
  }
  EXPECT_EQ(table_ends, std::vector<size_t>{FIBuiltinTable.size - 2});
  ASSERT_EQ(ends.size(), FIBuiltinTable.count);

  std::vector<Span> spans = Records();
  ASSERT_EQ(spans.size(), ends.size());
  for (size_t k = 0; k < spans.size(); ++k) {
    SCOPED_TRACE("record " + std::to_string(k + 1));
    EXPECT_EQ(spans[k].start, k == 0 ? 0 : ends[k - 1] + 2);
    // Its answer lies directly before the marker: no FF E0 hides in an
    // operand or behind a literal FF FF.
    RunEnd r = Decode(FIBuiltinTable.code + spans[k].start, spans[k].size);
    ASSERT_TRUE(r.ends);
    EXPECT_EQ(spans[k].start + r.marker, ends[k]);
    EXPECT_LE(r.extensions, 1);
    EXPECT_EQ(r.extension_chars, r.extensions == 1 ? 3 : 0);
  }
  EXPECT_EQ(FISigNextRecordIn(FIBuiltinTable, spans.back().start), FIBuiltinTable.size);
}

#define R(id) Answer{false, id}
#define C(id) Answer{true, id}
struct Answer {
  bool check;
  uint16_t id;
  bool operator==(const Answer&) const = default;
};
// Each record's answer in table order: R for an ID, C for a hand-over to the
// check registered under that id.
const Answer kAnswers[] = {
    /*   1 */ R(1165), C(1146), R(1082), R(1424), R(1536), C(1446), R(1093), R(1220),
    /*   9 */ R(1549), R(1543), R(1105), R(1221), R(1094), R(1107), R(1139), R(1555),
    /*  17 */ R(1556), C(1445), R(1433), R(1434), R(1579), R(1581), R(1140), R(1223),
    /*  25 */ R(1586), R(1595), R(1597), R(1594), R(1143), R(1805), C(1999), R(1000),
    /*  33 */ R(1001), R(1076), R(1076), R(1102), R(1102), R(1543), R(1047), R(1540),
    /*  41 */ R(1548), R(1562), R(1563), R(1566), R(1567), R(1048), R(1049), R(1068),
    /*  49 */ R(1002), R(1002), R(1050), R(1067), R(1004), R(1106), R(1078), R(1078),
    /*  57 */ R(1005), R(1038), R(1083), R(1075), R(1097), R(1107), R(1650), R(1550),
    /*  65 */ R(1080), R(1059), R(1809), C(1007), C(1041), R(1545), R(1546), C(1544),
    /*  73 */ R(1552), R(1553), R(1587), C(1150), C(1101), C(1601), R(1008), R(1011),
    /*  81 */ R(1013), R(1013), R(1012), R(1016), R(1014), R(1015), R(1058), R(1017),
    /*  89 */ R(1051), R(1035), R(1059), R(1060), R(1060), R(1215), R(1215), R(1417),
    /*  97 */ R(1417), R(1091), R(1028), R(1144), R(1029), R(1073), R(1073), R(1030),
    /* 105 */ R(1030), R(1054), R(1065), R(1082), R(1125), R(1061), R(1057), R(1057),
    /* 113 */ C(1108), R(1062), R(1064), R(1066), R(1079), R(1069), R(1031), R(1037),
    /* 121 */ R(1032), R(1032), C(1010), R(1804), R(1501), R(1501), R(1500), R(1602),
    /* 129 */ C(1535), R(1535), R(1514), R(1551), C(1515), R(1503), C(1504), C(1580),
    /* 137 */ R(1527), R(1507), R(1095), R(5004), R(1506), R(1510), R(1509), R(1511),
    /* 145 */ R(1508), R(5000), R(1542), R(1564), R(1517), R(1558), R(1593), R(1129),
    /* 153 */ R(1135), R(1130), R(1136), R(1131), R(1137), R(1138), R(1166), R(1167),
    /* 161 */ R(1512), R(1522), R(1522), R(1522), R(1523), R(1525), R(1524), R(1568),
    /* 169 */ R(1568), R(1430), R(1431), R(1526), R(1547), R(1513), R(1603), R(1598),
    /* 177 */ R(1596), R(1583), R(1582), R(1541), R(1537), R(1521), R(1520), R(1557),
    /* 185 */ R(1557), R(1559), R(1560), R(1561), R(1700), R(1701), R(1702), R(1573),
    /* 193 */ R(1704), R(1703), R(1574), R(1576), R(1577), R(1578), R(1578), C(1569),
    /* 201 */ C(1705), C(1570), C(1571), C(1572), C(1575), R(1812), R(1812), R(1812),
    /* 209 */ R(1813), C(1814), R(1802), R(1802), C(1803), R(1800), R(1801), R(1009),
    /* 217 */ R(1036), R(1053), R(1040), R(1040), R(1203), R(1200), R(1404), R(1407),
    /* 225 */ R(1418), R(1426), R(1432), R(1216), R(1408), R(1401), R(1402), R(1403),
    /* 233 */ R(1421), R(1435), R(1443), R(1400), R(1651), R(1652), R(1409), R(1420),
    /* 241 */ R(1429), R(1411), R(1428), R(1422), R(1412), R(1410), R(1413), R(1414),
    /* 249 */ R(1214), R(1405), R(1424), R(1425), R(1405), R(1415), R(1439), R(1419),
    /* 257 */ R(1440), R(1529), R(1530), R(1531), R(1436), R(1442), R(1441), R(1437),
    /* 265 */ R(1044), R(1045), R(1074), R(1046), R(1406), R(1043), R(1043), R(1204),
    /* 273 */ R(1205), C(1416), R(1208), R(1218), R(1222), R(1209), R(1219), R(1085),
    /* 281 */ R(1085), R(1087), R(1086), R(1089), R(1088), R(1534), R(1533), R(1532),
    /* 289 */ R(1081), R(1092), R(1423), R(1128), R(1134), C(1141), R(1539), C(1206),
    /* 297 */ R(1502), C(1588), R(1591), C(1518), R(1518), C(1201), R(1023), C(1034),
    /* 305 */ C(1018), C(1021), C(1077), C(1025), C(1212), R(1810), C(1505), R(1098),
    /* 313 */ R(1098), R(1808), R(1811), R(1124), R(1565), C(1528), C(1807), R(1806),
    /* 321 */ R(1806), R(1815), C(1168), C(1023), R(1585), C(1132), C(1557), R(1063),
    /* 329 */ C(1003), C(1020), C(1019), C(1210), C(1213),
};
#undef R
#undef C

TEST(SigTable, AnswersInTableOrder) {
  std::vector<Span> spans = Records();
  ASSERT_EQ(spans.size(), std::size(kAnswers));
  for (size_t k = 0; k < spans.size(); ++k) {
    RunEnd r = Decode(FIBuiltinTable.code + spans[k].start, spans[k].size);
    EXPECT_TRUE(r.ends && r.check == kAnswers[k].check && r.id == kAnswers[k].id)
        << "record " << k + 1 << " answers " << (r.check ? "check " : "") << r.id;
  }
}

TEST(SigTable, RegistryHoldsExactlyTheFortyNineChecks) {
  const std::set<int> expected = {
      1003, 1007, 1010, 1018, 1019, 1020, 1021, 1023, 1025, 1034, 1041, 1057, 1077,
      1101, 1108, 1132, 1141, 1146, 1150, 1168, 1201, 1206, 1210, 1212, 1213, 1416,
      1445, 1446, 1504, 1505, 1515, 1518, 1528, 1535, 1544, 1557, 1569, 1570, 1571,
      1572, 1575, 1580, 1588, 1601, 1705, 1803, 1807, 1814, 1999};
  std::set<int> found;
  for (int id = 0; id <= 0xFFFF; ++id)
    if (FIFindCheckIn(FICheckRegistry, static_cast<uint16_t>(id)) != nullptr) found.insert(id);
  EXPECT_EQ(found, expected);
}

TEST(SigTable, EveryRecordDisassemblesToItsSource) {
  std::vector<Span> spans = Records();
  ASSERT_EQ(spans.size(), FIBuiltinTable.count);
  char text[2048];
  for (size_t k = 0; k < spans.size(); ++k) {
    size_t n = FIDisassemble(FIBuiltinTable.code + spans[k].start, spans[k].size, text, sizeof text);
    ASSERT_LT(n, sizeof text);
    EXPECT_EQ(std::string_view(text, n), FIBuiltinTable.sources[k].text) << "record " << k + 1;
  }
}

// --- The walk over files synthesized from each record's own bytes ---------

int32_t RefuseSubObject(IOHandle** result, uint32_t, void*, uint32_t) {
  *result = nullptr;
  return -1;
}

struct SampleFile {
  FakeHandle file;
  explicit SampleFile(const RecordSample& s) : file(s.data, s.name) {
    file.compound = s.compound;
    std::memcpy(file.class_id, s.class_id, 16);
    file.ops.open_sub = RefuseSubObject;  // this handle holds no sub-objects
  }
};

FIMatch Walk(FakeHandle& file) {
  FIMatch match;
  FIIdOptions options;
  options.match = &match;
  FormatId id = 0;
  FIIdentify(file.handle(), 0, &id, options);
  EXPECT_EQ(id, match.record ? match.id : FIID_UNKNOWN);
  return match;
}

// Runs one record's bytes against the sample, the hand-over to a check
// turned into an answer of the check's id, so that only the pattern counts.
FormatId RunPattern(const Span& span, const RecordSample& s, const RunEnd& end) {
  std::vector<uint8_t> rec(FIBuiltinTable.code + span.start, FIBuiltinTable.code + span.start + span.size);
  if (end.check) rec[end.marker - 3] = SIG_RESULT;
  SampleFile sample(s);
  uint8_t name[256] = {};
  std::memcpy(name, s.name.data(), std::min<size_t>(s.name.size(), 255));
  uint8_t extension[3];
  FIExtensionOf(name, false, extension);
  FIReader* reader = FIReaderCreate(sample.file.handle());
  FormatId answer = FISigRun(rec.data(), rec.size(), reader,
                             FISigContext{extension, s.compound, s.class_id});
  FIReaderDestroy(reader);
  return answer;
}

// Records whose sample an earlier record claims: record -> the record that
// answers its sample.
const std::map<int, int> kEarlierClaims = {
    {48, 46},    // the skipped byte is the filler 0: 01 FE 00 is record 46's
    {262, 257},  // 09 04 01 00 00 00 00 01 satisfies record 257 as well
};

TEST(SigTableWalk, EachRecordsOwnSampleReachesIt) {
  std::vector<Span> spans = Records();
  ASSERT_EQ(spans.size(), FIBuiltinTable.count);
  size_t pattern_records = 0, check_only = 0;
  for (size_t k = 0; k < spans.size(); ++k) {
    const int number = static_cast<int>(k + 1);
    SCOPED_TRACE("record " + std::to_string(number) + ": " + std::string(FIBuiltinTable.sources[k].text));
    const Span& span = spans[k];
    RunEnd end = Decode(FIBuiltinTable.code + span.start, span.size);
    ASSERT_TRUE(end.ends);
    if (end.check && end.marker == 4) {  // a check alone: no pattern of its own
      ++check_only;
      continue;
    }
    ++pattern_records;
    RecordSample s = SynthesizeRecord(FIBuiltinTable.code + span.start, span.size);
    // The sample satisfies the record's pattern.
    ASSERT_EQ(RunPattern(span, s, end), end.id);

    SampleFile sample(s);
    FIMatch match = Walk(sample.file);
    auto claim = kEarlierClaims.find(number);
    if (claim != kEarlierClaims.end()) {
      EXPECT_EQ(match.record, claim->second);
    } else if (!end.check) {
      EXPECT_EQ(match.record, number);
      EXPECT_EQ(match.id, end.id);
      EXPECT_EQ(match.check, 0);
    } else {
      // The check decides; no record before it claims the sample.
      EXPECT_TRUE(match.record == 0 || match.record >= number) << "answered by record " << match.record;
    }
  }
  EXPECT_EQ(pattern_records + check_only, spans.size());
  EXPECT_GT(pattern_records, check_only);
}

// --- Cases of the table's own ----------------------------------------------

struct WalkCase {
  const char* what;
  std::string data;
  std::string name;
  int record;  // the record that must answer; 0: none of those in not_records
  FormatId id;
  std::vector<int> not_records = {};
};

std::string Bytes(const char* s, size_t n) { return std::string(s, n); }

TEST(SigTableWalk, TableCases) {
  const std::string seven = Bytes("0\x02\xFE\xFC\xFE\x01\x00", 7);
  const std::string pict2 = Bytes("\x00\x11\x02", 3);
  const WalkCase cases[] = {
      {"FFFFIIII 07 00", Bytes("FFFFIIII\x07\x00", 10), "", 118, 1069},
      {"FFFFIIII 06 00", Bytes("FFFFIIII\x06\x00", 10), "", 0, 0, {116, 117, 118}},
      {"FFFFIIII 08", "FFFFIIII\x08", "", 117, 1079},
      {"FFFFIIII 02", "FFFFIIII\x02", "", 116, 1066},
      {"32 FF and a 0", std::string(32, '\xFF') + '\0', "", 188, 1561},
      {"33 FF", std::string(33, '\xFF') + "zz", "", 0, 0, {188}},
      {"31 FF and a 0", std::string(31, '\xFF') + '\0', "", 0, 0, {188}},
      {"seven bytes at the end", "some bytes of a file" + seven, "", 328, 1063},
      {"exactly the seven bytes", seven, "", 328, 1063},
      {"only the last six of them", seven.substr(1), "", 0, 0, {328}},
      {"PICT opcode at 10", "abcdefghij" + pict2, "", 140, 5004},
      {"PICT opcode at 10, more after", "abcdefghij" + pict2 + "\xFF\xE0 trailing", "", 140, 5004},
      {"PICT opcode at 522", std::string(522, 'q') + pict2, "", 141, 1506},
      {"tga name, PNG bytes", "\x89PNG\r\n\x1A\n", "image.tga", 161, 1512},
      {"TGA name, upper case", "", "IMAGE.TGA", 161, 1512},
      {"tga name, RTF bytes (record 99 comes first)", "{\\rtf1", "x.TgA", 99, 1028},
      {"com name", "plain words", "run.com", 215, 1801},
      {"com name, MZ bytes (record 214 comes first)", "MZ\x90\x00", "run.com", 214, 1800},
      {"[ver] with PWP", "[ver]\r\n", "notes.pwp", 110, 1061},
      {"[ver] otherwise", "[ver]\r\n", "notes.txt", 111, 1057},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHandle file(c.data, c.name);
    FIMatch match = Walk(file);
    if (c.record != 0) {
      EXPECT_EQ(match.record, c.record);
      EXPECT_EQ(match.id, c.id);
    }
    for (int r : c.not_records) EXPECT_NE(match.record, r);
  }
}

// The answer of a check run directly over a fresh reader on the same bytes.
FormatId RunCheck(FICheckFn check, FakeHandle& file) {
  FIReader* reader = FIReaderCreate(file.handle());
  FormatId id = check(reader);
  FIReaderDestroy(reader);
  return id;
}

TEST(SigTableWalk, ClassIdsHandedToChecks) {
  // {0002B400-0000-0000-C000-000000000046}: check 1445 first, else record 19.
  const uint8_t shared[16] = {0x00, 0xB4, 0x02, 0x00, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  FakeHandle doc(std::string("not a format of its own"));
  doc.compound = true;
  doc.ops.open_sub = RefuseSubObject;
  std::memcpy(doc.class_id, shared, 16);
  FormatId direct = RunCheck(FIFindCheck(1445), doc);
  FIMatch match = Walk(doc);
  EXPECT_EQ(match.record, direct != 0 ? 18 : 19);
  EXPECT_EQ(match.id, direct != 0 ? direct : 1433);

  // An all-zero class ID goes to check 1999; a 0 from it lets the byte
  // records run, here the PNG record.
  FakeHandle zero(std::string("\x89PNG\r\n\x1A\n", 8));
  zero.compound = true;
  zero.ops.open_sub = RefuseSubObject;
  direct = RunCheck(FIFindCheck(1999), zero);
  match = Walk(zero);
  EXPECT_EQ(match.record, direct != 0 ? 31 : 195);
  EXPECT_EQ(match.id, direct != 0 ? direct : 1574);

  // A class ID that no record knows: the byte records decide.
  zero.class_id[0] = 0x01;
  match = Walk(zero);
  EXPECT_EQ(match.record, 195);
}

}  // namespace

TEST(SigTableIndex, RecordStartsAreWhatTheScanFinds) {
  ASSERT_EQ(FIBuiltinTable.count, Records().size());
  size_t at = 0;
  for (size_t i = 0; i < FIBuiltinTable.count; ++i) {
    EXPECT_EQ(FIBuiltinTable.starts[i], at) << "record " << i + 1;
    at = FISigNextRecordIn(FIBuiltinTable, at);
  }
  EXPECT_EQ(FIBuiltinTable.starts[FIBuiltinTable.count], at);
  EXPECT_EQ(at, FIBuiltinTable.size);
}

// A gate refuses only bytes for which its record answers 0, leaving the reader
// just after that byte; and it admits what the record's own sample holds.
TEST(SigTableIndex, GatesRefuseOnlyWhatTheirRecordsRefuse) {
  size_t gated = 0;
  for (size_t i = 0; i < FIBuiltinTable.count; ++i) {
    const FISigGate& gate = FIBuiltinTable.gates[i];
    if (gate.kind != FIGATE_BYTE && gate.kind != FIGATE_BYTE_AFTER_START) continue;
    ++gated;
    const uint8_t* rec = FIBuiltinTable.code + FIBuiltinTable.starts[i];
    const size_t size = FIBuiltinTable.starts[i + 1] - FIBuiltinTable.starts[i];
    RecordSample s = SynthesizeRecord(rec, size);
    ASSERT_GT(s.data.size(), gate.offset) << "record " << i + 1;
    EXPECT_TRUE(FIGateAdmits(gate, s.data[gate.offset])) << "record " << i + 1;
    for (unsigned v = 0; v < 256; ++v) {
      if (FIGateAdmits(gate, static_cast<uint8_t>(v))) continue;
      std::vector<uint8_t> data = s.data;
      data[gate.offset] = static_cast<uint8_t>(v);
      FakeHandle f(data, s.name);
      FIReader* r = FIReaderCreate(f.handle());
      uint8_t ext[3] = {};
      FIExtensionOf(reinterpret_cast<const uint8_t*>(s.name.c_str()), false, ext);
      FISigContext ctx{ext, false, nullptr};
      EXPECT_EQ(FISigRun(rec, size, r, ctx), 0) << "record " << i + 1 << " byte " << v;
      EXPECT_EQ(FIReaderTell(r), gate.offset + 1) << "record " << i + 1 << " byte " << v;
      FIReaderDestroy(r);
    }
  }
  EXPECT_GT(gated, 200u);  // most records open with a positioned byte test
}

// The other gates: a record that opens with a class ID or extension the
// identification lacks answers 0 without touching the reader; a check gate
// names the routine its record hands over to.
TEST(SigTableIndex, ContextAndCheckGatesMatchTheirRecords) {
  size_t seen[FIGATE_BYTE_FROM_END + 1] = {};  // one per gate kind
  for (size_t i = 0; i < FIBuiltinTable.count; ++i) {
    const FISigGate& gate = FIBuiltinTable.gates[i];
    ++seen[gate.kind];
    const uint8_t* rec = FIBuiltinTable.code + FIBuiltinTable.starts[i];
    const size_t size = FIBuiltinTable.starts[i + 1] - FIBuiltinTable.starts[i];
    if (gate.kind == FIGATE_CHECK) {
      EXPECT_EQ(rec[0], SIG_OP);
      EXPECT_EQ(rec[1], SIG_CHECK);
      EXPECT_EQ(FIBuiltinTable.details[i].check, FIFindCheck(U16(rec + 2))) << "record " << i + 1;
      continue;
    }
    if (gate.kind != FIGATE_CLASSID && (gate.kind != FIGATE_EXT || gate.count == 0)) continue;
    RecordSample s = SynthesizeRecord(rec, size);
    uint8_t ext[3] = {};
    FIExtensionOf(reinterpret_cast<const uint8_t*>(s.name.c_str()), false, ext);
    if (gate.kind == FIGATE_EXT) {
      EXPECT_EQ(std::memcmp(FIBuiltinTable.details[i].text, ext, gate.count), 0) << "record " << i + 1;
      ext[gate.count - 1] ^= 0x20;
    } else {
      EXPECT_EQ(std::memcmp(FIBuiltinTable.details[i].text, s.class_id, 16), 0) << "record " << i + 1;
    }
    uint8_t other_class[16] = {1};
    FakeHandle f(s.data, s.name);
    FIReader* r = FIReaderCreate(f.handle());
    FISigContext ctx{ext, gate.kind == FIGATE_CLASSID, other_class};
    EXPECT_EQ(FISigRun(rec, size, r, ctx), 0) << "record " << i + 1;
    EXPECT_EQ(FIReaderTell(r), 0u) << "record " << i + 1;
    FIReaderDestroy(r);
  }
  EXPECT_EQ(seen[FIGATE_CLASSID], 31u);
  EXPECT_GT(seen[FIGATE_EXT], 5u);
  EXPECT_GT(seen[FIGATE_CHECK], 30u);
}

// Every answering record, in order, for the sample as the handle delivers it.
std::vector<int> Answering(const RecordSample& s, uint32_t max_read) {
  SampleFile sample(s);
  sample.file.max_read = max_read;
  std::vector<int> records;
  FIIdOptions options;
  options.user = &records;
  options.candidate = [](void* user, const FIMatch& m) {
    // Checks that take the start of the file in one raw read of the handle
    // see what that one read delivers, by design; they are left out here.
    static const std::set<uint16_t> kRawReaders = {1505, 1569, 1570, 1571, 1572, 1807, 1814};
    if (kRawReaders.count(m.check) == 0) static_cast<std::vector<int>*>(user)->push_back(m.record);
  };
  FormatId id = 0;
  FIIdentify(sample.file.handle(), 0, &id, options);
  return records;
}

// The walk settles records by what the reader's window holds; how much of the
// file one read delivers moves the window, and must not change any answer.
TEST(SigTableWalk, AnswersDoNotDependOnHowReadsAreCut) {
  for (size_t i = 0; i < FIBuiltinTable.count; ++i) {
    const size_t at = FIBuiltinTable.starts[i];
    RecordSample s = SynthesizeRecord(FIBuiltinTable.code + at, FIBuiltinTable.starts[i + 1] - at);
    if (s.compound || s.data.empty()) continue;
    RecordSample padded = s;
    padded.data.resize(s.data.size() + 3000, 0);
    for (const RecordSample* sample : {&s, &padded}) {
      const std::vector<int> whole = Answering(*sample, 1u << 20);
      for (uint32_t max_read : {1u, 3u, 17u, 600u})
        EXPECT_EQ(Answering(*sample, max_read), whole) << "record " << i + 1 << ", reads of " << max_read;
    }
  }
}
