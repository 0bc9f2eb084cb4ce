#pragma once
// What the Windows runner can do beyond the portable one.

#include "tool/ToolRunner.h"

#include <string>
#include <vector>

namespace korvane::tooltest {

// Runs the binary in the folder Dir with the command line "<binary> Arguments": the text after
// the program's name reaches the tool as it is, for the tool to split by its own rule.
ToolRun RunToolCommandLine(const std::string& Dir, const std::string& Arguments);
// The same within Bounds, when given.
ToolRun RunCommandLine(const std::string& Dir, const std::string& Arguments, const RunBounds* Bounds);

// The command-line text that the tool splits back into Args: an argument that is empty or holds
// a byte 1..32 is put in double quotes. (The tool skips an empty pair, and no argument can hold a
// double quote, since the tool drops every one.)
std::string JoinCommandLine(const std::vector<std::string>& Args);

}  // namespace korvane::tooltest
