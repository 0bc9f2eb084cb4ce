// tovu end to end, cases of Windows alone: the command line that the tool splits by its own rule,
// names with drive letters and either delimiter, file attributes, and list files that another
// process holds open.

#include "tool/ToolCases.h"
#include "tool/windows/ProcessRunner.h"

#include "support/windows/HeldFile.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace korvane::tooltest {
namespace {

const std::string kDocsList = FilterList(kDocs);
const std::string kNewList = FilterList(kNewDocsPictures, std::nullopt, false);
const std::string kMerged = FilterList(kDocsPictures);
// The list file had no Count: its entries are created first, Count last.
const std::string kCreated = kDeclaration + "\r\n" + CreatedList(kDocsPictures);

// The three files of a merge below Folder ("" or "name/"), before and after.
Files MergeInput(const std::string& folder, const std::string& newName = "new.xml") {
  return {{folder + "list.xml", kDocsList}, {folder + "list.old", kDocsList}, {folder + newName, kNewList}};
}
Files MergeOutput(const std::string& folder, const std::string& newName = "new.xml") {
  return {{folder + "list.xml", kMerged}, {folder + "list.old", kDocsList}, {folder + newName, kNewList}};
}
Files With(Files files, const Files& more) {
  files.insert(more.begin(), more.end());
  return files;
}

std::string Replaced(std::string text, const std::string& key, const std::string& value) {
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}

// ---- The raw command line ----

struct LineCase {
  const char* name;
  // The command line after the program's name. "{dir}" stands for the case's folder as the
  // system names it (drive letter, backslashes), "{dir/}" for the same with forward slashes.
  std::string arguments;
  Files before;
  std::string output;
  int exitCode;
  std::optional<Files> after;  // every entry of the folder afterwards; nullopt: as before
  std::string workFolder = {};  // below the case's folder; empty: the folder itself
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

std::vector<LineCase> PathCases() {
  const Files lists = With(MergeInput("lists/"), {{"run/", ""}});
  const Files merged = With(MergeOutput("lists/"), {{"lists/", ""}, {"run/", ""}});
  const Files dotted = {{"sub.d/list", "not read"}, {"sub.d/list.old", kDocsList}, {"new.xml", kNewList}};
  const Files dottedAfter = With(dotted, {{"sub.d/", ""}, {"sub.d/list.xml", kCreated}});
  return {
      // The tool runs in another folder, so only the absolute names can find the lists.
      {"DriveLetterAndBackslashes", R"(-compact {dir}\lists\list.xml {dir}\lists\new.xml)", lists, "", 0, merged,
       "run"},
      {"DriveLetterAndForwardSlashes", "-compact {dir/}/lists/list.xml {dir/}/lists/new.xml", lists, "", 0, merged,
       "run"},
      {"DelimitersMixed", R"(-compact {dir}/lists\list.xml ..\lists/new.xml)", lists, "", 0, merged, "run"},
      {"RelativeBackslashes", R"(-compact lists\list.xml .\lists\new.xml)", lists, "", 0, merged},
      {"RelativeForwardSlashes", "-compact lists/list.xml ./lists/new.xml", lists, "", 0, merged},
      // The old list's name replaces an extension only after the last delimiter of either kind.
      {"DotInFolderBackslash", R"(-compact sub.d\list new.xml)", dotted, "", 0, dottedAfter},
      {"DotInFolderForwardSlash", "-compact sub.d/list new.xml", dotted, "", 0, dottedAfter},
  };
}

std::vector<LineCase> SplittingCases() {
  const Files plain = MergeInput("");
  const Files plainAfter = MergeOutput("");
  const Files blanks = MergeInput("my lists/", "new list.xml");
  const Files blanksAfter = With(MergeOutput("my lists/", "new list.xml"), {{"my lists/", ""}});
  return {
      {"QuotedNamesWithBlanks", R"(-compact "my lists\list.xml" "my lists\new list.xml")", blanks, "", 0,
       blanksAfter},
      {"QuotedStretchesInsideArguments", R"(-compact my" "lists\list.xml "my "lists\"new list".xml)", blanks, "", 0,
       blanksAfter},
      {"UnclosedQuoteRunsToTheEnd", R"(-compact "my lists\list.xml" "my lists\new list.xml)", blanks, "", 0,
       blanksAfter},
      {"BlankOutsideQuotesSplits", R"(-compact my lists\list.xml "my lists\new list.xml")", blanks, kRejection, 0,
       std::nullopt},
      {"QuotedLineIsOneArgument", R"("-compact list.xml new.xml")", plain, kRejection, 0, std::nullopt},
      // An empty pair where an argument starts is no argument: the line does not end there.
      {"EmptyPairsSkipped", R"("" -compact "" "" list.xml "" new.xml)", plain, "", 0, plainAfter},
      {"EmptyPairBeforeArgumentSkipped", R"(-compact ""list.xml ""new.xml)", plain, "", 0, plainAfter},
      {"EmptyPairInsideArgumentDropped", R"(-com""pact list.xml new"".xml)", plain, "", 0, plainAfter},
      {"ControlBytesSeparate", "\t-compact\x01list.xml \x1f\t new.xml\x02", plain, "", 0, plainAfter},
      // So RunTool cannot hand over an empty argument: it arrives as a pair, and is skipped.
      {"EmptyArgumentSkipped", JoinCommandLine({"-compact", "", "list.xml", "new.xml"}), plain, "", 0, plainAfter},
      // Standard output takes the help text's bytes as they are: "\n\r" stays, no CR is added.
      {"QuotedHelp", R"("/?")", plain, kHelp, 0, std::nullopt},
  };
}

