// Finds and loads each container module (ut/containers_module.h) on first
// need: a process pays for the libraries of the containers it meets alone.
#include "ut/containers_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "ut/handle.h"

#ifndef ZOVFI_VERSION
#error "ZOVFI_VERSION: the project version, set by the build"
#endif
#ifndef ZOVFI_MODULE_INSTALL_DIR
#error "ZOVFI_MODULE_INSTALL_DIR: where the module is installed, set by the build"
#endif
#ifndef ZOVFI_BIN_TO_LIB
#error "ZOVFI_BIN_TO_LIB: the library directory relative to the program directory, set by the build"
#endif

namespace {

std::atomic<void (*)(const char*)> warning{nullptr};

const UTContainersHost kHost{kUTContainersAbi, ZOVFI_VERSION, UTOpenSubObject, IOOpen};

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that holds this code: the program itself (whose link map has no
// name) or the shared library; empty when unknown.
std::string OwnFile() {
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(reinterpret_cast<void*>(&DirectoryOf), &info, reinterpret_cast<void**>(&map),
              RTLD_DL_LINKMAP) == 0)
    return {};
  char resolved[PATH_MAX];
  if (map == nullptr || map->l_name == nullptr || map->l_name[0] == '\0') {
    const ssize_t n = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
    if (n <= 0) return {};
    resolved[n] = '\0';
    return resolved;
  }
  if (realpath(map->l_name, resolved) == nullptr) return map->l_name;
  return resolved;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

size_t Index(UTModulePart part) { return static_cast<size_t>(part); }

// Whether a table holds every function of the part: a module put in another
// part's place is refused rather than called through a null slot.
bool Fills(const UTContainers& t, UTModulePart part) {
  switch (part) {
    case UTModulePart::kCompound:
      return t.compound_open && t.compound_open_memory && t.compound_close && t.compound_class_id &&
             t.compound_open_child;
    case UTModulePart::kZip:
      return t.refine_zip_package != nullptr;
    case UTModulePart::kXml:
      return t.refine_xml_vocabulary && t.xml_vocabulary_of;
    case UTModulePart::kDecompress:
      return t.bind_identify && t.refine_decompress;
  }
  return false;
}

const UTContainers* Load(UTModulePart part) {
  const UTModuleFile& module = kUTModuleFiles[Index(part)];
  std::string reasons;
  std::string looked;
  for (const std::string& dir : UTContainersDirs()) {
    looked += looked.empty() ? dir : ", " + dir;
    if (!Exists(dir + "/" + module.file)) continue;
    std::string error;
    if (const UTContainers* table = UTLoadContainers(dir, part, &error)) return table;
    reasons += "; " + error;
  }
  if (void (*warn)(const char*) = warning.load()) {
    const std::string message = std::string("cannot load ") + module.file + " (looked in " +
                                (looked.empty() ? "no directory" : looked) + ")" + reasons + ": " +
                                module.what + " are not looked into";
    warn(message.c_str());
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> UTContainersDirs() {
  std::vector<std::string> dirs;
  if (const char* chosen = secure_getenv(kUTContainersDirVariable); chosen != nullptr) {
    dirs.emplace_back(chosen);
    return dirs;
  }
  const std::string own = OwnFile();
  if (!own.empty()) {
    const std::string beside = DirectoryOf(own);
    dirs.push_back(beside + "/" + kUTContainersSubdir);
    dirs.push_back(beside + "/" + ZOVFI_BIN_TO_LIB + "/" + kUTContainersSubdir);
  }
  dirs.emplace_back(ZOVFI_MODULE_INSTALL_DIR);
  return dirs;
}

const UTContainers* UTLoadContainers(const std::string& dir, UTModulePart part, std::string* error) {
  const std::string path = dir + "/" + kUTModuleFiles[Index(part)].file;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = dlerror();
    *error = why != nullptr ? why : path + ": cannot be loaded";
    return nullptr;
  }
  auto entry = reinterpret_cast<UTContainersEntryFn>(dlsym(module, kUTContainersEntry));
  const UTContainers* table = entry != nullptr ? entry(&kHost) : nullptr;
  if (table == nullptr) {
    *error = path + ": no " + kUTContainersEntry;
  } else if (table->abi != kUTContainersAbi || table->version == nullptr ||
             std::strcmp(table->version, ZOVFI_VERSION) != 0) {
    *error = path + ": built from another version (" +
             (table->version != nullptr ? table->version : "none") + ", not " + ZOVFI_VERSION + ")";
    table = nullptr;
  } else if (!Fills(*table, part)) {
    *error = path + ": not the module of " + kUTModuleFiles[Index(part)].what;
    table = nullptr;
  }
  // A module that answered is kept for the process; one that did not goes.
  if (table == nullptr) dlclose(module);
  return table;
}

namespace {

struct Part {
  std::once_flag once;
  const UTContainers* table = nullptr;  // written before ready turns true
  std::atomic<bool> ready{false};
};
Part parts[kUTModuleParts];

// The parts deferred identifications wanted, one bit each.
std::atomic<unsigned> wanted{0};

// The calling thread's deferral: plain flags, so that a thread sets up no
// destructor for them.
thread_local bool defers = false;
thread_local bool deferred = false;

}  // namespace

const UTContainers* UTWaitForContainers(UTModulePart which) {
  Part& part = parts[Index(which)];
  std::call_once(part.once, [&] {
    part.table = Load(which);
    part.ready.store(true, std::memory_order_release);
  });
  return part.table;
}

void UTLoadWantedContainers() {
  const unsigned want = wanted.load(std::memory_order_acquire);
  for (size_t k = 0; k < kUTModuleParts; ++k)
    if (want & (1u << k)) UTWaitForContainers(static_cast<UTModulePart>(k));
}

bool UTContainersReady() {
  const unsigned want = wanted.load(std::memory_order_acquire);
  for (size_t k = 0; k < kUTModuleParts; ++k)
    if ((want & (1u << k)) && !parts[k].ready.load(std::memory_order_acquire)) return false;
  return true;
}

void UTDeferContainers(bool on) { defers = on; }

bool UTTakeContainersDeferral() {
  const bool was = deferred;
  deferred = false;
  return was;
}

extern "C" const UTContainers* UTContainersModule(UTModulePart which) {
  Part& part = parts[Index(which)];
  if (part.ready.load(std::memory_order_acquire)) return part.table;
  if (defers) {
    wanted.fetch_or(1u << Index(which), std::memory_order_acq_rel);
    deferred = true;
    return nullptr;
  }
  return UTWaitForContainers(which);
}

extern "C" void UTSetModuleWarning(void (*warn)(const char* message)) { warning.store(warn); }
