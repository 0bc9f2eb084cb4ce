#pragma once
// Floats to and from text in the C locale ('.' as the decimal separator) whatever locale the
// process has set. The run time's printf and strtold follow the process locale on every host;
// the system's own code pins them, each host in its own way.

#include <string>
#include <string_view>

namespace korvane {

// Value as printf's "%.<Precision>Lg" writes it in the C locale.
std::string PrintFloatC(long double Value, int Precision);

// Reads Text, a decimal number already checked to be [sign] digits [. digits] [(e|E) [sign]
// digits], as strtold does in the C locale. False when it is too large for the type; a value
// too small becomes a denormal or zero.
bool ReadFloatC(std::string_view Text, long double& Value);

}  // namespace korvane
