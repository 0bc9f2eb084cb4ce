#pragma once
// File names cross to the system's wide-character calls converted from the ANSI code page, the
// character set of every text of the system; the wide calls also take names beyond MAX_PATH.

#include <string>
#include <string_view>

namespace korvane::windows {

std::wstring Wide(std::string_view Text);
std::string Narrow(std::wstring_view Text);

}  // namespace korvane::windows
