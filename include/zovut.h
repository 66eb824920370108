/* zovut: the host layer. I/O handles over files, memory blocks and compound
 * documents, the process-wide option set and the format-name strings.
 *
 * An IOHandle begins with its operations. Any host can supply its own handle
 * (a network stream, an archive member) by filling these slots and passing it
 * to FIIdHandle; the identification library calls nothing else on it. */
#ifndef ZOVUT_H
#define ZOVUT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define ZOVUT_API __declspec(dllexport)
#else
#define ZOVUT_API __attribute__((visibility("default")))
#endif

typedef struct IOHandle IOHandle;

/* Every operation answers 0 for success and non-zero for failure. */
typedef int32_t (*IOCloseFn)(IOHandle* handle);
/* Stores up to size bytes (at most 4096) from the position, sets *count to the
 * number delivered (0 at the end) and advances by it. */
typedef int32_t (*IOReadFn)(IOHandle* handle, void* buffer, uint32_t size, uint32_t* count);
/* origin: IOSEEK_SET from the start, IOSEEK_CUR from the current position,
 * IOSEEK_END from the end. */
typedef int32_t (*IOSeekFn)(IOHandle* handle, int32_t origin, int32_t offset);
typedef int32_t (*IOTellFn)(IOHandle* handle, uint32_t* position);
/* code: see IOINFO_*. */
typedef int32_t (*IOGetInfoFn)(IOHandle* handle, uint32_t code, void* buffer);
/* Opens a sub-object; the parent handle travels in the record spec points to.
 * one is always 1. */
typedef int32_t (*IOOpenSubFn)(IOHandle** result, uint32_t kind, void* spec, uint32_t one);

struct IOHandle {
  IOCloseFn close;      /* slot 0 */
  IOReadFn read;        /* slot 1 */
  void* reserved;       /* slot 2: unused */
  IOSeekFn seek;        /* slot 3 */
  IOTellFn tell;        /* slot 4 */
  IOGetInfoFn getinfo;  /* slot 5 */
  IOOpenSubFn open_sub; /* slot 6 */
};

/* seek origins */
#define IOSEEK_SET 0
#define IOSEEK_CUR 1
#define IOSEEK_END 2

/* getinfo codes */
#define IOINFO_NAME 3u       /* the name, NUL-terminated, into 256 bytes */
#define IOINFO_COMPOUND 4u   /* no buffer: 0 exactly when a compound document */
#define IOINFO_CLASSID 5u    /* the root storage's 16-byte class ID */
#define IOINFO_NAMEKIND 14u  /* 32-bit name kind */
#define IONAME_WIDE 4u       /* name kind: the name is in 16-bit characters */
/* IOView: the handle's bytes from view.offset on, in place. A handle that
   answers 0 guarantees that a read at that offset would deliver the same
   bytes, that they stay valid and unchanged until it is closed, and that
   length is 0 only where such a read would deliver nothing. It answers -1
   when it cannot show them; a reader then reads. */
#define IOINFO_VIEW 0x100u

typedef struct IOView {
  uint32_t offset;     /* in: where the bytes start */
  const uint8_t* data; /* out: the bytes */
  uint32_t length;     /* out: how many lie there, one after another */
} IOView;

/* IOOpen specification kinds */
#define IOSPEC_PATH 1u       /* spec: NUL-terminated 8-bit (UTF-8) path */
#define IOSPEC_WIDEPATH 2u   /* spec: NUL-terminated UTF-16 path (uint16_t units) */
#define IOSPEC_MEMORY 3u     /* spec: IOMemorySpec; the block is only read */

typedef struct IOMemorySpec {
  const void* data;
  uint32_t size;
  const char* name;          /* may be null */
} IOMemorySpec;

/* open-sub-object kinds */
#define IOSUB_RANGE 8u       /* spec: IORangeSpec */
#define IOSUB_STREAM 11u     /* spec: SubObjectSpec */
#define IOSUB_STORAGE 12u    /* spec: SubObjectSpec */
#define IOSUB_DECODE 19u     /* spec: IODecodeSpec */

#define IODECODE_IMPLODE 10u /* decoding method: PKWARE DCL implode data */

typedef struct SubObjectSpec {
  IOHandle* parent;          /* the storage holding the sub-object */
  char name[256];            /* NUL-terminated, at most 255 characters */
} SubObjectSpec;

