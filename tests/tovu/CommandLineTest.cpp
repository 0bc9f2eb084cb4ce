/*
 * Checks command-line handling from raw arguments to exit value. RunCommandLine receives the
 * parameters, an output stream and a merge callback, and returns whether it accepted the line;
 * RunEntry takes the same three, turns a refusal into the rejection text and returns 0 in both
 * cases. The callbacks here record, ignore or fail the request, so no list file changes and the
 * table's cases can share one temporary folder.
 */
#include "tovu/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korvane {
namespace {

namespace fs = std::filesystem;

const std::string kHelp = std::string(BannerText) + std::string(HelpText) + "\r\n";
const std::string kRejection = std::string(BannerText) + "Invalid Command Line Argument\r\n";

TEST(CommandLineTextTest, TextsAreByteForByte) {
  // 27 is the length of the title with its two line breaks, 2 + 23 + 2. The search below starts
  // there, so the next line break it finds has to be the one that ends the banner.
  EXPECT_EQ(BannerText.substr(0, 27), "\r\nKorvane Filters Manager\r\n");
  EXPECT_EQ(BannerText.substr(BannerText.size() - 2), "\r\n");
  EXPECT_EQ(BannerText.find("\r\n", 27), BannerText.size() - 2);  // exactly one notice line
  EXPECT_EQ(HelpText,
            "tovu.exe -compact <xmlfile> <newfile>: Update filters list.\n\r"
            "tovu.exe -?: Show help\n\r");
}

struct MatchCase {
  const char* argument;
  const char* option;
  bool matches;
};

// The switch character is compared as it stands: "/compact" does not match "-compact", so a caller
// that accepts both spellings has to ask for both. The whole argument counts, so the shorter
// "-comp" and the longer "-compactx" fail alike.
const MatchCase kMatchCases[] = {
    {"-compact", "-compact", true},  {"-COMPACT", "-compact", true}, {"-CoMpAcT", "-compact", true},
    {"/Compact", "/compact", true},  {"-?", "-?", true},             {"/?", "/?", true},
    {"-comp", "-compact", false},    {"-compactx", "-compact", false}, {"compact", "-compact", false},
    {"/compact", "-compact", false}, {"-?", "/?", false},            {"", "-?", false},
    // Only a to z fold: a byte that the C library would fold in another locale stays as it is.
    {"-\xe9", "-\xc9", false},
};

TEST(MatchesOptionTest, FoldsOnlyLettersAndComparesWhole) {
  for (const MatchCase& c : kMatchCases) {
    EXPECT_EQ(MatchesOption(c.argument, c.option), c.matches) << c.argument << " vs " << c.option;
  }
}

// A temporary folder with list.xml, new.xml and a folder dir.
class CommandLineTest : public testing::Test {
protected:
  void SetUp() override {
    // The process id and the test's name keep overlapping runs out of each other's folder. An id
    // can come round again, hence the removal before the folder is made.
    dir_ = fs::temp_directory_path() /
           ("tovu-cmdline-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "dir");
    // Each temporary stream closes at the end of its statement, so both files are complete before
    // the test body uses them.
    std::ofstream(dir_ / "list.xml") << "x";
    std::ofstream(dir_ / "new.xml") << "y";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Words name files relative to the folder when they begin with "@".
  std::vector<std::string> Params(const std::vector<std::string>& words) const {
    // Element 0 stands for the program and moves the words up by one, which is why the merge names
    // are later compared at indexes 1 to 3. "@list.xml" becomes the path of list.xml in the
    // folder; an empty word stays empty.
    std::vector<std::string> params{"tovu"};
    for (const std::string& w : words) params.push_back(!w.empty() && w[0] == '@' ? (dir_ / w.substr(1)).string() : w);
    return params;
  }

  struct Call {
    std::string oldList, newList, listFile;
  };

  fs::path dir_;
};

struct RunCase {
  const char* name;
  std::vector<std::string> words;
  bool result;
  bool help;                        // the help text was printed
  std::vector<std::string> merge;   // old, new, list as words; empty when no merge
};

// The words after -compact are taken as files, even if they look like options: in HelpInFileSlot
// "-?" is the list file, so the line is refused without help. In OptionInFileSlot the option is
// the second word, which leaves new.xml as the list file and no new list. The old list's name
// comes from the list file, list.xml giving list.old, and that file need not exist.
const RunCase kRunCases[] = {
    {"NoArguments", {}, false, false, {}},
    {"UnknownWord", {"foo"}, false, false, {}},
    {"Merge", {"-compact", "@list.xml", "@new.xml"}, true, false, {"@list.old", "@new.xml", "@list.xml"}},
    {"MergeUpperCase", {"/COMPACT", "@list.xml", "@new.xml"}, true, false, {"@list.old", "@new.xml", "@list.xml"}},
    {"MergeMixedCase", {"-Compact", "@list.xml", "@new.xml"}, true, false, {"@list.old", "@new.xml", "@list.xml"}},
    {"HelpAlone", {"-?"}, true, true, {}},
    {"HelpSecond", {"x", "/?"}, true, true, {}},
    {"FirstMatchDecides", {"-?", "-compact", "@list.xml", "@new.xml"}, true, true, {}},
    {"HelpInFileSlot", {"-compact", "-?", "@new.xml"}, false, false, {}},
    {"OptionInFileSlot", {"@list.xml", "-compact", "@new.xml"}, false, false, {}},
    {"NewListMissing", {"-compact", "@list.xml"}, false, false, {}},
    {"NewListAbsentFile", {"-compact", "@list.xml", "@none.xml"}, false, false, {}},
    {"ListFileAbsent", {"-compact", "@none.xml", "@new.xml"}, false, false, {}},
    {"ListFileIsFolder", {"-compact", "@dir", "@new.xml"}, false, false, {}},
    {"NewListIsFolder", {"-compact", "@list.xml", "@dir"}, false, false, {}},
    {"ExtraIgnored", {"-compact", "@list.xml", "@new.xml", "extra"}, true, false, {"@list.old", "@new.xml", "@list.xml"}},
    {"PrefixDoesNotMatch", {"-comp", "@list.xml", "@new.xml"}, false, false, {}},
    {"SameFileTwice", {"/compact", "@new.xml", "@new.xml"}, true, false, {"@new.old", "@new.xml", "@new.xml"}},
};

TEST_F(CommandLineTest, RunsTheFirstMatchingOption) {
  for (const RunCase& c : kRunCases) {
    SCOPED_TRACE(c.name);
    std::vector<Call> calls;
    std::ostringstream out;
    const auto params = Params(c.words);
    const bool result = RunCommandLine(params, out, [&](const std::string& o, const std::string& n, const std::string& l) {
      calls.push_back({o, n, l});
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(out.str(), c.help ? kHelp : "");
    if (c.merge.empty()) {
      EXPECT_TRUE(calls.empty());
    } else {
      const auto expected = Params(c.merge);
      // Ends the test on a mismatch, because the lines below read calls[0].
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].oldList, expected[1]);
      EXPECT_EQ(calls[0].newList, expected[2]);
      EXPECT_EQ(calls[0].listFile, expected[3]);
    }

    // The entry adds the rejection text exactly when the command line is rejected.
    std::ostringstream entryOut;
    EXPECT_EQ(RunEntry(params, entryOut, [](const std::string&, const std::string&, const std::string&) {}), 0);
    EXPECT_EQ(entryOut.str(), c.result ? (c.help ? kHelp : "") : kRejection);
  }
}

// A merge that fails is not a refused command line: the exception leaves RunEntry still a
// runtime_error, with neither banner nor rejection text written.
TEST_F(CommandLineTest, MergeFailurePassesThrough) {
  std::ostringstream out;
  const auto params = Params({"-compact", "@list.xml", "@new.xml"});
  EXPECT_THROW(RunEntry(params, out,
                        [](const std::string&, const std::string&, const std::string&) { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_EQ(out.str(), "");
}

// An empty argument ends the list and takes the rest with it, so "b" is dropped in argv2. Element
// 0 is exempt: the empty program name in argv3 still lets "-?" through, and a count of 0 gives one
// empty element.
TEST(ParamsFromArgvTest, StopsAtTheFirstEmptyArgument) {
  const char* argv1[] = {"tovu", "-compact", "a", "b"};
  EXPECT_EQ(ParamsFromArgv(4, argv1), (std::vector<std::string>{"tovu", "-compact", "a", "b"}));
  const char* argv2[] = {"tovu", "-compact", "", "b"};
  EXPECT_EQ(ParamsFromArgv(4, argv2), (std::vector<std::string>{"tovu", "-compact"}));
  const char* argv3[] = {"", "-?"};
  EXPECT_EQ(ParamsFromArgv(2, argv3), (std::vector<std::string>{"", "-?"}));
  EXPECT_EQ(ParamsFromArgv(0, nullptr), (std::vector<std::string>{""}));
}

}  // namespace
}  // namespace korvane
