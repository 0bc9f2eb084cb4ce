#pragma once
// Floats as text: the general format with 15 significant digits, '.' as the decimal separator
// whatever the process locale is.

#include "platform/Export.h"

#include <string>
#include <string_view>

namespace korvane {

// Fixed notation while the decimal exponent lies in -5..14, else scientific ("1.5E20", "2E-7");
// trailing zeros are dropped. Infinities are "INF" and "-INF", a NaN is "NAN".
KORVANE_PLATFORM_EXPORT std::string FloatToStr(long double Value);

// Reads what FloatToStr writes, and the usual variations: blanks around, a leading '+', a
// lower-case 'e', an exponent sign '+', "inf", "infinity" and "nan" in any letter case. A value
// too large for the type is no number; one too small becomes a denormal or zero.
KORVANE_PLATFORM_EXPORT bool TryStrToFloat(std::string_view Text, long double& Value);
// As above, raising EConvertError "'%s' is not a valid floating point value".
KORVANE_PLATFORM_EXPORT long double StrToFloat(std::string_view Text);

// The narrower conversion that texts of values take (an element's flag, for one): blanks around
// and the decimal form only, the same form as above, without the words for infinity and NaN. A
// value too large for a double is no number; one too small reads as zero.
KORVANE_PLATFORM_EXPORT bool TryStrToFloat(std::string_view Text, double& Value);

}  // namespace korvane
