#pragma once
// The process and its console: the command line as the system hands it over, and standard output.

#include "platform/Export.h"

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// The command line as one text where the system hands it over whole (Windows: the program's
// name and its arguments, to be split by the program's own rule); nothing where it arrives split
// into arguments already (POSIX: argv, split by the shell).
KORVANE_PLATFORM_EXPORT std::optional<std::string> RawCommandLine();

// Makes standard output take bytes as they are, with no translation of line ends. Call before
// anything is written.
KORVANE_PLATFORM_EXPORT void SetBinaryStandardOutput();

// Text in the system's ANSI code page converted to the console's OEM code page; unchanged where
// the system has no such distinction.
KORVANE_PLATFORM_EXPORT std::string ToConsoleCodePage(std::string_view Text);

}  // namespace korvane
