// C-locale float texts on POSIX: snprintf under uselocale and strtold_l, pinned to a "C" locale
// object, so that no other thread's or the process's locale takes part.

#include "platform/CNumbers.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace korvane {
namespace {

locale_t CLocale() {
  static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

std::string PrintFloatC(long double Value, int Precision) {
  char buffer[64];
  const locale_t previous = ::uselocale(CLocale());
  const int length = std::snprintf(buffer, sizeof buffer, "%.*Lg", Precision, Value);
  ::uselocale(previous);
  return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

bool ReadFloatC(std::string_view Text, long double& Value) {
  const std::string number(Text);
  char* end = nullptr;
  errno = 0;
  const long double parsed = ::strtold_l(number.c_str(), &end, CLocale());
  if (end != number.c_str() + number.size()) return false;
  if (errno == ERANGE && std::isinf(parsed)) return false;
  Value = parsed;
  return true;
}

}  // namespace korvane
