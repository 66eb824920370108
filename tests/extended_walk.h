// The extended table's answer alone for some bytes: the strong records, then
// the weak ones, on a handle without a name; 0 when neither answers.
#pragma once

#include <string>

#include "api/identify.h"
#include "api/walk.h"
#include "fake_handle.h"
#include "sig/extended_table.h"

inline FormatId ExtendedTablesAnswer(FakeHandle& file) {
  FIReader* reader = FIReaderCreate(file.handle());
  const uint8_t no_extension[3] = {0, 0, 0};
  const FISigContext context{no_extension, false, nullptr};
  FIMatch m = FIWalkTable(FIExtendedStrongTable(), reader, context, FIIdOptions{});
  if (m.record == 0) m = FIWalkTable(FIExtendedWeakTable(), reader, context, FIIdOptions{});
  FIReaderDestroy(reader);
  return m.record == 0 ? 0 : m.id;
}
