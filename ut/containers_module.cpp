// Finds and loads the containers module (ut/containers_module.h) on first
// need: a process that never meets a container never pays for its libraries.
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

const UTContainers* Load() {
  std::string reasons;
  std::string looked;
  for (const std::string& dir : UTContainersDirs()) {
    looked += looked.empty() ? dir : ", " + dir;
    if (!Exists(dir + "/" + kUTContainersFile)) continue;
    std::string error;
    if (const UTContainers* table = UTLoadContainers(dir, &error)) return table;
    reasons += "; " + error;
  }
  if (void (*warn)(const char*) = warning.load()) {
    const std::string message = std::string("cannot load ") + kUTContainersFile + " (looked in " +
                                (looked.empty() ? "no directory" : looked) + ")" + reasons +
                                ": compound documents, ZIP, XML and compressed data are not looked into";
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

const UTContainers* UTLoadContainers(const std::string& dir, std::string* error) {
  const std::string path = dir + "/" + kUTContainersFile;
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
  }
  // A module that answered is kept for the process; one that did not goes.
  if (table == nullptr) dlclose(module);
  return table;
}

namespace {

std::once_flag load_once;
const UTContainers* loaded_table = nullptr;  // written before ready turns true
std::atomic<bool> ready{false};

// The calling thread's deferral: plain flags, so that a thread sets up no
// destructor for them.
thread_local bool defers = false;
thread_local bool deferred = false;

}  // namespace

const UTContainers* UTWaitForContainers() {
  std::call_once(load_once, [] {
    loaded_table = Load();
    ready.store(true, std::memory_order_release);
  });
  return loaded_table;
}

bool UTContainersReady() { return ready.load(std::memory_order_acquire); }

void UTDeferContainers(bool on) { defers = on; }

bool UTTakeContainersDeferral() {
  const bool was = deferred;
  deferred = false;
  return was;
}

extern "C" const UTContainers* UTContainersModule(void) {
  if (ready.load(std::memory_order_acquire)) return loaded_table;
  if (defers) {
    deferred = true;
    return nullptr;
  }
  return UTWaitForContainers();
}

extern "C" void UTSetModuleWarning(void (*warn)(const char* message)) { warning.store(warn); }
