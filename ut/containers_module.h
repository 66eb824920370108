// The container modules: the code over libgsf, libzip, libxml2 and the
// decompression libraries (ut/compound.cpp and the ZIP, XML and decompression
// refiners) is built as loadable modules, one for each library family, so
// that a process loads the libraries of the containers it meets and no
// others: a walk that meets XML files never loads libgsf, GLib, libzip or
// libcrypto. The tool and the shared libraries reach each module through a
// table of function pointers, loaded on first need; the static library links
// the same code directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ut/compound.h"
#include "zovfi.h"
#include "zovut.h"

struct FIRefineInput;  // refine/refine.h
struct FIRefined;

// Changed with any change of the two structs below or of the types they pass.
inline constexpr uint32_t kUTContainersAbi = 2;

// The modules, each over one family of libraries.
enum class UTModulePart : uint8_t {
  kCompound,    // libgsf: compound documents
  kZip,         // libzip: ZIP packages
  kXml,         // libxml2: XML vocabularies
  kDecompress,  // zlib, libbz2, liblzma, libzstd, liblz4, libarchive: compressed data
};
inline constexpr size_t kUTModuleParts = 4;

// Each module's file name, and what is not looked into without it.
struct UTModuleFile {
  const char* file;
  const char* what;
};
inline constexpr UTModuleFile kUTModuleFiles[kUTModuleParts] = {
    {"zovfi_compound.so", "compound documents"},
    {"zovfi_zip.so", "ZIP packages"},
    {"zovfi_xml.so", "XML documents"},
    {"zovfi_decompress.so", "compressed data"},
};

// The directory the modules are looked for in beside a program or library of
// ours, and the name of each module's one exported symbol.
inline constexpr const char kUTContainersSubdir[] = "zovfi-modules";
inline constexpr const char kUTContainersEntry[] = "zovfi_containers_open";
// An environment variable naming the one directory to load the modules from.
inline constexpr const char kUTContainersDirVariable[] = "ZOVFI_MODULE_DIR";

using UTIdentifyFn = int (*)(IOHandle* handle, unsigned flags, zovfi_result* out);

// What the module calls back in the host layer that loaded it. The
// sub-object operation is the host's own, so that the handles the module
// makes count as the host's (UTOwnHandle).
struct UTContainersHost {
  uint32_t abi;
  const char* version;
  IOOpenSubFn open_sub;
  int32_t (*io_open)(IOHandle** result, uint32_t kind, const void* spec, uint32_t flags);
};

// abi and version stay the first two fields of both structs whatever else
// changes, so that a module of another build is told and refused. A module
// fills the fields of its part; the others are null.
struct UTContainers {
  uint32_t abi;
  const char* version;  // the project version the module was built from
  // Compound documents (ut/compound.h).
  UTCompoundStatus (*compound_open)(const UTCompoundBytes& bytes, UTCompound** doc) = nullptr;
  UTCompound* (*compound_open_memory)(const void* data, size_t size) = nullptr;
  void (*compound_close)(UTCompound* doc) = nullptr;
  void (*compound_class_id)(const UTCompound* doc, uint8_t class_id[16]) = nullptr;
  IOHandle* (*compound_open_child)(UTCompound* doc, const char* name, bool storage) = nullptr;
  // The refiners. The decompression refiner identifies what it inflated
  // through the engine, which the identification library hands over first.
  void (*bind_identify)(UTIdentifyFn identify) = nullptr;
  FIRefined (*refine_zip_package)(const FIRefineInput& input) = nullptr;
  FIRefined (*refine_xml_vocabulary)(const FIRefineInput& input) = nullptr;
  FIRefined (*refine_decompress)(const FIRefineInput& input) = nullptr;
  FormatId (*xml_vocabulary_of)(const uint8_t* bytes, size_t size) = nullptr;
};

using UTContainersEntryFn = const UTContainers* (*)(const UTContainersHost* host);

// A module's table, loaded on the first call for its part (once per
// process, safe from any thread); null when it could not be loaded, after
// which the code that needs it answers as for data it cannot read (and the
// warning set with UTSetModuleWarning, zovut.h, is called once for the
// part). On a thread that defers (UTDeferContainers), a call before the
// part's load has ended answers null at once, marks the part as wanted and
// the thread's identification as deferred.
extern "C" ZOVUT_API const UTContainers* UTContainersModule(UTModulePart part);

// Loads a part, or waits for the thread that loads it, whatever the calling
// thread's deferral.
const UTContainers* UTWaitForContainers(UTModulePart part);
// Loads every part deferred identifications wanted, waiting for them.
void UTLoadWantedContainers();
// Whether every part deferred identifications wanted has ended its load,
// with the module or without it.
bool UTContainersReady();
// The calling thread's deferral (UTSetModuleDeferral, zovut.h), and whether
// a call deferred since the last take.
void UTDeferContainers(bool on);
bool UTTakeContainersDeferral();

// The directories the modules are looked for in, in order: the environment
// variable's alone when it is set; else beside the object that holds this
// code (the program, or libzovut), the install location relative to a
// program's directory, and the install location itself.
std::vector<std::string> UTContainersDirs();

// Loads a part's module from dir, without the process-wide state above: the
// table, or null with a reason in error.
const UTContainers* UTLoadContainers(const std::string& dir, UTModulePart part, std::string* error);
