// tovu end to end: each case runs the built binary on files in a fresh folder and compares
// standard output, the exit code and every file afterwards, byte for byte.

#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace korvane::tooltest {
namespace {

const std::string kBanner = "\r\nKorvane Filters Manager\r\nCopyright (C) Korvane. All rights reserved.\r\n";
const std::string kHelp = kBanner +
                          "tovu.exe -compact <xmlfile> <newfile>: Update filters list.\n\r"
                          "tovu.exe -?: Show help\n\r\r\n";
const std::string kRejection = kBanner + "Invalid Command Line Argument\r\n";
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>";

struct Entry {
  std::string name, include, exclude;
};

std::string Value(const std::string& indent, const std::string& tag, const std::string& value) {
  return indent + (value.empty() ? "<" + tag + "/>" : "<" + tag + ">" + value + "</" + tag + ">") + "\r\n";
}

std::string EntryLines(std::size_t index, const Entry& e, const std::string& indent = "  ") {
  const std::string tag = std::to_string(index);
  return indent + "<" + tag + ">\r\n" + Value(indent + "  ", "Name", e.name) +
         Value(indent + "  ", "Include", e.include) + Value(indent + "  ", "Exclude", e.exclude) + indent + "</" +
         tag + ">\r\n";
}

// A filter list in the layout the tool writes: declaration, Count first, entries numbered on.
std::string FilterList(const std::vector<Entry>& entries, std::optional<std::string> count = std::nullopt,
                       bool declaration = true) {
  std::string text = declaration ? kDeclaration + "\r\n" : "";
  text += "<Filters>\r\n";
  text += Value("  ", "Count", count ? *count : std::to_string(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) text += EntryLines(i, entries[i]);
  return text + "</Filters>\r\n";
}

// The merged list as it comes out of a document that had no Count: the entries are created
// first, Count last; Indent is the indentation of the Filters element.
std::string CreatedList(const std::vector<Entry>& entries, const std::string& indent = "") {
  std::string text = indent + "<Filters>\r\n";
  for (std::size_t i = 0; i < entries.size(); ++i) text += EntryLines(i, entries[i], indent + "  ");
  text += Value(indent + "  ", "Count", std::to_string(entries.size()));
  return text + indent + "</Filters>\r\n";
}

std::string Report(const std::string& className, const std::string& message) {
  return "Exception " + className + " in module tovu at {addr}.\r\n" + message + ".\r\n\r\n";
}

const std::vector<Entry> kDocs = {{"Documents", "*.doc;*.txt", ""}};
const std::vector<Entry> kNewDocsPictures = {{"Documents", "*.doc", "~*.doc"}, {"Pictures", "*.jpg;*.png", ""}};
const std::vector<Entry> kDocsPictures = {{"Documents", "*.doc;*.txt", ""}, {"Pictures", "*.jpg;*.png", ""}};

struct ToolCase {
  const char* name;
  std::vector<std::string> words;  // after the program's name; the folder is the working folder
  Files before;
  std::string output;              // "{addr}" stands for the report's address
  int exitCode;
  std::optional<Files> after;      // every entry of the folder afterwards; nullopt: as before
  std::optional<long> fileSizeLimit = std::nullopt;
};

std::vector<ToolCase> CommandLineCases() {
  const Files lists = {{"list.xml", FilterList(kDocs)}, {"new.xml", FilterList(kNewDocsPictures)}};
  Files listsAndFolder = lists;
  listsAndFolder["dir/"] = "";
  return {
      {"NoArguments", {}, lists, kRejection, 0, std::nullopt},
      {"UnknownWord", {"foo"}, lists, kRejection, 0, std::nullopt},
      {"HelpAlone", {"-?"}, lists, kHelp, 0, std::nullopt},
      {"HelpSlashSecond", {"x", "/?"}, lists, kHelp, 0, std::nullopt},
      {"HelpFirstDecides", {"-?", "-compact", "list.xml", "new.xml"}, lists, kHelp, 0, std::nullopt},
      {"HelpInFileSlot", {"-compact", "-?", "new.xml"}, lists, kRejection, 0, std::nullopt},
      {"OptionInFileSlot", {"list.xml", "-compact", "new.xml"}, lists, kRejection, 0, std::nullopt},
      {"NewListAbsent", {"-compact", "list.xml"}, lists, kRejection, 0, std::nullopt},
      {"NewListMissingFile", {"-compact", "list.xml", "none.xml"}, lists, kRejection, 0, std::nullopt},
      {"ListFileMissing", {"-compact", "none.xml", "new.xml"}, lists, kRejection, 0, std::nullopt},
      {"ListFileIsFolder", {"-compact", "dir", "new.xml"}, listsAndFolder, kRejection, 0, std::nullopt},
      {"NewListIsFolder", {"-compact", "list.xml", "dir"}, listsAndFolder, kRejection, 0, std::nullopt},
      {"PrefixIsNoOption", {"-comp", "list.xml", "new.xml"}, lists, kRejection, 0, std::nullopt},
      {"EmptyArgumentEndsTheLine", {"-compact", "", "list.xml", "new.xml"}, lists, kRejection, 0, std::nullopt},
  };
}

std::vector<ToolCase> MergeCases() {
  const std::string docsList = FilterList(kDocs);
  const std::string newList = FilterList(kNewDocsPictures, std::nullopt, false);
  const std::string merged = FilterList(kDocsPictures);
  const std::vector<std::string> merge = {"-compact", "list.xml", "new.xml"};
  auto example = [&](const char* name, std::vector<std::string> words) {
    return ToolCase{name,
                    std::move(words),
                    {{"list.xml", docsList}, {"list.old", docsList}, {"new.xml", newList}},
                    "",
                    0,
                    Files{{"list.xml", merged}, {"list.old", docsList}, {"new.xml", newList}}};
  };

  const std::string abaOld = FilterList({{"A", "a1", ""}, {"B", "b1", ""}, {"A", "a2", "x"}});
  const std::string cacd = FilterList({{"C", "c", ""}, {"A", "new", ""}, {"C", "c2", ""}, {"", "e", ""}, {"D", "d", "dx"}});
  const std::string oldA = FilterList({{"A", "a", ""}});
  const std::string caseOld = FilterList({{"docs", "1", ""}});
  const std::string caseNew = FilterList({{"Docs", "2", ""}, {"docs", "3", ""}});
  const std::string fiveList = FilterList({{"1", "", ""}, {"2", "", ""}, {"3", "", ""}, {"4", "", ""}, {"5", "", ""}});
  const std::string threeOld = FilterList({{"x", "", ""}, {"y", "", ""}, {"z", "", ""}});
  const std::string yz = FilterList({{"Y", "y", ""}, {"Z", "z", ""}});
  const std::string xy = FilterList({{"X", "x", "x"}, {"Y", "old", ""}});
  const std::string amp = FilterList({{"Tom &amp; Jerry", "a&amp;b;&lt;c&gt;", "&#65;"}});
  const std::string rawBlanks = kDeclaration + "\r\n<Filters><Count>1</Count><0><Name>  Two   words</Name>"
                                               "<Include>\t*.a   *.b</Include><Exclude>x</Exclude></0></Filters>";

  // Elements the merge does not overwrite stay where they were.
  const std::string listWithExtras = Lines({kDeclaration, "<Filters>", "  <Version>7</Version>", "  <Count>1</Count>",
                                            "  <0>", "    <Name>Old</Name>", "    <Include>o</Include>",
                                            "    <Exclude/>", "    <Note>keep</Note>", "  </0>", "</Filters>"});
  const std::string listWithExtrasAfter =
      Lines({kDeclaration, "<Filters>", "  <Version>7</Version>", "  <Count>2</Count>", "  <0>",
             "    <Name>Documents</Name>", "    <Include>*.doc;*.txt</Include>", "    <Exclude/>",
             "    <Note>keep</Note>", "  </0>", "  <1>", "    <Name>Pictures</Name>", "    <Include>*.jpg;*.png</Include>",
             "    <Exclude/>", "  </1>", "</Filters>"});
  const std::string configRoot = Lines({kDeclaration, "<Config>", "  <Other>1</Other>", "</Config>"});
  const std::string configAfter =
      Lines({kDeclaration, "<Config>", "  <Other>1</Other>"}) + CreatedList(kDocsPictures, "  ") + "</Config>\r\n";
  const std::string configNewAfter = Lines({kDeclaration, "<Config>", "  <Other>1</Other>"}) +
                                     CreatedList(kNewDocsPictures, "  ") + "</Config>\r\n";
  const std::string sparse = "<Filters><Count>2147483647</Count><2147483647><Name>Beyond</Name></2147483647>"
                             "<2000000000><Name>Farther</Name><Include>g</Include></2000000000>"
                             "<007><Name>Padded</Name></007><x5><Name>Other</Name></x5>"
                             "<12><Name>Far</Name><Include>f</Include></12><3><Name>Documents</Name></3></Filters>";
  const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  const std::string utf8List = utf8 + "\r\n<Filters><Count>0</Count></Filters>\r\n";
  const std::string created = kDeclaration + "\r\n" + CreatedList(kDocsPictures);

  std::string mergedUtf8 = merged;
  mergedUtf8.replace(0, kDeclaration.size(), utf8);

  return {
      example("WorkedExample", merge),
      example("SlashUpperCase", {"/COMPACT", "list.xml", "new.xml"}),
      example("MixedCase", {"-Compact", "list.xml", "new.xml"}),
      example("ExtraArgumentIgnored", {"-compact", "list.xml", "new.xml", "extra"}),
      {"DuplicatesInPreviousKept", merge,
       {{"list.xml", FilterList({})}, {"list.old", abaOld}, {"new.xml", FilterList({})}},
       "", 0, Files{{"list.xml", abaOld}, {"list.old", abaOld}, {"new.xml", FilterList({})}}},
      {"EmptyAndKnownNewNamesDropped", merge,
       {{"list.xml", oldA}, {"list.old", oldA}, {"new.xml", cacd}},
       "", 0,
       Files{{"list.xml", FilterList({{"A", "a", ""}, {"C", "c", ""}, {"D", "d", "dx"}})}, {"list.old", oldA}, {"new.xml", cacd}}},
      {"NamesComparedWithCase", merge,
       {{"list.xml", caseOld}, {"list.old", caseOld}, {"new.xml", caseNew}},
       "", 0, Files{{"list.xml", FilterList({{"docs", "1", ""}, {"Docs", "2", ""}})}, {"list.old", caseOld}, {"new.xml", caseNew}}},
      {"EntriesBeyondCountKept", merge,
       {{"list.xml", fiveList}, {"list.old", threeOld}, {"new.xml", FilterList({})}},
       "", 0,
       Files{{"list.xml", FilterList({{"x", "", ""}, {"y", "", ""}, {"z", "", ""}, {"4", "", ""}, {"5", "", ""}}, "3")},
             {"list.old", threeOld}, {"new.xml", FilterList({})}}},
      {"NoOldList", merge,
       {{"list.xml", xy}, {"new.xml", yz}},
       "", 0, Files{{"list.xml", FilterList({{"Y", "y", ""}, {"Z", "z", ""}})}, {"new.xml", yz}}},
      {"OldListIsFolderReadsEmpty", merge,
       {{"list.xml", xy}, {"list.old/", ""}, {"new.xml", yz}},
       "", 0, Files{{"list.xml", FilterList({{"Y", "y", ""}, {"Z", "z", ""}})}, {"list.old/", ""}, {"new.xml", yz}}},
      {"OtherElementsKept", merge,
       {{"list.xml", listWithExtras}, {"list.old", docsList}, {"new.xml", newList}},
       "", 0, Files{{"list.xml", listWithExtrasAfter}, {"list.old", docsList}, {"new.xml", newList}}},
      {"OtherRootName", merge,
       {{"list.xml", configRoot}, {"list.old", configRoot}, {"new.xml", FilterList(kNewDocsPictures)}},
       "", 0,
       Files{{"list.xml", configNewAfter}, {"list.old", configRoot}, {"new.xml", FilterList(kNewDocsPictures)}}},
      {"OtherRootNameOldListOnly", merge,
       {{"list.xml", configRoot}, {"list.old", docsList}, {"new.xml", newList}},
       "", 0, Files{{"list.xml", configAfter}, {"list.old", docsList}, {"new.xml", newList}}},
      {"DeclarationKept", merge,
       {{"list.xml", utf8List}, {"list.old", docsList}, {"new.xml", newList}},
       "", 0, Files{{"list.xml", mergedUtf8}, {"list.old", docsList}, {"new.xml", newList}}},
      {"DeclarationAddedWhenMissing", merge,
       {{"list.xml", "<Filters/>"}, {"list.old", docsList}, {"new.xml", newList}},
       "", 0, Files{{"list.xml", created}, {"list.old", docsList}, {"new.xml", newList}}},
      {"ListFileWithoutExtension", {"-compact", "list", "new.xml"},
       {{"list", "not read"}, {"list.old", docsList}, {"new.xml", newList}},
       "", 0, Files{{"list", "not read"}, {"list.xml", created}, {"list.old", docsList}, {"new.xml", newList}}},
      {"NameWithBlanks", {"-compact", "my list.xml", "new list.xml"},
       {{"my list.xml", docsList}, {"my list.old", docsList}, {"new list.xml", newList}},
       "", 0, Files{{"my list.xml", merged}, {"my list.old", docsList}, {"new list.xml", newList}}},
      {"FolderInName", {"-compact", "sub.d/list.xml", "new.xml"},
       {{"sub.d/list.xml", docsList}, {"sub.d/list.old", docsList}, {"new.xml", newList}},
       "", 0, Files{{"sub.d/", ""}, {"sub.d/list.xml", merged}, {"sub.d/list.old", docsList}, {"new.xml", newList}}},
      {"EntitiesPassThrough", merge,
       {{"list.xml", FilterList({})}, {"new.xml", amp}},
       "", 0, Files{{"list.xml", amp}, {"new.xml", amp}}},
      {"LeadingBlanksDroppedAndRunsJoined", merge,
       {{"list.xml", FilterList({})}, {"new.xml", rawBlanks}},
       "", 0, Files{{"list.xml", FilterList({{"Two words", "*.a *.b", "x"}})}, {"new.xml", rawBlanks}}},
      {"CountNoNumberAddsNothing", merge,
       {{"list.xml", docsList}, {"list.old", docsList}, {"new.xml", FilterList(kNewDocsPictures, "two")}},
       "", 0, Files{{"list.xml", docsList}, {"list.old", docsList}, {"new.xml", FilterList(kNewDocsPictures, "two")}}},
      {"CountMissingAddsNothing", merge,
       {{"list.xml", docsList}, {"list.old", docsList}, {"new.xml", "<Filters><0><Name>N</Name></0></Filters>"}},
       "", 0,
       Files{{"list.xml", docsList}, {"list.old", docsList}, {"new.xml", "<Filters><0><Name>N</Name></0></Filters>"}}},
      // Only the entries there are take time, however large Count is.
      {"HugeCountFewEntries", merge,
       {{"list.xml", docsList}, {"list.old", docsList}, {"new.xml", sparse}},
       "", 0,
       Files{{"list.xml", FilterList({kDocs[0], {"Far", "f", ""}, {"Farther", "g", ""}})}, {"list.old", docsList},
             {"new.xml", sparse}}},
      {"MissingValuesReadEmpty", merge,
       {{"list.xml", FilterList({})},
        {"list.old", "<Filters><Count>2</Count><1><Name>B</Name></1></Filters>"},
        {"new.xml", "<Filters><Count>2</Count><0><Include>i</Include></0></Filters>"}},
       "", 0,
       Files{{"list.xml", FilterList({{"", "", ""}, {"B", "", ""}})},
             {"list.old", "<Filters><Count>2</Count><1><Name>B</Name></1></Filters>"},
             {"new.xml", "<Filters><Count>2</Count><0><Include>i</Include></0></Filters>"}}},
  };
}

std::vector<ToolCase> FailureCases() {
  const std::string docsList = FilterList(kDocs);
  const std::string newList = FilterList(kNewDocsPictures, std::nullopt, false);
  const std::string otherList = FilterList({{"Other", "o", ""}});
  const std::string truncated = "<Filters><Count>1</Count><0><Name>A</Name></Filters>";
  const std::vector<std::string> merge = {"-compact", "list.xml", "new.xml"};
  const std::string endTag = "Invalid XML Element: Erroneous end of tag, expecting </0> but </Filters> found";
  const std::string prolog = "Invalid Document: Unexpected text in file prolog";
  return {
      {"MalformedListFile", merge,
       {{"list.xml", truncated}, {"list.old", docsList}, {"new.xml", newList}},
       Report("ESimpleXMLError", endTag), 1, std::nullopt},
      {"MalformedOldList", merge,
       {{"list.xml", docsList}, {"list.old", truncated}, {"new.xml", newList}},
       Report("ESimpleXMLError", endTag), 1, std::nullopt},
      // The previous list differs from the list file, so a partly merged write would show.
      {"MalformedNewList", merge,
       {{"list.xml", otherList}, {"list.old", docsList}, {"new.xml", "junk"}},
       Report("ESimpleXMLError", prolog), 1, std::nullopt},
      {"MalformedNewListNoOld", merge,
       {{"list.xml", otherList}, {"new.xml", "<Filters><Count>1</Count><0><Name>Z</Name>"}},
       Report("ESimpleXMLError", "Invalid XML Element: Erroneous end of tag, expecting </0> but </> found"), 1,
       std::nullopt},
      {"DiskFull", merge,
       {{"list.xml", otherList}, {"list.old", docsList}, {"new.xml", newList}},
       Report("EWriteError", "Cannot write file list.xml: File too large"), 1, std::nullopt, 100},
  };
}

void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

class ToolTest : public testing::TestWithParam<ToolCase> {
protected:
  void SetUp() override {
    ASSERT_FALSE(ToolBinary().empty()) << "TOVU_BINARY is not set";
    dir_ = MakeTempFolder(GetParam().name);
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { RemoveFolder(dir_); }

  std::string dir_;
};

TEST_P(ToolTest, OutputExitCodeAndFiles) {
  const ToolCase& c = GetParam();
  WriteFiles(dir_, c.before);
  const Files before = ReadFiles(dir_);
  const ToolRun run = RunTool(dir_, c.words, c.fileSizeLimit);
  EXPECT_TRUE(MatchesReport(run.output, c.output)) << "output:\n" << run.output << "\nexpected:\n" << c.output;
  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_EQ(ReadFiles(dir_), c.after ? *c.after : before);
}

auto CaseName = [](const testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(CommandLine, ToolTest, testing::ValuesIn(CommandLineCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Merge, ToolTest, testing::ValuesIn(MergeCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Failure, ToolTest, testing::ValuesIn(FailureCases()), CaseName);

// A list file without the owner's write bit is left alone, and so is its mode.
TEST(ToolReadOnlyTest, ReadOnlyListFileUnchanged) {
  const std::string dir = MakeTempFolder("readonly");
  ASSERT_FALSE(dir.empty());
  const std::string list = FilterList(kDocs);
  WriteFiles(dir, {{"list.xml", list}, {"list.old", list}, {"new.xml", FilterList(kNewDocsPictures)}});
  const std::string listPath = dir + "/list.xml";
  ASSERT_EQ(::chmod(listPath.c_str(), 0444), 0);
  const Files before = ReadFiles(dir);
  const ToolRun run = RunTool(dir, {"-compact", "list.xml", "new.xml"});
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFiles(dir), before);
  struct stat info {};
  ASSERT_EQ(::stat(listPath.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
  RemoveFolder(dir);
}

}  // namespace
}  // namespace korvane::tooltest
