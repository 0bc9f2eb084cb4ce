/*
 * Picks an action from the first argument that matches an entry of the option table, then either
 * prints the help or hands three file names to the merge callback. RunEntry wraps RunCommandLine
 * and turns its false into a printed rejection. ParamsFromArgv builds the parameter list in the
 * layout both expect.
 */
#include "tovu/CommandLine.h"

#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "tovu/OldListName.h"

namespace korvane {

bool MatchesOption(std::string_view Argument, std::string_view Option) {
  if (Argument.size() != Option.size()) return false;
  for (std::size_t i = 0; i < Argument.size(); ++i) {
    if (UpCase(Argument[i]) != UpCase(Option[i])) return false;
  }
  return true;
}

bool IsExistingFile(const std::string& FileName) { return FileExists(FileName); }

bool RunCommandLine(std::span<const std::string> Params, std::ostream& Output,
                    const TMergeFilterListsProc& Merge) {
  // Doubles as the highest valid index into Params. The empty test keeps the unsigned subtraction
  // from wrapping round to a huge count.
  const std::size_t count = Params.empty() ? 0 : Params.size() - 1;
  if (count == 0) return false;
  // An absent argument is the empty name.
  auto param = [&](std::size_t i) -> std::string { return i <= count ? Params[i] : std::string(); };

  for (std::size_t i = 1; i <= count; ++i) {
    for (const TCommandOption& option : CommandOptions) {
      if (!MatchesOption(Params[i], option.Text)) continue;
      if (option.Action == caMerge) {
        // For -compact a.xml b.xml these are a.xml and b.xml. A missing one is the empty name,
        // which fails the check below before Merge is called.
        const std::string listFile = param(2);
        const std::string newList = param(3);
        if (!IsExistingFile(listFile) || !IsExistingFile(newList)) return false;
        Merge(OldListName(listFile), newList, listFile);
      } else {
        std::string text(BannerText);
        text += HelpText;
        Output << text << LineEnd;
      }
      return true;
    }
  }
  return false;
}

int RunEntry(std::span<const std::string> Params, std::ostream& Output, const TMergeFilterListsProc& Merge) {
  if (!RunCommandLine(Params, Output, Merge)) {
    std::string text(BannerText);
    text += RejectionLine;
    Output << text << LineEnd;
  }
  return 0;
}

std::vector<std::string> ParamsFromArgv(int Argc, const char* const* Argv) {
  std::vector<std::string> params;
  params.emplace_back(Argc > 0 && Argv[0] ? Argv[0] : "");
  // The arguments tool, -?, an empty one and x give just tool and -?.
  for (int i = 1; i < Argc && Argv[i] && Argv[i][0] != '\0'; ++i) params.emplace_back(Argv[i]);
  return params;
}

}  // namespace korvane
