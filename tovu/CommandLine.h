#pragma once
// The tool's command line: the option table, how an argument matches an option, the texts the
// tool prints, and the run of one command line.

#include <array>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

enum TCommandAction { caMerge, caHelp };

struct TCommandOption {
  std::string_view Text;
  TCommandAction Action;
};

// The position in the table decides nothing but the action; the search stops after the last.
inline constexpr std::array<TCommandOption, 4> CommandOptions = {{
    {"-compact", caMerge},
    {"/compact", caMerge},
    {"-?", caHelp},
    {"/?", caHelp},
}};

// Console texts, byte for byte. The help text's lines end LF CR, as the tool always wrote them.
inline constexpr std::string_view LineEnd = "\r\n";
inline constexpr std::string_view BannerText =
    "\r\nKorvane Filters Manager\r\nCopyright (C) Korvane. All rights reserved.\r\n";
inline constexpr std::string_view HelpText =
    "tovu.exe -compact <xmlfile> <newfile>: Update filters list.\n\r"
    "tovu.exe -?: Show help\n\r";
inline constexpr std::string_view RejectionLine = "Invalid Command Line Argument";

// Whole-text comparison after upper-casing the letters a to z of both sides.
bool MatchesOption(std::string_view Argument, std::string_view Option);

// An existing directory entry that is not a folder; the empty name never names one.
bool IsExistingFile(const std::string& FileName);

// The merge: old-list name, new-list name, list file name.
using TMergeFilterListsProc = std::function<void(
    const std::string& OldListName, const std::string& NewListName, const std::string& ListFileName)>;

// Params holds the program's path in element 0 and the arguments after it. Runs the option
// named by the first argument that matches one: prints the banner and help text, or checks
// arguments 2 and 3 and calls Merge. Returns false when the command line is rejected (it prints
// nothing then). Exceptions of Merge pass through.
bool RunCommandLine(std::span<const std::string> Params, std::ostream& Output,
                    const TMergeFilterListsProc& Merge);

// The program's work: RunCommandLine, and the rejection text when it returns false. Returns the
// exit code, 0; exceptions pass through to the caller, which reports them.
int RunEntry(std::span<const std::string> Params, std::ostream& Output, const TMergeFilterListsProc& Merge);

// The parameters from argv: the arguments end before the first empty one, as the argument
// count of a split command line does.
std::vector<std::string> ParamsFromArgv(int Argc, const char* const* Argv);

}  // namespace korvane
