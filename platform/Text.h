#pragma once
// Text helpers of the run time. Text is bytes; case folding and numbers follow the C locale
// (ASCII letters, '.' as decimal separator).

#include "platform/Export.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

inline char UpCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char LoCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// The value of a hexadecimal digit (0-9, A-F, a-f; a decimal digit is one too), -1 for any other
// byte.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

KORVANE_PLATFORM_EXPORT std::string UpperCase(std::string_view text);
KORVANE_PLATFORM_EXPORT std::string LowerCase(std::string_view text);
// Case-insensitive ordering: <0, 0 or >0 like memcmp on the upper-cased texts.
KORVANE_PLATFORM_EXPORT int CompareText(std::string_view a, std::string_view b);
KORVANE_PLATFORM_EXPORT bool SameText(std::string_view a, std::string_view b);

// Removes leading and trailing bytes up to blank (control characters and blanks).
KORVANE_PLATFORM_EXPORT std::string_view Trim(std::string_view text);

// Integer conversion: leading blanks, an optional sign, decimal digits, or hexadecimal digits
// after "$" or "0x"; nothing may follow. Returns false when the text is no such number or
// does not fit.
KORVANE_PLATFORM_EXPORT bool TryStrToInt64(std::string_view text, std::int64_t& value);
KORVANE_PLATFORM_EXPORT bool TryStrToInt(std::string_view text, std::int32_t& value);
// As above, raising EConvertError "'%s' is not a valid integer value".
KORVANE_PLATFORM_EXPORT std::int64_t StrToInt64(std::string_view text);
KORVANE_PLATFORM_EXPORT std::int32_t StrToInt(std::string_view text);
KORVANE_PLATFORM_EXPORT std::string IntToStr(std::int64_t value);

}  // namespace korvane
