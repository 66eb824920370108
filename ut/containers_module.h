// The containers module: the code over libgsf, libzip, libxml2 and the
// decompression libraries (ut/compound.cpp and the ZIP, XML and decompression
// refiners) is built as a loadable module, zovfi_containers.so, so that a
// process that meets no compound document, ZIP, XML or compressed file never
// loads those libraries and their chains. The tool and the shared libraries
// reach it through one table of function pointers, loaded on first need; the
// static library links the same code directly.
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
inline constexpr uint32_t kUTContainersAbi = 1;

// File name of the module, the directory it is looked for in beside a program
// or library of ours, and the name of its one exported symbol.
inline constexpr const char kUTContainersFile[] = "zovfi_containers.so";
inline constexpr const char kUTContainersSubdir[] = "zovfi-modules";
inline constexpr const char kUTContainersEntry[] = "zovfi_containers_open";
// An environment variable naming the one directory to load the module from.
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
// changes, so that a module of another build is told and refused.
struct UTContainers {
  uint32_t abi;
  const char* version;  // the project version the module was built from
  // Compound documents (ut/compound.h).
  UTCompoundStatus (*compound_open)(const UTCompoundBytes& bytes, UTCompound** doc);
  UTCompound* (*compound_open_memory)(const void* data, size_t size);
  void (*compound_close)(UTCompound* doc);
  void (*compound_class_id)(const UTCompound* doc, uint8_t class_id[16]);
  IOHandle* (*compound_open_child)(UTCompound* doc, const char* name, bool storage);
  // The refiners. The decompression refiner identifies what it inflated
  // through the engine, which the identification library hands over first.
  void (*bind_identify)(UTIdentifyFn identify);
  FIRefined (*refine_zip_package)(const FIRefineInput& input);
  FIRefined (*refine_xml_vocabulary)(const FIRefineInput& input);
  FIRefined (*refine_decompress)(const FIRefineInput& input);
  FormatId (*xml_vocabulary_of)(const uint8_t* bytes, size_t size);
};

using UTContainersEntryFn = const UTContainers* (*)(const UTContainersHost* host);

// The module's table, loaded on the first call (once per process, safe from
// any thread); null when it could not be loaded, after which the code that
// needs it answers as for data it cannot read (and the warning set with
// UTSetModuleWarning, zovut.h, is called once). On a thread that defers
// (UTDeferContainers), a call before the load has ended answers null at once
// and marks the thread's identification as deferred.
extern "C" ZOVUT_API const UTContainers* UTContainersModule(void);

// Loads the module, or waits for the thread that loads it, whatever the
// calling thread's deferral.
const UTContainers* UTWaitForContainers();
// Whether the load has ended, with the module or without it.
bool UTContainersReady();
// The calling thread's deferral (UTSetModuleDeferral, zovut.h), and whether
// a call deferred since the last take.
void UTDeferContainers(bool on);
bool UTTakeContainersDeferral();

// The directories the module is looked for in, in order: the environment
// variable's alone when it is set; else beside the object that holds this
// code (the program, or libzovut), the install location relative to a
// program's directory, and the install location itself.
std::vector<std::string> UTContainersDirs();

// Loads the module from dir, without the process-wide state above: the
// table, or null with a reason in error.
const UTContainers* UTLoadContainers(const std::string& dir, std::string* error);
