// Date-time texts in the C locale, ISO ordered so that the year keeps all its digits and the text
// reads back as the value it was written from, to the millisecond.

#include "platform/DateTimeText.h"

#include "platform/Exceptions.h"
#include "platform/FloatText.h"
#include "platform/Format.h"
#include "platform/Text.h"

#include <cmath>
#include <cstdio>

namespace korvane {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// Day numbers of 0001-01-01 and 9999-12-31.
constexpr std::int64_t kMinDay = -693593;
constexpr std::int64_t kMaxDay = 2958465;
// Days from 1970-01-01 to 1899-12-30.
constexpr std::int64_t kEpochShift = -25569;

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must already be 1 to 12, as it indexes the table; ValidDate tests it before calling
  // here.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool ValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool ValidTime(int hour, int minute, int second, int ms) {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && ms >= 0 && ms < 1000;
}

// Proleptic Gregorian day counts relative to 1970-01-01.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last, where it shifts no other month.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are moved down first to get the floor.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: 1 March gives 0 and 1 January gives 306.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days. For 1970-01-01 the era is 4 and doe is 135080, so 584388 +
  // 135080 - 719468 gives 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365; the last day of an era, 146096, gives year 399
  // and not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts from March as 0, so 10 and 11 are January and February, for which the next line adds
  // the year back.
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

TDateTime Combine(std::int64_t day, std::int64_t ms) {
  const double time = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
  // The time moves away from zero on negative days: day -2 with 64800000 ms (18:00) gives -2.75.
  // TryDecodeDateTime undoes this with fabs.
  return day < 0 ? static_cast<double>(day) - time : static_cast<double>(day) + time;
}

// Reads 1 to maxDigits decimal digits at text[pos].
bool ReadNumber(std::string_view text, std::size_t& pos, std::size_t maxDigits, int& value) {
  std::size_t digits = 0;
  value = 0;
  // Stops at maxDigits and leaves further digits unread, so the caller's next check refuses them;
  // with at most 4 digits asked for, value cannot overflow.
  while (pos < text.size() && digits < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos, ++digits;
  }
  return digits > 0;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

bool ReadTime(std::string_view text, std::size_t& pos, int& hour, int& minute, int& second, int& ms) {
  second = 0;
  ms = 0;
  // Hour and minute are required; a fraction is looked for only after seconds.
  if (!ReadNumber(text, pos, 2, hour) || !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, minute)) return false;
  if (pos < text.size() && text[pos] == ':') {
    ++pos;
    if (!ReadNumber(text, pos, 2, second)) return false;
    if (pos < text.size() && text[pos] == '.') {
      ++pos;
      const std::size_t start = pos;
      if (!ReadNumber(text, pos, 3, ms)) return false;
      // Scales by the digits actually read, so ".05" reads 5 and becomes 50 ms.
      for (std::size_t n = pos - start; n < 3; ++n) ms *= 10;  // ".5" is 500 ms
    }
  }
  return ValidTime(hour, minute, second, ms);
}

}  // namespace

TDateTime EncodeDate(int Year, int Month, int Day) {
  if (!ValidDate(Year, Month, Day)) throw EConvertError("Invalid argument to date encode");
  // Moves the count from 1970 to day 0 at 1899-12-30: 1970-01-01 is 0 + 25569.
  return static_cast<double>(DaysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)) -
                             kEpochShift);
}

TDateTime EncodeTime(int Hour, int Minute, int Second, int Millisecond) {
  if (!ValidTime(Hour, Minute, Second, Millisecond)) throw EConvertError("Invalid argument to time encode");
  // 60LL makes the sum 64-bit, as Combine takes it; 06:00 is 21600000 ms, or 0.25.
  return Combine(0, ((Hour * 60LL + Minute) * 60 + Second) * 1000 + Millisecond);
}

TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second, int Millisecond) {
  // EncodeDate has checked the date and returns a whole number, so the cast loses nothing.
  const auto day = static_cast<std::int64_t>(EncodeDate(Year, Month, Day));
  if (!ValidTime(Hour, Minute, Second, Millisecond)) throw EConvertError("Invalid argument to time encode");
  return Combine(day, ((Hour * 60LL + Minute) * 60 + Second) * 1000 + Millisecond);
}

