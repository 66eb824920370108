/* The format catalogue: names, MIME types, usual file-name extensions, stable
 * labels and PRONOM identifiers of format IDs. IDs and labels never change
 * once released: a name may be corrected, a label and an ID stay as they are.
 * Labels are unique, lower case, of letters, digits, '.' and '-'. */
#ifndef ZOVUT_FORMATS_H
#define ZOVUT_FORMATS_H

#include <stdint.h>

#include "zovut.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct UTFormatInfo {
  uint16_t id;
  const char* name;        /* short human name */
  const char* mime;        /* MIME type */
  const char* extensions;  /* usual extensions, '/'-separated, lower case; "" when none */
  const char* label;       /* stable short lowercase key ("png"), unique; null until assigned */
  const char* puid;        /* PRONOM identifier ("fmt/11"), or null when there is none */
} UTFormatInfo;

/* The entry for an ID, or null when the ID has no name. */
ZOVUT_API const UTFormatInfo* UTFindFormat(uint16_t id);
/* Enumerates the catalogue in ID order: the first entry for null, else the
 * entry after the one given; null at the end. */
ZOVUT_API const UTFormatInfo* UTNextFormat(const UTFormatInfo* after);
/* The entry with this MIME type, compared without regard to case and without
 * parameters ("text/plain; charset=utf-8" is text/plain). The aliases of
 * shared-mime-info's database stand for their canonical type
 * ("application/x-gzip" finds "application/gzip"). Where several entries share
 * the type the lowest ID is answered (UTNextFormat lists the others), except
 * that application/octet-stream answers the unknown format (1999). Null when no
 * entry has the type. */
ZOVUT_API const UTFormatInfo* UTFindFormatByMime(const char* mime);
/* The entry with this label ("png", "doc-word97"), compared exactly; null when
 * none has it. */
ZOVUT_API const UTFormatInfo* UTFindFormatByLabel(const char* label);

#ifdef __cplusplus
}
#endif

#endif
