// The public listing of a table's records: counts, keys and text as the
// notation writes it, with snprintf's answer for a buffer too small.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sig/extended_table.h"
#include "sig/table.h"
#include "zovfi.h"

namespace {

constexpr unsigned kNoSuchTable = 7;

TEST(RecordsText, CountsAndBytesAreTheBuiltInTables) {
  EXPECT_EQ(zovfi_record_count(ZOVFI_TABLE_BUILTIN), FIBuiltinTable.count);
  size_t size = 0;
  EXPECT_EQ(zovfi_table_bytes(ZOVFI_TABLE_BUILTIN, &size), FIBuiltinTable.code);
  EXPECT_EQ(size, FIBuiltinTable.size);
  EXPECT_EQ(zovfi_record_count(ZOVFI_TABLE_EXTENDED_STRONG), FIExtendedStrongTable().count);
  EXPECT_EQ(zovfi_record_count(ZOVFI_TABLE_EXTENDED_WEAK), FIExtendedWeakTable().count);
  EXPECT_EQ(zovfi_record_count(kNoSuchTable), 0u);
  EXPECT_EQ(zovfi_table_bytes(kNoSuchTable, &size), nullptr);
  EXPECT_EQ(size, 0u);
}

TEST(RecordsText, KeysNameRecordsFromOne) {
  EXPECT_STREQ(zovfi_record_key(ZOVFI_TABLE_BUILTIN, 0), "builtin:1");
  const size_t last = FIBuiltinTable.count - 1;
  EXPECT_EQ(zovfi_record_key(ZOVFI_TABLE_BUILTIN, last), "builtin:" + std::to_string(last + 1));
  EXPECT_EQ(zovfi_record_key(ZOVFI_TABLE_BUILTIN, FIBuiltinTable.count), nullptr);
}

TEST(RecordsText, TextIsCutToFitAndAnswersItsWholeLength) {
  char whole[4096];
  const size_t length = zovfi_record_text(ZOVFI_TABLE_BUILTIN, 0, whole, sizeof whole);
  ASSERT_GT(length, 4u);
  ASSERT_LT(length, sizeof whole);
  EXPECT_EQ(std::strlen(whole), length);
  char small[5];
  EXPECT_EQ(zovfi_record_text(ZOVFI_TABLE_BUILTIN, 0, small, sizeof small), length);
  EXPECT_EQ(std::string(small), std::string(whole, 4));
  EXPECT_EQ(zovfi_record_text(ZOVFI_TABLE_BUILTIN, 0, nullptr, 0), length);
  // Past the last record: nothing, and an empty string.
  EXPECT_EQ(zovfi_record_text(ZOVFI_TABLE_BUILTIN, FIBuiltinTable.count, whole, sizeof whole), 0u);
  EXPECT_STREQ(whole, "");
}

}  // namespace
