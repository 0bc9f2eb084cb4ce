#pragma once
// What the POSIX runner can do beyond the portable one.

#include "tool/ToolRunner.h"

#include <string>
#include <vector>

namespace korvane::tooltest {

// RunTool with every file the process writes capped at FileSizeLimit bytes, as a full disk
// would: a write past the limit fails with EFBIG instead of killing the process.
ToolRun RunToolWithFileSizeLimit(const std::string& Dir, const std::vector<std::string>& Args, long FileSizeLimit);

}  // namespace korvane::tooltest
