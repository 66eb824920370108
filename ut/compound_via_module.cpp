// Compound documents through their module (ut/containers_module.h), for the
// tool and the shared libraries, which do not link libgsf: the first
// compound document loads the module. Without the module every document
// answers as an unreadable one does (not a compound document). Also the
// public calls over the modules' loads.
#include "ut/compound.h"
#include "ut/containers_module.h"

namespace {

const UTContainers* Compound() { return UTContainersModule(UTModulePart::kCompound); }

}  // namespace

UTCompoundStatus UTCompoundOpen(const UTCompoundBytes& bytes, UTCompound** doc) {
  *doc = nullptr;
  const UTContainers* module = Compound();
  return module != nullptr ? module->compound_open(bytes, doc) : UTCompoundStatus::kNotCompound;
}

UTCompound* UTCompoundOpenMemory(const void* data, size_t size) {
  const UTContainers* module = Compound();
  return module != nullptr ? module->compound_open_memory(data, size) : nullptr;
}

// A document exists only where the module made it, so the module is loaded.
void UTCompoundClose(UTCompound* doc) {
  if (doc != nullptr) Compound()->compound_close(doc);
}

void UTCompoundClassId(const UTCompound* doc, uint8_t class_id[16]) {
  if (doc != nullptr) {
    Compound()->compound_class_id(doc, class_id);
    return;
  }
  for (int i = 0; i < 16; ++i) class_id[i] = 0;
}

IOHandle* UTCompoundOpenChild(UTCompound* doc, const char* name, bool storage) {
  return doc != nullptr ? Compound()->compound_open_child(doc, name, storage) : nullptr;
}

extern "C" int32_t UTPreloadModules(void) {
  int32_t status = 0;
  for (size_t k = 0; k < kUTModuleParts; ++k)
    if (UTWaitForContainers(static_cast<UTModulePart>(k)) == nullptr) status = -1;
  return status;
}

extern "C" void UTLoadDeferredModules(void) { UTLoadWantedContainers(); }

extern "C" int32_t UTModulesReady(void) { return UTContainersReady() ? 1 : 0; }

extern "C" void UTSetModuleDeferral(int32_t on) { UTDeferContainers(on != 0); }

extern "C" int32_t UTTakeModuleDeferral(void) { return UTTakeContainersDeferral() ? 1 : 0; }
