// Float texts keep '.' as the decimal separator when the process has set a locale that writes
// a comma: the run time's printf and strtold follow it on Windows.
#include "platform/FloatText.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace korvane {
namespace {

class CommaLocale : public ::testing::Test {
protected:
  void SetUp() override {
    if (std::setlocale(LC_ALL, "German_Germany.1252") == nullptr) FAIL() << "no German locale";
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(CommaLocale, FloatTextsStayInTheCLocale) {
  EXPECT_EQ(FloatToStr(1.5L), "1.5");
  EXPECT_EQ(FloatToStr(-2.5E-7L), "-2.5E-7");
  EXPECT_EQ(FloatToStr(1.25E20L), "1.25E20");
  EXPECT_EQ(StrToFloat("2.25"), 2.25L);
  EXPECT_EQ(StrToFloat(" -1.5e3 "), -1500.0L);
  long double value = 0;
  EXPECT_FALSE(TryStrToFloat("2,25", value));
  double narrow = 0;
  ASSERT_TRUE(TryStrToFloat("1.5e-400", narrow));  // underflow, read past the separator
  EXPECT_EQ(narrow, 0.0);
  EXPECT_FALSE(TryStrToFloat("1.5e400", narrow));
}

}  // namespace
}  // namespace korvane