using ToolCommandLineTest = ToolFolderTest<LineCase>;

TEST_P(ToolCommandLineTest, OutputExitCodeAndFiles) {
  const LineCase& c = GetParam();
  const std::string& dir = folder_.Path();
  ASSERT_TRUE(dir.size() > 3 && std::isalpha(static_cast<unsigned char>(dir[0])) && dir.compare(1, 2, ":\\") == 0)
      << "not a name with a drive letter: " << dir;
  std::string forward = dir;
  std::replace(forward.begin(), forward.end(), '\\', '/');
  const std::string arguments = Replaced(Replaced(c.arguments, "{dir}", dir), "{dir/}", forward);
  WriteFiles(dir, c.before);
  const Files before = ReadFiles(dir);
  const ToolRun run = RunToolCommandLine(c.workFolder.empty() ? dir : folder_.File(c.workFolder), arguments);
  EXPECT_TRUE(MatchesReport(run.output, c.output)) << "arguments: " << arguments << "\noutput:\n"
                                                   << run.output << "\nexpected:\n" << c.output;
  EXPECT_EQ(run.exitCode, c.exitCode) << "arguments: " << arguments;
  EXPECT_EQ(ReadFiles(dir), c.after ? *c.after : before) << "arguments: " << arguments;
}

INSTANTIATE_TEST_SUITE_P(Paths, ToolCommandLineTest, ::testing::ValuesIn(PathCases()), CaseName<LineCase>);
INSTANTIATE_TEST_SUITE_P(Splitting, ToolCommandLineTest, ::testing::ValuesIn(SplittingCases()), CaseName<LineCase>);

// ---- File attributes ----

struct AttributeCase {
  const char* name;
  DWORD attributes;  // given to the list file before the run
  bool merges;       // whether the list file is replaced; either way its attributes stay
};

void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.name; }

using ToolAttributeTest = ToolFolderTest<AttributeCase>;

TEST_P(ToolAttributeTest, ListFileKeepsItsAttributes) {
  const AttributeCase& c = GetParam();
  WriteFiles(folder_.Path(), MergeInput(""));
  const std::string list = folder_.File("list.xml");
  ASSERT_TRUE(::SetFileAttributesA(list.c_str(), c.attributes));
  // As the system reports them: it may add attributes of its own (ARCHIVE).
  const DWORD attributes = ::GetFileAttributesA(list.c_str());
  ASSERT_EQ(attributes & c.attributes, c.attributes);
  const Files before = ReadFiles(folder_.Path());
  const ToolRun run = RunTool(folder_.Path(), {"-compact", "list.xml", "new.xml"});
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFiles(folder_.Path()), c.merges ? MergeOutput("") : before);
  EXPECT_EQ(::GetFileAttributesA(list.c_str()), attributes);
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, ToolAttributeTest,
    ::testing::Values(AttributeCase{"ReadOnly", FILE_ATTRIBUTE_READONLY, false},
                      AttributeCase{"ReadOnlyHidden", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, false},
                      AttributeCase{"Hidden", FILE_ATTRIBUTE_HIDDEN, true},
                      AttributeCase{"System", FILE_ATTRIBUTE_SYSTEM, true},
                      AttributeCase{"HiddenSystem", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, true},
                      AttributeCase{"Archive", FILE_ATTRIBUTE_ARCHIVE, true}),
    CaseName<AttributeCase>);

