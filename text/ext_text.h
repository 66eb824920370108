// The text test as an identification makes it, on the reader its walk used.
#pragma once

#include "reader/reader.h"

// FIExtTextID's answer. Where the walk has learned that every byte the test
// examines is plain text (tab, LF, CR, 0x20..0x7E: no forbidden control byte
// and none of 128 or more), that answer is text whatever the line ends and
// the tallies, so the bytes are not examined again; the reader is then left
// past the end's seek rather than past the sample, which nothing after the
// test looks at.
FormatId FIExtTextAfterWalk(FIReader* reader);
