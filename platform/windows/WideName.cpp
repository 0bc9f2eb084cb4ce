/*
 * Converts text between narrow and wide form, asking the system for the length first, then filling
 * a string of exactly that size.
 */
#include "platform/windows/WideName.h"

#include <windows.h>

namespace korvane::windows {

std::wstring Wide(std::string_view Text) {
  // The system call treats a zero source length as an error.
  if (Text.empty()) return {};
  const int length = ::MultiByteToWideChar(CP_ACP, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, Text.data(), static_cast<int>(Text.size()), wide.data(), length);
  return wide;
}

// Characters the code page lacks become substitutes, so Wide may not restore the original name.
std::string Narrow(std::wstring_view Text) {
  if (Text.empty()) return {};
  const int length =
      ::WideCharToMultiByte(CP_ACP, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, Text.data(), static_cast<int>(Text.size()), narrow.data(), length, nullptr,
                        nullptr);
  return narrow;
}

}  // namespace korvane::windows
