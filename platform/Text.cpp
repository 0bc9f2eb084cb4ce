/*
 * Folds case, compares and trims texts, and converts between texts and integers. TryStrToInt64
 * does the parsing; TryStrToInt narrows its result to 32 bits, and StrToInt64 and StrToInt turn a
 * false result into EConvertError. Case is folded byte by byte with UpCase and LoCase, so bytes
 * other than ASCII letters stay as they are and lengths do not change.
 */
#include "platform/Text.h"

#include "platform/CNumbers.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace korvane {

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpCase(c);
  return result;
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = LoCase(c);
  return result;
}

int CompareText(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Compared as unsigned, so bytes from 128 up order after ASCII whether or not char is signed.
    auto x = static_cast<unsigned char>(UpCase(a[i]));
    auto y = static_cast<unsigned char>(UpCase(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // All shared bytes match, so the shorter text, a prefix of the other, orders first.
  return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpCase(a[i]) != UpCase(b[i])) return false;
  return true;
}

// The result is a view into text, not a copy, so it lasts only as long as the bytes text points
// to.
std::string_view Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

// Collects the digits as an unsigned magnitude and applies the sign last. value is written only on
// success.
bool TryStrToInt64(std::string_view text, std::int64_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Rejects a text that ends before its digits, such as "", "-", "$" or "0x".
  if (i >= text.size()) return false;
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digitValue = HexDigitValue(text[i]);
    if (digitValue < 0 || digitValue >= (hex ? 16 : 10)) return false;
    const auto digit = static_cast<unsigned>(digitValue);
    if (hex) {
      if (magnitude >> 60) return false;  // more than 64 bits
      magnitude = magnitude * 16 + digit;
    } else {
      // Tests before multiplying, so the product cannot wrap. With magnitude 1844674407370955161,
      // a digit of 5 just reaches the 64-bit maximum and passes, while 6 lowers the limit to
      // 1844674407370955160 and fails.
      if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
      magnitude = magnitude * 10 + digit;
    }
  }
  if (hex) {
    // Hexadecimal texts give the 64-bit pattern they spell, as the run time reads them.
    std::uint64_t bits = negative ? 0 - magnitude : magnitude;
    value = static_cast<std::int64_t>(bits);
    return true;
  }
  constexpr std::uint64_t maxPositive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    // The negative side reaches one further: magnitude 9223372036854775808 is accepted here, and 0
    // - magnitude wraps to the bit pattern of the lowest value.
    if (magnitude > maxPositive + 1) return false;
    value = static_cast<std::int64_t>(0 - magnitude);
  } else {
    if (magnitude > maxPositive) return false;
    value = static_cast<std::int64_t>(magnitude);
  }
  return true;
}

bool TryStrToInt(std::string_view text, std::int32_t& value) {
  std::int64_t wide = 0;
  if (!TryStrToInt64(text, wide)) return false;
  // Hexadecimal texts of up to eight digits spell a 32-bit pattern.
  std::string_view digits = Trim(text);
  // The text has already parsed, so a '$' or an 'x' in it can only be the hexadecimal prefix.
  bool hex = digits.find('$') != std::string_view::npos || digits.find('x') != std::string_view::npos ||
             digits.find('X') != std::string_view::npos;
  // "$FFFFFFFF" parses as 4294967295 and becomes -1 here; the same number in decimal goes on to
  // the range check and fails.
  if (hex && wide >= 0 && wide <= 0xFFFFFFFFLL) {
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
    return true;
  }
  if (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max()) return false;
  value = static_cast<std::int32_t>(wide);
  return true;
}

std::int64_t StrToInt64(std::string_view text) {
  std::int64_t value = 0;
  if (!TryStrToInt64(text, value)) throw EConvertError(Format("'%s' is not a valid integer value", {text}));
  return value;
}

std::int32_t StrToInt(std::string_view text) {
  std::int32_t value = 0;
  if (!TryStrToInt(text, value)) throw EConvertError(Format("'%s' is not a valid integer value", {text}));
  return value;
}

std::string IntToStr(std::int64_t value) {
  // The longest result, the lowest 64-bit value, takes 20 characters. to_chars writes no
  // terminating null, so the length comes from result.ptr.
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace korvane
