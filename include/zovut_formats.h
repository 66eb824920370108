/* Names, MIME types and usual file-name extensions of format IDs. */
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
} UTFormatInfo;

/* The entry for an ID, or null when the ID has no name. */
ZOVUT_API const UTFormatInfo* UTFindFormat(uint16_t id);

#ifdef __cplusplus
}
#endif

#endif