bool TryDecodeDateTime(TDateTime Value, TDateTimeParts& Parts) {
  // Keeps NaN, infinities and huge values from the integer cast below. The spare day at each end
  // is needed because times on the first day lie below kMinDay: 06:00 on it is kMinDay - 0.25.
  if (!std::isfinite(Value) || Value < static_cast<double>(kMinDay - 1) || Value > static_cast<double>(kMaxDay + 1))
    return false;
  // Truncation toward zero splits -1.25 into day -1 and 0.25, which is 21600000 ms, matching
  // Combine.
  std::int64_t day = static_cast<std::int64_t>(std::trunc(Value));
  std::int64_t ms = std::llround(std::fabs(Value - static_cast<double>(day)) * static_cast<double>(kMsPerDay));
  if (ms >= kMsPerDay) {
    // Rounded up to the next midnight, which lies forward in time on either side of day 0.
    ms = 0;
    day += Value < 0 ? -1 : 1;
  }
  // The exact limit; 2958466.0 passes the first test but is refused here.
  if (day < kMinDay || day > kMaxDay) return false;
  CivilFromDays(day + kEpochShift, Parts.Year, Parts.Month, Parts.Day);
  // For example, 3723004 ms splits into 1 hour, 2 minutes, 3 seconds and 4 ms.
  Parts.Millisecond = static_cast<int>(ms % 1000);
  Parts.Second = static_cast<int>(ms / 1000 % 60);
  Parts.Minute = static_cast<int>(ms / 60000 % 60);
  Parts.Hour = static_cast<int>(ms / 3600000);
  return true;
}

std::string DateTimeToStr(TDateTime Value) {
  TDateTimeParts p;
  if (!TryDecodeDateTime(Value, p))
    throw EConvertError(Format("'%s' is not a valid date and time", {FloatToStr(Value)}));
  // The longest text, such as "9999-12-31 23:59:59.999", has 23 characters, so nothing is cut and
  // length stays within the buffer.
  char buffer[48];
  int length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", p.Year, p.Month, p.Day);
  // Any part that is not zero brings in the whole time, so 5 ms past midnight is written "
  // 00:00:00.005".
  if (p.Hour != 0 || p.Minute != 0 || p.Second != 0 || p.Millisecond != 0) {
    length += std::snprintf(buffer + length, sizeof buffer - static_cast<std::size_t>(length), " %02d:%02d:%02d",
                            p.Hour, p.Minute, p.Second);
    if (p.Millisecond != 0)
      length += std::snprintf(buffer + length, sizeof buffer - static_cast<std::size_t>(length), ".%03d",
                              p.Millisecond);
  }
  return std::string(buffer, static_cast<std::size_t>(length));
}

bool TryStrToDateTime(std::string_view Text, TDateTime& Value) {
  // Value is written only on success, and the whole trimmed text must be used up; an empty one
  // fails at the year.
  const std::string_view text = Trim(Text);
  std::size_t pos = 0;
  int hour = 0, minute = 0, second = 0, ms = 0;
  // A time alone: its first number is followed by ':'.
  std::size_t scan = 0;
  while (scan < text.size() && text[scan] >= '0' && text[scan] <= '9') ++scan;
  if (scan < text.size() && text[scan] == ':') {
    if (!ReadTime(text, pos, hour, minute, second, ms) || pos != text.size()) return false;
    Value = Combine(0, ((hour * 60LL + minute) * 60 + second) * 1000 + ms);
    return true;
  }
  int year = 0, month = 0, day = 0;
  // The year may have fewer than 4 digits and is taken literally: "99-1-2" is in the year 99.
  if (!ReadNumber(text, pos, 4, year) || !Expect(text, pos, '-') || !ReadNumber(text, pos, 2, month) ||
      !Expect(text, pos, '-') || !ReadNumber(text, pos, 2, day) || !ValidDate(year, month, day))
    return false;
  if (pos < text.size()) {
    // One blank or 'T' separates date and time. Trailing blanks are already trimmed, so a
    // separator means a time must follow, and "2024-01-02T" is refused.
    if (text[pos] != ' ' && text[pos] != 'T') return false;
    ++pos;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (!ReadTime(text, pos, hour, minute, second, ms) || pos != text.size()) return false;
  }
  // The date was validated above, so this does the sum of EncodeDate without a path that throws.
  const std::int64_t dayNumber =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochShift;
  Value = Combine(dayNumber, ((hour * 60LL + minute) * 60 + second) * 1000 + ms);
  return true;
}

TDateTime StrToDateTime(std::string_view Text) {
  TDateTime value = 0;
  // The message quotes the text as given, before trimming.
  if (!TryStrToDateTime(Text, value)) throw EConvertError(Format("'%s' is not a valid date and time", {Text}));
  return value;
}

}  // namespace korvane
