// Opening a path its caller has just looked at, so that it is not looked at
// twice.
#pragma once

#include <sys/stat.h>

#include "zovut.h"

#ifdef __cplusplus
extern "C" {
#endif

// As IOOpen of an 8-bit path, for a path that a stat or lstat just found to
// be a regular file (looked holds that answer): the path is opened without
// being looked at again, never waiting for a writer or taking a terminal,
// and the open descriptor is checked to be a regular file, so that a device
// or FIFO put there since is refused. Null, with errno set, when the open
// fails or looked is not a regular file's.
ZOVUT_API IOHandle* UTOpenLookedPath(const char* path, const struct stat* looked);

#ifdef __cplusplus
}
#endif
