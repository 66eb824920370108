// Where loaded records stand in the driver's order: with the extended
// answers they come before every table, so a user's record wins even over a
// built-in signature; without them nothing loaded is looked at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "zovfi.h"

namespace {

TEST(LoadedRecords, ComeFirstWithTheExtendedAnswersOnly) {
  char path[] = "/tmp/zovfi-precedence-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string text =
      "format 6301 name=\"House PNG variant\" mime=\"image/x-house-png\" label=\"house-png\"\n"
      "record rewind · \"\\x89PNG\\x0D\\x0A\\x1A\\x0A\" · seek 12 · \"HOUS\" ⇒ 6301\n";
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  char error[256] = "";
  ASSERT_EQ(zovfi_load_records(path, error, sizeof error), 0) << error;
  std::remove(path);

  const std::string house = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DHOUS", 16) + std::string(32, '\0');
  const std::string plain = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16) + std::string(32, '\0');
  zovfi_result r;
  ASSERT_EQ(zovfi_identify_buffer(house.data(), house.size(), nullptr, FIFLAG_EXTENDED | FIFLAG_EXTTEXT, &r), 0);
  EXPECT_EQ(r.id, 6301);
  EXPECT_STREQ(r.label, "house-png");
  ASSERT_NE(r.basis, nullptr);
  EXPECT_EQ(std::string(r.basis).find(':') != std::string::npos, true) << r.basis;
  // Other PNG files, and every answer without the extended flag, are as before.
  ASSERT_EQ(zovfi_identify_buffer(plain.data(), plain.size(), nullptr, FIFLAG_EXTENDED | FIFLAG_EXTTEXT, &r), 0);
  EXPECT_EQ(r.id, 1574);
  ASSERT_EQ(zovfi_identify_buffer(house.data(), house.size(), nullptr, FIFLAG_EXTTEXT, &r), 0);
  EXPECT_EQ(r.id, 1574);
}

}  // namespace
