#pragma once
/// \file
/// Date-times: a 64-bit float counting days since 1899-12-30, its fraction the time of day. Before
/// that day the fraction still counts forward from midnight: -1.25 is 1899-12-29 06:00.

#include "platform/Export.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

/// Days since 1899-12-30, the fraction the time of day (see DateTimeText.h).
using TDateTime = double;

/// The date-time of midnight on that day. Raises EConvertError for a date outside the years 1 to
/// 9999 or a time outside the day.
KORVANE_PLATFORM_EXPORT TDateTime EncodeDate(int Year, int Month, int Day);
/// The fraction of a day of that time; raises EConvertError for a time outside the day.
KORVANE_PLATFORM_EXPORT TDateTime EncodeTime(int Hour, int Minute, int Second, int Millisecond);
/// The date plus the time, with the time counted forward also for days before 1899-12-30.
KORVANE_PLATFORM_EXPORT TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second, int Millisecond);

/// The fields of a date-time, as TryDecodeDateTime gives them: the date, and the time of day.
struct TDateTimeParts {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
  /// \var Year
  /// 1 to 9999.
  /// \var Month
  /// 1 to 12.
  /// \var Day
  /// 1 to the length of the month.
  /// \var Hour
  /// 0 to 23.
  /// \var Minute
  /// 0 to 59.
  /// \var Second
  /// 0 to 59.
  /// \var Millisecond
  /// 0 to 999.
};
/// Splits a date-time, rounded to the millisecond. Returns false for a value that is no number or
/// lies outside the years 1 to 9999.
KORVANE_PLATFORM_EXPORT bool TryDecodeDateTime(TDateTime Value, TDateTimeParts& Parts);

/// "yyyy-mm-dd", then " hh:nn:ss" unless the time is midnight, then ".zzz" unless the
/// milliseconds are 0. Raises EConvertError for a value TryDecodeDateTime refuses.
KORVANE_PLATFORM_EXPORT std::string DateTimeToStr(TDateTime Value);
/// Reads a date, a date and a time, or a time alone (on day 0); the time may omit its seconds and
/// milliseconds, the milliseconds may have 1 to 3 digits. Blanks around are ignored.
KORVANE_PLATFORM_EXPORT bool TryStrToDateTime(std::string_view Text, TDateTime& Value);
/// As TryStrToDateTime, raising EConvertError "'%s' is not a valid date and time".
KORVANE_PLATFORM_EXPORT TDateTime StrToDateTime(std::string_view Text);

}  // namespace korvane
