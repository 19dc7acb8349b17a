/*
 * Checks the digits at zero, one digit, trailing zeros and the 32-bit and 64-bit maxima.
 */
#include "texts/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(Decimal, DigitsWithoutGrouping) {
  EXPECT_EQ(Decimal(0), u"0");
  EXPECT_EQ(Decimal(7), u"7");
  EXPECT_EQ(Decimal(10), u"10");
  EXPECT_EQ(Decimal(1000), u"1000");
  EXPECT_EQ(Decimal(4294967295u), u"4294967295");
  EXPECT_EQ(Decimal(UINT64_MAX), u"18446744073709551615");
}
