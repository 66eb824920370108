// The container modules (ut/containers_module.h) loaded from the build tree
// beside the directly linked code: their tables' slots answer what the
// direct functions answer, their handles count as the host's, and the loader
// refuses what is not a module of this build.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compound_doc.h"
#include "formats/container_ids.h"
#include "formats/extended_ids.h"
#include "formats/ids.h"
#include "refine/decompress.h"
#include "refine/xml_vocabulary.h"
#include "refine/zip_package.h"
#include "ut/compound.h"
#include "ut/containers_module.h"
#include "ut/handle.h"
#include "zovut.h"

namespace {

std::vector<uint8_t> FixtureBytes(const char* name) {
  std::ifstream in(std::string(ZOVFI_SOURCE_DIR) + "/tests/fixtures/containers/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const UTContainers* BuiltModule(UTModulePart part) {
  static const UTContainers* tables[kUTModuleParts] = {};
  const UTContainers*& table = tables[static_cast<size_t>(part)];
  if (table == nullptr) {
    std::string error;
    table = UTLoadContainers(ZOVFI_MODULE_BUILD_DIR, part, &error);
    EXPECT_NE(table, nullptr) << error;
    if (table != nullptr && table->bind_identify != nullptr) table->bind_identify(zovfi_identify_handle);
  }
  return table;
}

struct Memory {
  IOHandle* handle = nullptr;
  explicit Memory(const std::vector<uint8_t>& bytes, const char* name = nullptr) {
    IOMemorySpec spec{bytes.data(), static_cast<uint32_t>(bytes.size()), name};
    IOOpen(&handle, IOSPEC_MEMORY, &spec, 1);
  }
  ~Memory() {
    if (handle != nullptr) handle->close(handle);
  }
};

std::vector<uint8_t> ReadAll(IOHandle* h) {
  std::vector<uint8_t> out;
  uint8_t buf[512];
  uint32_t n = 0;
  while (h->read(h, buf, sizeof buf, &n) == 0 && n > 0) out.insert(out.end(), buf, buf + n);
  return out;
}

// A scratch directory, removed with what it holds.
struct ScratchDir {
  std::string path;
  ScratchDir() {
    char pattern[] = "/tmp/zovfi-module-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~ScratchDir() { std::filesystem::remove_all(path); }
};

TEST(ContainersModule, RefinersInTheModulesAnswerAsTheLinkedOnes) {
  const struct {
    UTModulePart part;
    const char* file;
    FormatId first;
    FIRefined (*linked)(const FIRefineInput&);
    FIRefined (*UTContainers::*slot)(const FIRefineInput&);
    FormatId expected;
  } cases[] = {
      {UTModulePart::kZip, "doc.docx", fiid::kZip, FIRefineZipPackage, &UTContainers::refine_zip_package,
       fiid::kDocx},
      {UTModulePart::kZip, "app-sfx.exe", fiid::kZipSfx, FIRefineZipPackage, &UTContainers::refine_zip_package,
       fiid::kJar},
      {UTModulePart::kXml, "feed.atom", fiid::kXml, FIRefineXmlVocabulary, &UTContainers::refine_xml_vocabulary,
       fiid::kAtom},
      {UTModulePart::kDecompress, "files.tar.gz", fiid::kGzip, FIRefineDecompress,
       &UTContainers::refine_decompress, fiid::kGzip},
      {UTModulePart::kDecompress, "drawing.svgz", fiid::kGzip, FIRefineDecompress,
       &UTContainers::refine_decompress, fiid::kSvgz},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const UTContainers* module = BuiltModule(c.part);
    ASSERT_NE(module, nullptr);
    const std::vector<uint8_t> bytes = FixtureBytes(c.file);
    ASSERT_FALSE(bytes.empty());
    Memory m(bytes, c.file);
    ASSERT_NE(m.handle, nullptr);
    const FIRefineInput input{m.handle, c.first, FIFLAG_EXTENDED | FIFLAG_UNCOMPRESS, false, nullptr};
    const FIRefined direct = c.linked(input);
    const FIRefined loaded = (module->*c.slot)(input);
    EXPECT_EQ(loaded.id, c.expected);
    EXPECT_EQ(loaded.id, direct.id);
    EXPECT_EQ(loaded.inner, direct.inner);
    EXPECT_STREQ(loaded.basis, direct.basis);
  }
  // The decompression refiner identified what it inflated through the engine
  // handed to it: a tar inside.
  const std::vector<uint8_t> tgz = FixtureBytes("files.tar.gz");
  Memory m(tgz);
  const FIRefineInput input{m.handle, fiid::kGzip, FIFLAG_EXTENDED | FIFLAG_UNCOMPRESS, false, nullptr};
  ASSERT_NE(BuiltModule(UTModulePart::kDecompress), nullptr);
  EXPECT_EQ(BuiltModule(UTModulePart::kDecompress)->refine_decompress(input).inner, fiid::kTar);

  const UTContainers* xml = BuiltModule(UTModulePart::kXml);
  ASSERT_NE(xml, nullptr);
  const std::string svg = "<?xml version='1.0'?><svg xmlns='http://www.w3.org/2000/svg'/>";
  const auto* svg_bytes = reinterpret_cast<const uint8_t*>(svg.data());
  EXPECT_EQ(xml->xml_vocabulary_of(svg_bytes, svg.size()), fiid::kSvg);
  EXPECT_EQ(xml->xml_vocabulary_of(svg_bytes, svg.size()), FIXmlVocabularyOf({svg_bytes, svg.size()}));
}

TEST(ContainersModule, CompoundDocumentsOpenedByTheModuleAreTheHostsHandles) {
  const UTContainers* module = BuiltModule(UTModulePart::kCompound);
  ASSERT_NE(module, nullptr);
  const std::vector<uint8_t> class_id = ClassId("00020906-0000-0000-C000-000000000046");
  const std::vector<uint8_t> doc = BuildCompound(
      class_id, {DocItem{"WordDocument", Bytes("word bytes"), false, {}},
                 DocItem{"Inner", {}, true, {DocItem{"Leaf", Bytes("leaf bytes"), false, {}}}}});
  UTCompound* loaded = module->compound_open_memory(doc.data(), doc.size());
  ASSERT_NE(loaded, nullptr);
  uint8_t id[16];
  module->compound_class_id(loaded, id);
  EXPECT_EQ(std::vector<uint8_t>(id, id + 16), class_id);

  IOHandle* stream = module->compound_open_child(loaded, "WordDocument", false);
  ASSERT_NE(stream, nullptr);
  EXPECT_NE(UTOwnHandle(stream), nullptr);  // the host's sub-object operation
  EXPECT_EQ(ReadAll(stream), Bytes("word bytes"));
  // A range view over it is made by the host layer, as over any of its handles.
  IORangeSpec range{stream, 5, 9};
  IOHandle* view = nullptr;
  ASSERT_EQ(stream->open_sub(&view, IOSUB_RANGE, &range, 1), 0);
  EXPECT_EQ(ReadAll(view), Bytes("byte"));
  view->close(view);
  stream->close(stream);

  // A storage's children open through the host's operation into the module.
  IOHandle* storage = module->compound_open_child(loaded, "Inner", true);
  ASSERT_NE(storage, nullptr);
  SubObjectSpec spec{};
  spec.parent = storage;
  std::snprintf(spec.name, sizeof spec.name, "Leaf");
  IOHandle* leaf = nullptr;
  ASSERT_EQ(UTOpenSubObject(&leaf, IOSUB_STREAM, &spec, 1), 0);
  EXPECT_EQ(ReadAll(leaf), Bytes("leaf bytes"));
  leaf->close(leaf);
  storage->close(storage);
  EXPECT_EQ(module->compound_open_child(loaded, "Missing", false), nullptr);
  module->compound_close(loaded);

  // What is not a compound document is refused as by the linked code.
  const std::vector<uint8_t> zip = FixtureBytes("doc.docx");
  EXPECT_EQ(module->compound_open_memory(zip.data(), zip.size()), nullptr);
}

TEST(ContainersModule, TheLoaderRefusesWhatIsNotAModuleOfThisBuild) {
  constexpr UTModulePart kPart = UTModulePart::kXml;
  const char* const file = kUTModuleFiles[static_cast<size_t>(kPart)].file;
  ScratchDir dir;
  std::string error;
  EXPECT_EQ(UTLoadContainers(dir.path, kPart, &error), nullptr);
  EXPECT_NE(error.find(dir.path), std::string::npos) << error;

  const std::string target = dir.path + "/" + file;
  std::ofstream(target) << "not a library\n";
  error.clear();
  EXPECT_EQ(UTLoadContainers(dir.path, kPart, &error), nullptr);
  EXPECT_FALSE(error.empty());

  // A library without the entry.
  std::filesystem::copy_file(ZOVFI_OTHER_LIBRARY, target, std::filesystem::copy_options::overwrite_existing);
  error.clear();
  EXPECT_EQ(UTLoadContainers(dir.path, kPart, &error), nullptr);
  EXPECT_NE(error.find(kUTContainersEntry), std::string::npos) << error;

  // Another part's module in its place.
  std::filesystem::copy_file(std::string(ZOVFI_MODULE_BUILD_DIR) + "/" +
                                 kUTModuleFiles[static_cast<size_t>(UTModulePart::kZip)].file,
                             target, std::filesystem::copy_options::overwrite_existing);
  error.clear();
  EXPECT_EQ(UTLoadContainers(dir.path, kPart, &error), nullptr);
  EXPECT_NE(error.find("not the module of XML documents"), std::string::npos) << error;

  // The module's entry refuses a host of another version or layout.
  void* lib = dlopen((std::string(ZOVFI_MODULE_BUILD_DIR) + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto entry = reinterpret_cast<UTContainersEntryFn>(dlsym(lib, kUTContainersEntry));
  ASSERT_NE(entry, nullptr);
  const UTContainersHost other_version{kUTContainersAbi, "0.0.0-other", UTOpenSubObject, IOOpen};
  EXPECT_EQ(entry(&other_version), nullptr);
  const UTContainersHost other_layout{kUTContainersAbi + 1, ZOVFI_TEST_VERSION, UTOpenSubObject, IOOpen};
  EXPECT_EQ(entry(&other_layout), nullptr);
  EXPECT_EQ(entry(nullptr), nullptr);
  dlclose(lib);
}

TEST(ContainersModule, ItIsLookedForBesideTheProgramThenWhereItIsInstalled) {
  const char* set = getenv(kUTContainersDirVariable);
  const std::string saved = set != nullptr ? set : "";
  unsetenv(kUTContainersDirVariable);
  const std::vector<std::string> dirs = UTContainersDirs();
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  exe[n] = '\0';
  const std::string program_dir = std::filesystem::path(exe).parent_path().string();
  ASSERT_GE(dirs.size(), 3u);
  EXPECT_EQ(dirs.front(), program_dir + "/" + kUTContainersSubdir);
  EXPECT_EQ(dirs.back(), ZOVFI_TEST_INSTALL_DIR);

  // The variable, when set, is the one place looked in.
  setenv(kUTContainersDirVariable, "/somewhere/else", 1);
  EXPECT_EQ(UTContainersDirs(), std::vector<std::string>{"/somewhere/else"});
  if (set != nullptr)
    setenv(kUTContainersDirVariable, saved.c_str(), 1);
  else
    unsetenv(kUTContainersDirVariable);
}

}  // namespace