typedef struct IORangeSpec {
  IOHandle* parent;
  uint32_t start;            /* first byte of the range in the parent */
  uint32_t end;              /* one past the last byte */
} IORangeSpec;

typedef struct IODecodeSpec {
  IOHandle* parent;
  uint32_t reserved0;
  uint32_t method;           /* IODECODE_* */
  uint32_t reserved[3];
} IODecodeSpec;

/* Opens a handle from a specification. flags: pass 1. Answers 0 and stores the
 * handle, or non-zero with *result set to null. */
ZOVUT_API int32_t IOOpen(IOHandle** result, uint32_t kind, const void* spec, uint32_t flags);

/* As IOOpen of an 8-bit path, for a path that a stat or lstat just found to
 * be a regular file (looked holds that answer): the path is opened without
 * being looked at again, never waiting for a writer or taking a terminal,
 * and the open descriptor is checked to be a regular file, so that a device
 * or FIFO put there since is refused. Null, with errno set (0 when the open
 * found no regular file), when the open fails; EINVAL when looked is not a
 * regular file's. */
struct stat;
ZOVUT_API IOHandle* UTOpenLookedPath(const char* path, const struct stat* looked);

/* The code that reads compound documents, ZIP packages, XML and compressed
 * data lives in modules, one for each (zovfi_compound.so, zovfi_zip.so,
 * zovfi_xml.so, zovfi_decompress.so), each loaded by the first file that
 * needs it: from zovfi-modules/ beside the library or program, then the
 * install location; the environment variable ZOVFI_MODULE_DIR names the one
 * directory to use instead. Where one cannot be loaded, what it reads is not
 * looked into. warn, when set, is called once for each module that cannot be
 * loaded, with a one-line reason; set it before the first identification. */
ZOVUT_API void UTSetModuleWarning(void (*warn)(const char* message));
/* Loads every module now, so that no file waits for one (a few ms each): a
 * host about to identify many files of every kind may call it from a thread
 * of its own. Answers 0 when all are loaded (or their code is linked in, as
 * in the static library), -1 when one cannot be loaded. */
ZOVUT_API int32_t UTPreloadModules(void);
/* For a host that identifies many files on one thread and can come back to
 * some of them. While deferral is on for the calling thread, a file that
 * needs a module before its load has ended does not wait for it: it is
 * answered without the module, and UTTakeModuleDeferral then answers 1, once.
 * That answer is not the file's: the host has the modules such files need
 * loaded (UTLoadDeferredModules, best from a thread of its own) and
 * identifies the file again, through a handle opened anew (one opened while
 * deferring holds no compound document), once UTModulesReady answers 1.
 * Where the modules' code is linked in, nothing is deferred. */
ZOVUT_API void UTSetModuleDeferral(int32_t on);
ZOVUT_API int32_t UTTakeModuleDeferral(void);
/* Loads every module that a deferred file needed, waiting for each. */
ZOVUT_API void UTLoadDeferredModules(void);
/* Answers 1 once every module a deferred file needed has ended its load,
 * loaded or not (and where their code is linked in); 0 before. */
ZOVUT_API int32_t UTModulesReady(void);

/* String resources: the name of format ID n is string 0x10000 + n. Answers 0
 * when the string exists and was stored (truncated to size, NUL-terminated). */
ZOVUT_API int32_t UTGetString(uint32_t number, char* buffer, uint32_t size, uint32_t reserved);

/* Option sets. */
typedef struct UTOptionSet UTOptionSet;
ZOVUT_API UTOptionSet* UTCreateOptionSet(void);
ZOVUT_API void UTDestroyOptionSet(UTOptionSet* set);
/* Stores a value of up to 16 bytes under a number. Answers 0 on success. */
ZOVUT_API int32_t UTSetOption(UTOptionSet* set, uint32_t number, const void* value, uint32_t size);
/* Answers 0 and stores the value when the option exists and *size holds at
 * least its size; *size receives the option's size. */
ZOVUT_API int32_t UTGetOption(UTOptionSet* set, uint32_t number, void* value, uint32_t* size);
/* The process-wide option set, or null. The application owns the set it
 * installs and must keep it alive while it is installed. */
ZOVUT_API UTOptionSet* UTGetGlobalOptionSet(void);
ZOVUT_API void UTSetGlobalOptionSet(UTOptionSet* set);

#ifdef __cplusplus
}
#endif

#endif
