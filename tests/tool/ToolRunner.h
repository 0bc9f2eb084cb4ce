#pragma once
// Runs the built tovu as a process of its own in a folder and collects what it leaves behind.
// Starting the process is system code: tool/posix/ProcessRunner.cpp, tool/windows/ProcessRunner.cpp.

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace korvane::tooltest {

// File name (relative to the folder, '/' between folders) -> content; folders are listed with a
// trailing "/".
using Files = std::map<std::string, std::string>;

struct ToolRun {
  std::string output;    // standard output
  int exitCode = -1;     // -1 when the process did not start or did not exit normally
  bool stopped = false;  // stopped by the time bound of RunToolBounded
};

// Bounds for a run that must end by itself, whatever its input: the process is stopped after
// Seconds, and where the host can cap it (POSIX, not under the sanitizers, which reserve vast
// address space) its address space is capped at MemoryBytes. Generous on purpose: they tell a
// hang or a runaway allocation, not a slow run.
struct RunBounds {
  unsigned seconds = 120;
  unsigned long long memoryBytes = 2ULL << 30;
};

// The tovu binary named by the environment variable TOVU_BINARY, made absolute against the test
// program's working folder (the tool runs in folders of its own); empty when the variable is not set.
std::string ToolBinary();

// The module the tool's exception report names: its executable's file name on this host.
std::string ModuleName();

// Runs the binary with Args (after the program's name) in the folder Dir. Each argument reaches
// the tool as it is, with one exception on Windows, where the tool splits the command line
// itself: an empty argument becomes the pair "", which the tool skips.
ToolRun RunTool(const std::string& Dir, const std::vector<std::string>& Args);
// RunTool within Bounds.
ToolRun RunToolBounded(const std::string& Dir, const std::vector<std::string>& Args, const RunBounds& Bounds);

// Writes Content into the folder ("name/" makes a folder), and reads every entry back. An entry
// that is neither a file nor a folder (a pipe) is listed as "name|" and never opened.
void WriteFiles(const std::string& Dir, const Files& Content);
Files ReadFiles(const std::string& Dir);

// Whether Actual is Expected with each "{addr}" standing for the fixed-width hexadecimal
// address of the exception report.
bool MatchesReport(const std::string& Actual, const std::string& Expected);

// Text lines joined, each ended by CR LF.
std::string Lines(std::initializer_list<std::string> Lines);

}  // namespace korvane::tooltest
