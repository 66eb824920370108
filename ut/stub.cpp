// Temporary host layer until the real one lands.
#include "zovut.h"
extern "C" {
int32_t IOOpen(IOHandle** result, uint32_t, const void*, uint32_t) { *result = nullptr; return -1; }
int32_t UTGetString(uint32_t, char*, uint32_t, uint32_t) { return -1; }
UTOptionSet* UTCreateOptionSet(void) { return nullptr; }
void UTDestroyOptionSet(UTOptionSet*) {}
int32_t UTSetOption(UTOptionSet*, uint32_t, const void*, uint32_t) { return -1; }
int32_t UTGetOption(UTOptionSet*, uint32_t, void*, uint32_t*) { return -1; }
UTOptionSet* UTGetGlobalOptionSet(void) { return nullptr; }
void UTSetGlobalOptionSet(UTOptionSet*) {}
}
