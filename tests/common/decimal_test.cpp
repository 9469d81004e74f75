/*
 * Checks to_int16 against a table: leading spaces and tabs and one sign are accepted, reading
 * stops at the first non-digit, and values wrap modulo 65536, so 32768 gives -32768; null gives 0.
 */
#include "common/decimal.h"

#include <gtest/gtest.h>

namespace {

TEST(Decimal, SixteenBitConversion) {
  const struct {
    const char* text;
    int16_t value;
  } cases[] = {
      {"0123", 123},    {"  \t42x", 42}, {"+7", 7},         {"-12", -12},
      {"", 0},          {"abc", 0},      {"\r12", 0},       {"\n12", 0},
      {"\v12", 0},      {"\f12", 0},     {"- 5", 0},        {"32767", 32767},
      {"32768", -32768}, {"65536", 0},   {"65537", 1},      {"-32769", 32767},
      {"99999999999999999999", -1},  // 10^20 - 1 is 65535 modulo 65536
  };
  for (const auto& c : cases) EXPECT_EQ(to_int16(c.text), c.value) << c.text;
  EXPECT_EQ(to_int16(nullptr), 0);
}

}  // namespace
