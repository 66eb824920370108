/* zovfi: tells a file's format from its contents. */
#ifndef ZOVFI_H
#define ZOVFI_H

#include <stdint.h>

#include "zovut.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define ZOVFI_API __declspec(dllexport)
#else
#define ZOVFI_API __attribute__((visibility("default")))
#endif

typedef uint16_t FormatId;

#define FIID_UNKNOWN 1999u  /* nothing matched */
#define FIID_TEXT 4022u     /* plain text */

#define FIFLAG_EXTTEXT 0x1u /* run the text test when no signature matches */
#define FIOPT_IDFLAGS 338486u /* global option, 4 bytes; bit 0 as FIFLAG_EXTTEXT */

typedef struct FIReader FIReader;

/* Identifies an open handle. The caller keeps the handle; it is left at
 * offset 0. Always answers 0; the identification is stored in *id. */
ZOVFI_API int16_t FIIdHandle(IOHandle* handle, uint32_t flags, FormatId* id);

/* Opens kind/spec with IOOpen, identifies and closes it. Answers -1 (with *id
 * 0) when the open is refused, else 0. */
ZOVFI_API int16_t FIIdFile(uint32_t kind, const void* spec, uint32_t flags, FormatId* id);
/* As FIIdFile, then stores the name of the identified ID when name is set. */
ZOVFI_API int16_t FIIdFileEx(uint32_t kind, const void* spec, uint32_t flags, FormatId* id,
                             char* name, uint16_t size);

/* Enumerates the IDs 1000..9999 that have a name. Answers 1 with an ID, 0 at
 * the end (with the ID 9999). */
ZOVFI_API int32_t FIGetFirstId(uint16_t* cursor, FormatId* id, char* name, uint16_t size);
ZOVFI_API int32_t FIGetNextId(uint16_t* cursor, FormatId* id, char* name, uint16_t size);
/* Stores the name of an ID in 1000..5015 and answers its length, or 0. */
ZOVFI_API int32_t FIGetIDString(FormatId id, char* name, uint16_t size);

/* Readers over a handle, for FIExtTextID. */
ZOVFI_API FIReader* FIReaderCreate(IOHandle* handle);
ZOVFI_API IOHandle* FIReaderDestroy(FIReader* reader);

/* Plain text (FIID_TEXT) or not identified (FIID_UNKNOWN), from the first
 * 4096 bytes. Always answers 0. */
ZOVFI_API int16_t FIExtTextID(FIReader* reader, FormatId* id);

#ifdef __cplusplus
}
#endif

#endif
