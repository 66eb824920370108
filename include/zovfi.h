/* zovfi: tells a file's format from its contents. */
#ifndef ZOVFI_H
#define ZOVFI_H

#include <stddef.h>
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
/* The extended table, the refiners that look inside containers and the kinds
 * of text. Without it every answer is the built-in table's. */
#define FIFLAG_EXTENDED 0x2u
/* Compressed files: identify what they hold (with FIFLAG_EXTENDED). */
#define FIFLAG_UNCOMPRESS 0x4u
/* Paths: read block and character devices and FIFOs instead of refusing them. */
#define FIFLAG_SPECIAL 0x8u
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

/* One-call identification. Every pointer in a result points into static
 * catalogue data (or into loaded records, which stay loaded): nothing is
 * freed. Every call is re-entrant; the library keeps no global state but its
 * read-only tables. */
typedef struct zovfi_result {
  FormatId id;
  const char* name;
  const char* mime;
  const char* encoding;   /* text answers: "us-ascii", "utf-8", ...; else null */
  const char* label;      /* stable key, or null */
  const char* puid;       /* PRONOM identifier, or null */
  const char* extensions; /* usual extensions, '/'-separated; "" when none */
  const char* basis;      /* what answered: a refiner ("refine:zip"), else the
                             record's stable key ("builtin:195"; a record that
                             hands over to a check is named, not the check),
                             "text" for the text test, or "none" */
  FormatId inner;         /* with FIFLAG_UNCOMPRESS: what the compressed data
                             holds, else 0 */
} zovfi_result;

/* Identifies an open handle; the caller keeps it. Answers 0. */
ZOVFI_API int zovfi_identify_handle(IOHandle* handle, unsigned flags, zovfi_result* out);
/* Reports every answer of the table walk, in order, then the final one, to
 * each(user, result, is_final). Answers 0. */
ZOVFI_API int zovfi_identify_candidates(IOHandle* handle, unsigned flags,
                                        void (*each)(void* user, const zovfi_result* r, int is_final),
                                        void* user);
/* Fills a result for an ID without identifying anything (basis "none"). */
ZOVFI_API void zovfi_describe(FormatId id, zovfi_result* out);

/* One-call identification of a path, a memory block or a descriptor. Each
 * answers 0 with *out filled, or a negative errno value (-ENOENT, -EACCES,
 * -EISDIR for a directory, -EINVAL for a FIFO, socket or device without
 * FIFLAG_SPECIAL, or for a null argument) with errno set to the positive
 * value and *out described as ID 0 (basis "none"). An empty file is no
 * error: it is identified like any other. Every call is re-entrant and may
 * run on any number of threads at once; none keeps state between calls.
 * The old entry points and the process-wide option set are unchanged by
 * these calls (the option set is read, never written).
 *
 * A path is looked at before it is opened: a directory, device, FIFO or
 * socket is never opened without FIFLAG_SPECIAL. With it, a device, FIFO or
 * socket is read once, up to 1 MiB, and identified from those bytes (a FIFO
 * without a writer gives an empty answer at once; a reading waits as a read
 * of the file does). */
ZOVFI_API int zovfi_identify_path(const char* path, unsigned flags, zovfi_result* out);
/* Identifies size bytes at data, which are only read and may be null when
 * size is 0. name_or_null names them as a file name would (its extension
 * may settle an answer). Positions are 32 bits wide: a block of 4 GiB or
 * more is identified from its first 4 GiB - 1 bytes, as a file that large is. */
ZOVFI_API int zovfi_identify_buffer(const void* data, size_t size, const char* name_or_null,
                                    unsigned flags, zovfi_result* out);
/* Identifies what an open descriptor reads; the caller keeps it. A regular
 * file is identified whole, from its start, and the descriptor's position is
 * not moved (Linux: the file is opened again, read-only, through
 * /proc/self/fd). A pipe, FIFO, socket or device needs FIFLAG_SPECIAL; it is
 * then read from where it stands, up to 1 MiB, which consumes those bytes.
 * -EBADF for a descriptor that is not open. */
ZOVFI_API int zovfi_identify_fd(int fd, unsigned flags, zovfi_result* out);
/* The message for an error code of the calls above, negative or positive;
 * static text, safe on any thread. */
ZOVFI_API const char* zovfi_strerror(int code);

/* Loads a records file: signature records in the notation of the built-in
 * table, with the name, MIME type, label and extensions of each ID they answer
 * (IDs 6000..9999; see the README for the format). Loaded records run, with
 * FIFLAG_EXTENDED, before the extended table, and stay loaded for the life of
 * the process. A file with any fault is refused whole, nothing of it loaded,
 * and error (error_size bytes, NUL-terminated) receives "FILE:LINE:COLUMN:
 * reason". Answers 0, -EINVAL for a malformed file, or a negative errno value
 * when the file cannot be read. Safe on any thread; loads are serialized. */
ZOVFI_API int zovfi_load_records(const char* path, char* error, size_t error_size);

/* The records of a table as text, in the notation users load (for listings
 * and dumps). Tables: */
#define ZOVFI_TABLE_BUILTIN 0u
#define ZOVFI_TABLE_EXTENDED_STRONG 1u /* with FIFLAG_EXTENDED, before the built-in heuristics */
#define ZOVFI_TABLE_EXTENDED_WEAK 2u   /* with FIFLAG_EXTENDED, before the text test */
#define ZOVFI_TABLE_LOADED 16u         /* + k: the records file loaded k-th (from 0) */
/* The table's name ("builtin", "extended", a loaded file's), or null for a
 * table that is not there. */
ZOVFI_API const char* zovfi_table_name(unsigned table);
/* How many records the table holds; 0 for a table that is not there. */
ZOVFI_API size_t zovfi_record_count(unsigned table);
/* Writes the notation of record index (0-based, in table order) into buf
 * (size bytes, NUL-terminated, cut to fit) and answers the length of the whole
 * text, as snprintf does; 0 when there is no such record. */
ZOVFI_API size_t zovfi_record_text(unsigned table, size_t index, char* buf, size_t size);
/* The record's stable key ("builtin:195"), or null. */
ZOVFI_API const char* zovfi_record_key(unsigned table, size_t index);
/* The table's compiled bytes; *size receives their count (0 and null for a
 * table that is not there). */
ZOVFI_API const uint8_t* zovfi_table_bytes(unsigned table, size_t* size);

#ifdef __cplusplus
}
#endif

#endif
