// Float texts in the C locale, so that a locale set by the host program cannot change the
// decimal separator.

#include "platform/FloatText.h"

#include "platform/CNumbers.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace korvane {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether text is [sign] digits [. digits] [(e|E) [sign] digits] with at least one digit.
bool IsDecimalNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return i == text.size();
}

}  // namespace

std::string FloatToStr(long double Value) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  std::string text = PrintFloatC(Value, 15);
  // "1.5e+20" -> "1.5E20", "2e-07" -> "2E-7".
  const std::size_t e = text.find('e');
  if (e == std::string::npos) return text;
  std::string exponent = text.substr(e + 1);
  std::string sign;
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    if (exponent[0] == '-') sign = "-";
    exponent.erase(0, 1);
  }
  const std::size_t firstNonZero = exponent.find_first_not_of('0');
  exponent = firstNonZero == std::string::npos ? "0" : exponent.substr(firstNonZero);
  return text.substr(0, e) + "E" + sign + exponent;
}

bool TryStrToFloat(std::string_view Text, long double& Value) {
  std::string_view body = Trim(Text);
  bool negative = false;
  std::string_view unsignedBody = body;
  if (!unsignedBody.empty() && (unsignedBody[0] == '+' || unsignedBody[0] == '-')) {
    negative = unsignedBody[0] == '-';
    unsignedBody.remove_prefix(1);
  }
  if (SameText(unsignedBody, "INF") || SameText(unsignedBody, "INFINITY")) {
    Value = negative ? -HUGE_VALL : HUGE_VALL;
    return true;
  }
  if (SameText(unsignedBody, "NAN")) {
    Value = negative ? -std::nanl("") : std::nanl("");
    return true;
  }
  if (!IsDecimalNumber(body)) return false;
  // Overflow is no number; underflow reads as the denormal or zero strtold gives.
  return ReadFloatC(body, Value);
}

bool TryStrToFloat(std::string_view Text, double& Value) {
  std::size_t begin = 0;
  std::size_t end = Text.size();
  while (begin < end && Text[begin] == ' ') ++begin;
  while (end > begin && Text[end - 1] == ' ') --end;
  std::string_view number = Text.substr(begin, end - begin);
  if (!IsDecimalNumber(number)) return false;
  if (number[0] == '+') number.remove_prefix(1);
  double parsed = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), parsed);
  if (result.ec == std::errc::invalid_argument || result.ptr != number.data() + number.size()) return false;
  if (result.ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow is no number. Read in the C locale: the process's own
    // decimal separator would cut the text short.
    long double wide = 0;
    if (!ReadFloatC(number, wide) || std::fabs(wide) > std::numeric_limits<double>::max()) return false;
    parsed = static_cast<double>(wide);
  }
  Value = parsed;
  return true;
}

long double StrToFloat(std::string_view Text) {
  long double value = 0;
  if (!TryStrToFloat(Text, value)) throw EConvertError(Format("'%s' is not a valid floating point value", {Text}));
  return value;
}

}  // namespace korvane
