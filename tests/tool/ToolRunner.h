#pragma once
// Runs the built tovu as a process of its own in a folder and collects what it leaves behind.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvane::tooltest {

// File name (relative to the folder) -> content; folders are listed with a trailing "/".
using Files = std::map<std::string, std::string>;

struct ToolRun {
  std::string output;  // standard output
  int exitCode = -1;   // -1 when the process did not exit normally
};

// The tovu binary named by the environment variable TOVU_BINARY.
std::string ToolBinary();

// Runs the binary with Args (after the program's name) in the folder Dir. A FileSizeLimit
// caps the size of every file the process writes, as a full disk would.
ToolRun RunTool(const std::string& Dir, const std::vector<std::string>& Args,
                std::optional<long> FileSizeLimit = std::nullopt);

// A fresh empty folder below the temporary-files folder, and its removal.
std::string MakeTempFolder(const std::string& Tag);
void RemoveFolder(const std::string& Dir);

// Writes Content into the folder ("name/" makes a folder), and reads every entry back.
void WriteFiles(const std::string& Dir, const Files& Content);
Files ReadFiles(const std::string& Dir);

// Whether Actual is Expected with each "{addr}" standing for the fixed-width hexadecimal
// address of the exception report.
bool MatchesReport(const std::string& Actual, const std::string& Expected);

// Text lines joined, each ended by CR LF.
std::string Lines(std::initializer_list<std::string> Lines);

}  // namespace korvane::tooltest
