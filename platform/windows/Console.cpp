/*
 * Gives access to the process's raw command line, switches standard output to untranslated bytes,
 * and re-encodes ANSI text for the console.
 */
#include "platform/Console.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace korvane {

std::optional<std::string> RawCommandLine() {
  const char* line = ::GetCommandLineA();
  return std::string(line != nullptr ? line : "");
}

void SetBinaryStandardOutput() {
  // What is already buffered must go out under the old mode, before the switch changes how line
  // ends are written.
  std::fflush(stdout);
  ::_setmode(::_fileno(stdout), _O_BINARY);
}

std::string ToConsoleCodePage(std::string_view Text) {
  if (Text.empty()) return {};
  // Without a console (output to a file or a pipe) the OEM code page of the system stands in.
  UINT codePage = ::GetConsoleOutputCP();
  if (codePage == 0) codePage = CP_OEMCP;
  const int size = static_cast<int>(Text.size());
  // There is no direct conversion between code pages, so the text passes through UTF-16. Each step
  // runs twice: once without a buffer to measure, then to fill.
  const int wideLength = ::MultiByteToWideChar(CP_ACP, 0, Text.data(), size, nullptr, 0);
  if (wideLength <= 0) return std::string(Text);
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, Text.data(), size, wide.data(), wideLength);
  const int length = ::WideCharToMultiByte(codePage, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string(Text);
  std::string converted(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(codePage, 0, wide.data(), wideLength, converted.data(), length, nullptr, nullptr);
  return converted;
}

}  // namespace korvane
