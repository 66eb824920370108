// Writes the fuzzers' seed corpora: one synthesized sample per record (for
// the identification and, where the record hands over to a check, for that
// check), compound documents written by libgsf, and imploded data for the
// decoding view; and, for the identification, the checks and the compound
// layer, the real files named after DIR (scripts/fuzz.sh picks small ones).
//   fuzz_seeds DIR [FILE...]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "sig/table.h"
#include "tests/compound_doc.h"
#include "tests/implode_encoder.h"
#include "tests/record_sample.h"

namespace {

using Data = std::vector<uint8_t>;

void Write(const std::string& path, const Data& prefix, const Data& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(prefix.data()), static_cast<std::streamsize>(prefix.size()));
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint8_t ExtensionIndex(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return 0;
  std::string ext = name.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (size_t i = 0; i < FuzzExtensionCount; ++i) {
    std::string known = FuzzExtensions[i];
    for (char& c : known) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (known == ext) return static_cast<uint8_t>(i);
  }
  return 0;
}

uint8_t ClassIdIndex(const uint8_t class_id[16]) {
  const std::vector<const uint8_t*> known = FuzzTableClassIds();
  for (size_t i = 0; i < known.size(); ++i)
    if (std::memcmp(known[i], class_id, 16) == 0) return static_cast<uint8_t>(i);
  return static_cast<uint8_t>(known.size());  // all zeros
}

uint8_t CheckIndex(uint16_t id) {
  size_t index = 0;
  while (index < FICheckRegistrySize && FICheckRegistry[index].id != id) ++index;
  return static_cast<uint8_t>(index);
}

Data Text(const std::string& s) { return Data(s.begin(), s.end()); }

DocItem Stream(const std::string& name, Data bytes) {
  DocItem item;
  item.name = name;
  item.bytes = std::move(bytes);
  return item;
}

DocItem Storage(const std::string& name, std::vector<DocItem> children) {
  DocItem item;
  item.name = name;
  item.storage = true;
  item.children = std::move(children);
  return item;
}

// Compound documents with the streams and storages the probes open.
std::vector<Data> CompoundDocuments() {
  const Data zero(16, 0);
  const std::vector<const uint8_t*> known = FuzzTableClassIds();
  std::vector<Data> docs;
  docs.push_back(BuildCompound(zero, {Stream("WordDocument", {0xEC, 0xA5, 0xC1, 0x00, 1, 2, 3, 4}),
                                      Stream(kSummaryName, SummaryStream("Microsoft Word 8.0"))}));
  docs.push_back(BuildCompound(zero, {Stream("Workbook", Data(64, 0x07))}));
  docs.push_back(BuildCompound(zero, {Stream("PowerPoint Document", {3, 0, 0, 0})}));
  docs.push_back(
      BuildCompound(zero, {Storage("PP97_DUALSTORAGE", {Stream("PP40", Data(32, 1))})}));
  docs.push_back(BuildCompound(zero, {Stream("PerfectOffice_MAIN", {0, 0, 2, 0, 0x07, 0x10})}));
  docs.push_back(BuildCompound(
      zero, {Stream("NativeContent_MAIN", {0x01, 0x00, 0x0E, 0x00, 'Q', 'P', 'W', '9', 0, 0})}));
  docs.push_back(
      BuildCompound(zero, {Stream("NOVELL_MAIN", Data(600, 0x41)), Stream("Book", Data(5000, 9))}));
  for (const uint8_t* id : known) {
    docs.push_back(BuildCompound(Data(id, id + 16), {Stream(kSummaryName, SummaryStream("Writer")),
                                                     Stream("NativeContent_MAIN", Data(16, 0))}));
  }
  return docs;
}

// Data for the decoding view: both literal modes and all dictionary sizes.
std::vector<Data> ImplodedData() {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "the quick brown fox " + std::to_string(i * i) + "\n";
  std::vector<Data> out;
  for (bool coded : {false, true})
    for (int dict : {4, 5, 6}) out.push_back(Implode(Text(text), coded, dict));
  out.push_back(Implode(Data(3000, 'a'), true, 6));
  out.push_back(Implode({}, false, 4));
  return out;
}

// A compressed word-processor header: the version lies in the decoded data.
Data CompressedWordPro() {
  Data b = Text("WordPro");
  b.push_back(0x0D);
  b.push_back(0xFB);
  b.resize(16, 0);
  Data decoded(100, 'x');
  decoded[32] = 0x0C;
  decoded[33] = 0x00;
  const Data body = Implode(decoded, false, 6);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// Bytes an operation takes in a record, operands included.
size_t OperationLength(const uint8_t* op) {
  switch (op[1]) {
    case SIG_SEEK: case SIG_SEEKEND: return 6;
    case SIG_NOTBYTE: case SIG_SKIP: return 3;
    case SIG_BYTERANGE: return 5;
    case SIG_WORDOUTSIDE: return 7;
    case SIG_RESULT: case SIG_CHECK: case SIG_EITHER: return 4;
    case SIG_EXT: return 3 + op[2];
    case SIG_CLSID: return 18;
    default: return 2;
  }
}

// Strings the checks compare, beside the records' own.
const char* const kCheckStrings[] = {
    "SECTION", "999", "BEGIN:VCARD", "%PDF-", "<?xml", "<!doctype wml", "<html ", "<!--",
    "htmlplus", "xmlns:w=\"urn:schemas-microsoft-com:office:word\"", "moov", "mdat", "wide",
    "free", "pnot", "PK\x03\x04", "LAYOUT 000\r\n", "#define", "static", "/* XPM */", "-lh5-",
    "ustar", "From:", "To:", "[ver]\r\n", "\n[sty]\r\n", "\x1B[001$K", "P5\n", "Jp 5.00>",
    "WordPro", "PowerPoint Document", "WordDocument", "Workbook", "NativeContent_MAIN", "QPW9",
    "\x05SummaryInformation", "PerfectOffice_MAIN", "PP97_DUALSTORAGE",
};

// The literal runs of the table's records and the strings above, as a
// libFuzzer dictionary.
void WriteDictionary(const std::string& path) {
  std::ofstream out(path);
  std::vector<std::string> seen;
  auto add = [&](const std::string& run) {
    if (run.size() < 3 || std::find(seen.begin(), seen.end(), run) != seen.end()) return;
    seen.push_back(run);
    out << '"';
    for (unsigned char c : run) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out << hex;
    }
    out << "\"\n";
  };
  for (size_t i = 0; i < FIBuiltinTable.count; ++i) {
    const uint8_t* r = FIBuiltinTable.code + FIBuiltinTable.starts[i];
    const size_t n = FIBuiltinTable.starts[i + 1] - FIBuiltinTable.starts[i];
    std::string run;
    for (size_t p = 0; p < n;) {
      if (r[p] != SIG_OP) {
        run += static_cast<char>(r[p++]);
      } else if (p + 1 < n && r[p + 1] == SIG_LITFF) {
        run += '\xFF';
        p += 2;
      } else {
        add(run);
        run.clear();
        p += p + 1 < n ? OperationLength(r + p) : 1;
      }
    }
    add(run);
  }
  for (const char* text : kCheckStrings) add(text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fuzz_seeds DIR [FILE...]\n");
    return 2;
  }
  const std::string dir = argv[1];
  for (const char* sub : {"identify", "checks", "compound", "explode"})
    std::filesystem::create_directories(dir + "/" + sub);
  WriteDictionary(dir + "/table.dict");

  int number = 1;
  for (size_t at = 0, next; at < FIBuiltinTable.size; at = next, ++number) {
    next = FISigNextRecordIn(FIBuiltinTable, at);
    const RecordSample s = SynthesizeRecord(FIBuiltinTable.code + at, next - at);
    uint8_t control = FUZZ_EXTTEXT;
    if (s.compound) control |= FUZZ_COMPOUND;
    Write(dir + "/identify/record" + std::to_string(number),
          {control, ExtensionIndex(s.name), s.compound ? ClassIdIndex(s.class_id) : uint8_t{0}},
          s.data);
    if (s.check != 0)
      Write(dir + "/checks/record" + std::to_string(number),
            {CheckIndex(s.check), FuzzCheckStart(s.check)}, s.data);
  }

  const std::vector<Data> docs = CompoundDocuments();
  const uint16_t probes[] = {1999, 1146, 1446, 1445};
  for (size_t i = 0; i < docs.size(); ++i) {
    const std::string n = std::to_string(i);
    Write(dir + "/compound/doc" + n, {}, docs[i]);
    Write(dir + "/identify/doc" + n, {0, 0, 0}, docs[i]);
    Write(dir + "/checks/doc" + n, {CheckIndex(probes[i % 4]), FUZZ_CHECK_MEMORY}, docs[i]);
  }

  const std::vector<Data> imploded = ImplodedData();
  for (size_t i = 0; i < imploded.size(); ++i)
    Write(dir + "/explode/data" + std::to_string(i), {}, imploded[i]);
  const Data wordpro = CompressedWordPro();
  Write(dir + "/identify/wordpro", {0, 0, 0}, wordpro);
  Write(dir + "/checks/wordpro", {CheckIndex(1108), 0}, wordpro);
  Write(dir + "/compound/wordpro", {}, wordpro);

  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) continue;
    const std::string n = "file" + std::to_string(i - 2);
    Write(dir + "/identify/" + n, {FUZZ_EXTTEXT, ExtensionIndex(argv[i]), 0}, bytes);
    Write(dir + "/checks/" + n,
          {static_cast<uint8_t>(i % FICheckRegistrySize), FUZZ_CHECK_MEMORY}, bytes);
    Write(dir + "/compound/" + n, {}, bytes);
  }
  return 0;
}
