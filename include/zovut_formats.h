/* The format catalogue: names, MIME types, usual file-name extensions, stable
 * labels and PRONOM identifiers of format IDs. IDs and labels never change
 * once released. */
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
  const char* label;       /* stable short lowercase key ("png"); null until assigned */
  const char* puid;        /* PRONOM identifier ("fmt/11"), or null when there is none */
} UTFormatInfo;

/* The entry for an ID, or null when the ID has no name. */
ZOVUT_API const UTFormatInfo* UTFindFormat(uint16_t id);
/* Enumerates the catalogue in ID order: the first entry for null, else the
 * entry after the one given; null at the end. */
ZOVUT_API const UTFormatInfo* UTNextFormat(const UTFormatInfo* after);

#ifdef __cplusplus
}
#endif

#endif
