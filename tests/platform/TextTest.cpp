// Digits and integers read from text: the one decoder of a hexadecimal digit, and the integer
// conversion that reads decimal and hexadecimal texts through it.
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace korvane {
namespace {

TEST(HexDigitValue, EveryByteValue) {
  const std::string digits = "0123456789abcdef";
  for (int value = 0; value < 256; ++value) {
    const char c = static_cast<char>(value);
    const std::size_t lower = digits.find(LoCase(c));
    const int expected = lower != std::string::npos ? static_cast<int>(lower) : -1;
    EXPECT_EQ(HexDigitValue(c), expected) << value;
  }
}

TEST(TryStrToInt64, DecimalAndHexadecimalDigits) {
  const struct {
    const char* text;
    bool ok;
    std::int64_t value;
  } cases[] = {
      {"0", true, 0},
      {"1234567890", true, 1234567890},
      {"-42", true, -42},
      {"12a", false, 0},  // a hexadecimal digit in a decimal text
      {"$ff", true, 255},
      {"$FF", true, 255},
      {"0xAbCdEf", true, 0xABCDEF},
      {"0X10", true, 16},
      {"-$10", true, -16},
      {"$fg", false, 0},
      {"$", false, 0},
      {"$7FFFFFFFFFFFFFFF", true, INT64_MAX},
      {"$FFFFFFFFFFFFFFFF", true, -1},  // the 64-bit pattern it spells
      {"$10000000000000000", false, 0},
  };
  for (const auto& c : cases) {
    std::int64_t value = 7;
    EXPECT_EQ(TryStrToInt64(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace korvane
