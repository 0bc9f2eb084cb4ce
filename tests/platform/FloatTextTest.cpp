// Float and date-time texts: what is written, what reads back, and what is refused.

#include "platform/DateTimeText.h"
#include "platform/Exceptions.h"
#include "platform/FloatText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace korvane {
namespace {

// Checks float and date-time texts in both directions: exact texts of known values, looser
// spellings that are accepted on reading, and texts that are refused. Refused texts make the StrTo
// functions throw an EConvertError that quotes the input, while TryStrToFloat returns false and
// leaves its variable alone. A date-time is a count of days from 1899-12-30 with the time of day
// as its fraction.
struct FloatTextCase {
  long double value;
  const char* text;
};

TEST(FloatText, GeneralFormatWithFifteenDigits) {
  // Fifteen digits still print plainly; the sixteen of 1234567890123456 are rounded to fifteen and
  // take an exponent. On the small side 0.0001 stays plain and 0.00001 becomes 1E-5. The case
  // 1E4000 needs a long double with more range than a double.
  const FloatTextCase cases[] = {
      {0.0L, "0"},
      {1.0L, "1"},
      {-2.5L, "-2.5"},
      {0.1L, "0.1"},
      {1.0L / 3, "0.333333333333333"},
      {123456789012345.0L, "123456789012345"},
      {1234567890123456.0L, "1.23456789012346E15"},
      {1e20L, "1E20"},
      {0.0001L, "0.0001"},
      {0.00001L, "1E-5"},
      {-1.5e-300L, "-1.5E-300"},
      {1e4000L, "1E4000"},
      {std::numeric_limits<long double>::infinity(), "INF"},
      {-std::numeric_limits<long double>::infinity(), "-INF"},
      {std::numeric_limits<long double>::quiet_NaN(), "NAN"},
  };
  for (const FloatTextCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FloatToStr(c.value), c.text);
    // The text reads back as itself.
    EXPECT_EQ(FloatToStr(StrToFloat(c.text)), c.text);
  }
}

TEST(FloatText, ReadsTheUsualVariations) {
  const FloatTextCase cases[] = {
      {2.5L, " 2.5 "}, {2.5L, "+2.5"},  {1e20L, "1e+20"}, {-0.5L, "-.5"},   {5.0L, "5."},
      {0.0L, "0e0"},   {1e-4950L, "1e-4950"},  // a denormal of the extended type
  };
  for (const FloatTextCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToFloat(c.text), c.value);
  }
  EXPECT_TRUE(std::isinf(StrToFloat("-infinity")));
  EXPECT_TRUE(std::signbit(StrToFloat("-inf")));
  EXPECT_TRUE(std::isnan(StrToFloat("nan")));
}

TEST(FloatText, RefusesWhatIsNoNumber) {
  // A number too large for the type, such as 1e99999, is refused and does not become infinity.
  for (const char* text : {"", " ", "abc", "1,5", "1.2.3", "e5", "1e", "0x10", "1e99999", "--1", "1 2", "inf1", "$10"}) {
    SCOPED_TRACE(text);
    // The 7 shows whether a refused text has touched the variable.
    long double value = 7;
    EXPECT_FALSE(TryStrToFloat(text, value));
    EXPECT_EQ(value, 7);
    try {
      StrToFloat(text);
      // ADD_FAILURE records the miss without leaving the loop, so the remaining texts are still
      // tried.
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + text + "' is not a valid floating point value");
    }
  }
}

