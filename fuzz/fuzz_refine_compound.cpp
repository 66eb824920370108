// The compound-document refiner: the input opened as a file by the host
// layer (so that a compound document gets its compound handle), then the
// refiner and the whole identification with the extension flag.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "refine/compound_kind.h"
#include "zovfi.h"
#include "zovut.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir != nullptr ? dir : "/tmp") + "/fuzz_refine_compound_XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return 0;
  const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  IOHandle* handle = nullptr;
  if (written && IOOpen(&handle, IOSPEC_PATH, path.c_str(), 1) == 0) {
    uint8_t class_id[16] = {};
    const bool has = handle->getinfo(handle, IOINFO_COMPOUND, nullptr) == 0 &&
                     handle->getinfo(handle, IOINFO_CLASSID, class_id) == 0;
    const FIRefineInput input{handle, FIID_UNKNOWN, FIFLAG_EXTENDED, has, class_id};
    FIRefineCompoundKind(input);
    zovfi_result result;
    zovfi_identify_handle(handle, FIFLAG_EXTTEXT | FIFLAG_EXTENDED, &result);
    handle->close(handle);
  }
  unlink(path.c_str());
  return 0;
}
