/* Loads an installed libzovfi by its path alone, as ctypes or a plug-in host
 * does, with no search path of the program's: the library must find libzovut
 * by itself. Usage: zovfi_load PATH-TO-libzovfi.so */
#include <dlfcn.h>
#include <stdio.h>

#include <zovfi.h>

typedef int (*IdentifyBuffer)(const void*, size_t, const char*, unsigned, zovfi_result*);

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (lib == NULL) {
    fprintf(stderr, "load: %s\n", dlerror());
    return 1;
  }
  IdentifyBuffer identify = (IdentifyBuffer)dlsym(lib, "zovfi_identify_buffer");
  zovfi_result r;
  static const char gif[] = "GIF89a......";
  if (identify == NULL || identify(gif, sizeof gif - 1, NULL, 0, &r) != 0 || r.name == NULL) {
    fprintf(stderr, "load: zovfi_identify_buffer is missing or failed\n");
    return 1;
  }
  printf("load: %s\n", r.name);
  return 0;
}