// The two widths read the same decimal form: whatever follows the number makes it none.
TEST(FloatText, BothWidthsReadTheSameDecimalForm) {
  const struct {
    const char* text;
    bool number;
  } cases[] = {
      {"1", true},     {" 2.5 ", true}, {"+.5", true},  {"5.", true},    {"1e+20", true}, {"-3E-2", true},
      {"1x", false},   {"2.5.", false}, {"1e", false},  {"1e+", false},  {"2e5x", false}, {"7 x", false},
      {"1 2", false},  {".", false},    {"+", false},   {"", false},     {"1,5", false},  {"0x10", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    long double wide = 7;
    double narrow = 7;
    EXPECT_EQ(TryStrToFloat(c.text, wide), c.number);
    EXPECT_EQ(TryStrToFloat(c.text, narrow), c.number);
    if (c.number) {
      // The wide value is narrowed first, because -3E-2 has no exact binary form and the two
      // widths hold different approximations.
      EXPECT_EQ(narrow, static_cast<double>(wide));
    } else {
      EXPECT_EQ(narrow, 7);
    }
  }
}

// A value of 0 marks a case whose number is not checked, unless the year is 1899.
struct DateTimeCase {
  int year, month, day, hour, minute, second, ms;
  double value;
  const char* text;
};

TEST(DateTimeText, TextsOfKnownDays) {
  // The time is left out at midnight and milliseconds are left out when zero. Before day 0 the
  // whole part counts days back while the fraction still runs forward: -1.25 is 1899-12-29 at
  // 06:00.
  const DateTimeCase cases[] = {
      {1899, 12, 30, 0, 0, 0, 0, 0.0, "1899-12-30"},
      {1899, 12, 30, 12, 0, 0, 0, 0.5, "1899-12-30 12:00:00"},
      {1900, 1, 1, 0, 0, 0, 0, 2.0, "1900-01-01"},
      {1899, 12, 29, 6, 0, 0, 0, -1.25, "1899-12-29 06:00:00"},
      {2000, 2, 29, 18, 0, 0, 0, 36585.75, "2000-02-29 18:00:00"},
      {1, 1, 1, 0, 0, 0, 0, -693593.0, "0001-01-01"},
      {9999, 12, 31, 0, 0, 0, 0, 2958465.0, "9999-12-31"},
      {2024, 3, 1, 1, 2, 3, 4, 0, "2024-03-01 01:02:03.004"},
  };
  for (const DateTimeCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TDateTime value = EncodeDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.ms);
    // Zero is the true number of 1899-12-30, so that row is checked and only the 2024 row skips
    // the comparison.
    if (c.value != 0 || c.year == 1899) {
      EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(DateTimeToStr(value), c.text);
    EXPECT_EQ(StrToDateTime(c.text), value);
  }
}

TEST(DateTimeText, ReadsShortenedForms) {
  // A time alone falls on day 0, the fraction ".5" means 500 milliseconds, and a midnight given in
  // full disappears from the written text.
  const std::pair<const char*, const char*> cases[] = {
      {"12:30", "1899-12-30 12:30:00"},       {"2024-1-5", "2024-01-05"},
      {" 2024-01-05 7:05 ", "2024-01-05 07:05:00"}, {"2024-01-05T07:05:09.5", "2024-01-05 07:05:09.500"},
      {"2024-01-05 00:00:00", "2024-01-05"},
  };
  for (const auto& [text, canonical] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(DateTimeToStr(StrToDateTime(text)), canonical);
  }
}

TEST(DateTimeText, RefusesWhatIsNoDate) {
  // The hour 24 and the second 60 are out of range, a time needs at least its minutes, and a
  // fraction may have no more than three digits. A bare number is refused too, although date-times
  // are held as numbers.
  for (const char* text : {"", "yesterday", "2023-02-29", "2024-13-01", "2024-00-10", "0000-01-01", "2024-01-01 24:00",
                           "2024-01-01 12:60", "12:00:60", "2024-01-01 12", "2024/01/01", "2024-01-01x", "12:00:00.1234",
                           "99999-01-01", "1.5"}) {
    SCOPED_TRACE(text);
    try {
      StrToDateTime(text);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + text + "' is not a valid date and time");
    }
  }
  // The first and last days are -693593 and 2958465, as in the known days above; the two finite
  // values lie two days outside them.
  for (double value : {std::nan(""), HUGE_VAL, -693595.0, 2958467.0}) {
    TDateTimeParts parts;
    EXPECT_FALSE(TryDecodeDateTime(value, parts));
    EXPECT_THROW(DateTimeToStr(value), EConvertError);
  }
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  // A thousand milliseconds are refused, not carried into the next second.
  EXPECT_THROW(EncodeTime(23, 59, 59, 1000), EConvertError);
}

TEST(DateTimeText, RoundsToTheMillisecondAcrossMidnight) {
  // Just before midnight rounds to the next day, forward in time on both sides of day 0.
  EXPECT_EQ(DateTimeToStr(1.9999999999), "1900-01-01");
  // The expected day is that of -2, the nearest whole millisecond of the number itself, two days
  // before 1899-12-30.
  EXPECT_EQ(DateTimeToStr(-1.9999999999), "1899-12-28");
  // Four tenths of a millisecond round down to day 10 exactly, so no time is written.
  EXPECT_EQ(DateTimeToStr(10.0 + 1.0 / 86400000 * 0.4), "1900-01-09");
}

TEST(DateTimeText, EveryWrittenMillisecondReadsBack) {
  // The fixed seed makes a failing run repeatable with the same build.
  std::mt19937_64 random(20261215);
  // Days stop at 28 so that every month has them and EncodeDateTime gets no date it would refuse.
  std::uniform_int_distribution<int> year(1, 9999), month(1, 12), day(1, 28), hour(0, 23), minute(0, 59), ms(0, 999);
  for (int i = 0; i < 20000; ++i) {
    // The minute range serves for the seconds as well. C++ leaves the order of evaluating
    // arguments open, so another compiler may build other dates from the same seed; the check must
    // hold for any of them.
    const TDateTime value =
        EncodeDateTime(year(random), month(random), day(random), hour(random), minute(random), minute(random), ms(random));
    const std::string text = DateTimeToStr(value);
    const TDateTime back = StrToDateTime(text);
    // The comparison is exact, with no tolerance, so reading a text must arrive at the very number
    // that encoding its parts gives.
    ASSERT_EQ(back, value) << text;
    ASSERT_EQ(DateTimeToStr(back), text);
  }
}

}  // namespace
}  // namespace korvane
