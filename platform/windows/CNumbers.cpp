// C-locale float texts on Windows. The run time has no locale objects for its long double
// functions, so the texts are translated: the locale's decimal separator becomes '.' after
// printing, and '.' becomes the locale's separator before reading. The process has one thread.

#include "platform/CNumbers.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korvane {
namespace {

std::string_view DecimalSeparator() {
  const std::lconv* conventions = std::localeconv();
  const char* separator = conventions != nullptr ? conventions->decimal_point : nullptr;
  return separator != nullptr && *separator != '\0' ? std::string_view(separator) : std::string_view(".");
}

}  // namespace

std::string PrintFloatC(long double Value, int Precision) {
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, "%.*Lg", Precision, Value);
  std::string text(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
  const std::string_view separator = DecimalSeparator();
  if (separator != ".") {
    const std::size_t at = text.find(separator);
    if (at != std::string::npos) text.replace(at, separator.size(), ".");
  }
  return text;
}

bool ReadFloatC(std::string_view Text, long double& Value) {
  std::string number(Text);
  const std::string_view separator = DecimalSeparator();
  if (separator != ".") {
    const std::size_t at = number.find('.');
    if (at != std::string::npos) number.replace(at, 1, separator);
  }
  char* end = nullptr;
  errno = 0;
  const long double parsed = std::strtold(number.c_str(), &end);
  if (end != number.c_str() + number.size()) return false;
  if (errno == ERANGE && std::isinf(parsed)) return false;
  Value = parsed;
  return true;
}

}  // namespace korvane
