/*
 * On POSIX no raw command line is offered, and console text passes through unchanged.
 */
#include "platform/Console.h"

namespace korvane {

std::optional<std::string> RawCommandLine() { return std::nullopt; }

void SetBinaryStandardOutput() {}

std::string ToConsoleCodePage(std::string_view Text) { return std::string(Text); }

}  // namespace korvane