// ---- List files held open by another process ----

enum class Hold { WholeRun, BrieflyAtTheReplace };

enum class Outcome {
  Merged,
  CannotOpen,  // the list file could not be opened, to load it or to replace it
};

struct HeldCase {
  const char* name;
  DWORD share;  // what the holder lets others do meanwhile
  Hold hold;
  Outcome outcome;  // unless merged, every file stays as it was and no new one is left behind
};

std::string ExpectedOutput(Outcome outcome) {
  switch (outcome) {
    case Outcome::Merged: return "";
    case Outcome::CannotOpen: return Report("EFOpenError", "Cannot open file list.xml");
  }
  return {};
}

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

using ToolHeldFileTest = ToolFolderTest<HeldCase>;

TEST_P(ToolHeldFileTest, MergedOrReported) {
  const HeldCase& c = GetParam();
  const std::vector<std::string> merge = {"-compact", "list.xml", "new.xml"};
  WriteFiles(folder_.Path(), MergeInput(""));
  const Files before = ReadFiles(folder_.Path());

  // How long a whole run of the tool takes here, most of it the start of the process. Released
  // that long plus a margin after the start, the hold still covers the moment the tool comes to
  // replace the list file (just before its end), and ends well inside the tool's two seconds of
  // retries.
  std::chrono::milliseconds holdFor{0};
  if (c.hold == Hold::BrieflyAtTheReplace) {
    const korvane::testing::TempFolder twin(std::string("tovu-tool-twin-") + c.name);
    WriteFiles(twin.Path(), MergeInput(""));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunTool(twin.Path(), merge).exitCode, 0);
    holdFor = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start) +
              std::chrono::milliseconds(300);
  }

  korvane::testing::THeldFile held(folder_.File("list.xml"), c.share);
  ASSERT_TRUE(held.IsHeld()) << "error " << ::GetLastError();
  std::thread releaser;
  if (c.hold == Hold::BrieflyAtTheReplace) releaser = korvane::testing::ReleaseLater(held, holdFor);
  const ToolRun run = RunTool(folder_.Path(), merge);
  if (releaser.joinable()) releaser.join();
  held.Release();

  const bool merged = c.outcome == Outcome::Merged;
  const std::string expected = ExpectedOutput(c.outcome);
  EXPECT_TRUE(MatchesReport(run.output, expected)) << "output:\n" << run.output << "\nexpected:\n" << expected;
  EXPECT_EQ(run.exitCode, merged ? 0 : 1);
  EXPECT_EQ(ReadFiles(folder_.Path()), merged ? MergeOutput("") : before);
}

INSTANTIATE_TEST_SUITE_P(
    HeldOpen, ToolHeldFileTest,
    ::testing::Values(
        // The system moves no file over one that is open, however it is shared; once the retries
        // run out, the held file is moved aside (it shares deleting) and the new one takes its name.
        HeldCase{"SharingEverything", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, Hold::WholeRun,
                 Outcome::Merged},
        // Readable, so the lists load, but not writable: the retries run out at the open.
        HeldCase{"SharingReadingOnly", FILE_SHARE_READ, Hold::WholeRun, Outcome::CannotOpen},
        // Not even readable: the list file fails to load, before anything is written.
        HeldCase{"SharingNothing", 0, Hold::WholeRun, Outcome::CannotOpen},
        // Let go while the tool retries: the merge goes through.
        HeldCase{"SharingReadingOnlyReleased", FILE_SHARE_READ, Hold::BrieflyAtTheReplace, Outcome::Merged}),
    CaseName<HeldCase>);

}  // namespace
}  // namespace korvane::tooltest
