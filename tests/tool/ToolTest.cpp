// tovu end to end: each case runs the built binary on files in a fresh folder and compares
// standard output, the exit code and every file afterwards, byte for byte.

#include "tool/ToolCases.h"

#include "support/System.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvane::tooltest {
namespace {

// Help and rejection both end with exit code 0 and leave the folder as it was, so the output alone
// tells one outcome from the other; a merge that succeeds also exits with 0 but prints nothing.
std::vector<ToolCase> CommandLineCases() {
  const Files lists = {{"list.xml", FilterList(kDocs)}, {"new.xml", FilterList(kNewDocsPictures)}};
  Files listsAndFolder = lists;
  listsAndFolder["dir/"] = "";
  // In these rows the help word counts in first place, whatever follows, and in second place after
  // x. After -compact it stands where the list file belongs, and the line is rejected.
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
  };
}

// A previous list holding one entry and the given Count, padded after its end to Size bytes.
std::string OldListOfSize(const std::string& count, std::size_t size) {
  // With a two-digit Count the text is 57 bytes long, so a size of 80 adds 23 blanks. They hold no
  // entry but count towards the bytes that limit Count.
  std::string text = "<Filters><Count>" + count + "</Count><0><Name>a</Name></0></Filters>";
  EXPECT_LE(text.size(), size);
  text.resize(size, ' ');
  return text;
}

// The expected files follow one rule. The entries of the previous list, found beside the list file
// with the extension .old, come first, in order and with their duplicates; then each entry of the
// new list whose name is neither empty nor present yet. They are written over the list file's
// entries by position, and Count is set to their number. A missing previous list counts as empty.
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

  // A stands here twice, and both entries must come out: the check for a known name is made for
  // the new list's entries, not among those of the previous list.
  const std::string abaOld = FilterList({{"A", "a1", ""}, {"B", "b1", ""}, {"A", "a2", "x"}});
  // Merged onto oldA: C is added, A is known, the second C is known by then, the empty name is
  // dropped and D is added. The result is A, C, D, and A keeps its "a".
  const std::string cacd = FilterList({{"C", "c", ""}, {"A", "new", ""}, {"C", "c2", ""}, {"", "e", ""}, {"D", "d", "dx"}});
  const std::string oldA = FilterList({{"A", "a", ""}});
  const std::string caseOld = FilterList({{"docs", "1", ""}});
  const std::string caseNew = FilterList({{"Docs", "2", ""}, {"docs", "3", ""}});
  // With threeOld as the previous list and an empty new one, x, y and z overwrite entries 0 to 2
  // and Count becomes 3. Entries 3 and 4 stay in the file beyond that Count.
  const std::string fiveList = FilterList({{"1", "", ""}, {"2", "", ""}, {"3", "", ""}, {"4", "", ""}, {"5", "", ""}});
  const std::string threeOld = FilterList({{"x", "", ""}, {"y", "", ""}, {"z", "", ""}});
  const std::string yz = FilterList({{"Y", "y", ""}, {"Z", "z", ""}});
  // The list file where no list.old exists. Its Y holds "old" but the result has "y": the list
  // file's own entries are no source of the merge, they are only written over.
  const std::string xy = FilterList({{"X", "x", "x"}, {"Y", "old", ""}});
  const std::string amp = FilterList({{"Tom &amp; Jerry", "a&amp;b;&lt;c&gt;", "&#65;"}});
  // Comes out as "Two words" and "*.a *.b": leading blanks and the tab go, and three blanks
  // between words become one. The new list itself is only read and keeps its bytes.
  const std::string rawBlanks = kDeclaration + "\r\n<Filters><Count>1</Count><0><Name>  Two   words</Name>"
                                               "<Include>\t*.a   *.b</Include><Exclude>x</Exclude></0></Filters>";

  // Elements the merge does not overwrite stay where they were.
  const std::string listWithExtras = Lines({kDeclaration, "<Filters>", "  <Version>7</Version>", "  <Count>1</Count>",
                                            "  <0>", "    <Name>Old</Name>", "    <Include>o</Include>",
                                            "    <Exclude/>", "    <Note>keep</Note>", "  </0>", "</Filters>"});
  // The three values of entry 0 are replaced in place, so Note stays behind them although the
  // entry now describes Documents. Entry 1 is new and gets the three values only, and Version
  // keeps its place before Count.
  const std::string listWithExtrasAfter =
      Lines({kDeclaration, "<Filters>", "  <Version>7</Version>", "  <Count>2</Count>", "  <0>",
             "    <Name>Documents</Name>", "    <Include>*.doc;*.txt</Include>", "    <Exclude/>",
             "    <Note>keep</Note>", "  </0>", "  <1>", "    <Name>Pictures</Name>", "    <Include>*.jpg;*.png</Include>",
             "    <Exclude/>", "  </1>", "</Filters>"});
  const std::string configRoot = Lines({kDeclaration, "<Config>", "  <Other>1</Other>", "</Config>"});
  // The root has no Filters element, so one is created after Other, one level deeper, with Count
  // behind the entries.
  const std::string configAfter =
      Lines({kDeclaration, "<Config>", "  <Other>1</Other>"}) + CreatedList(kDocsPictures, "  ") + "</Config>\r\n";
  // Here list.old is rooted in Config too and holds no Filters, so the previous list reads empty
  // and Documents comes with the new list's "*.doc" and "~*.doc".
  const std::string configNewAfter = Lines({kDeclaration, "<Config>", "  <Other>1</Other>"}) +
                                     CreatedList(kNewDocsPictures, "  ") + "</Config>\r\n";
  // Entries count from 0 to Count - 1, so number 2147483647 is one too high, and 007 and x5 are
  // passed over as well. Entry 3 is Documents, already known. Entries 12 and 2000000000 are added
  // in the order of their numbers, not of the file, which gives Documents, Far, Farther.
  const std::string sparse = "<Filters><Count>2147483647</Count><2147483647><Name>Beyond</Name></2147483647>"
                             "<2000000000><Name>Farther</Name><Include>g</Include></2000000000>"
                             "<007><Name>Padded</Name></007><x5><Name>Other</Name></x5>"
                             "<12><Name>Far</Name><Include>f</Include></12><3><Name>Documents</Name></3></Filters>";
  const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  const std::string utf8List = utf8 + "\r\n<Filters><Count>0</Count></Filters>\r\n";
  const std::string created = kDeclaration + "\r\n" + CreatedList(kDocsPictures);

  // An attribute read in apostrophes because it holds a double quote is written back readable.
  const std::string quoted = "<Filters a='x\"y'><Count>0</Count></Filters>";
  std::string quotedAfter = merged;
  quotedAfter.replace(quotedAfter.find("<Filters>"), 9, "<Filters a='x\"y'>");

  // A Count beyond the entries there are, but no more than the file could hold, is a list with
  // gaps: the missing entries are copied empty. Each entry takes at least four bytes ("<0/>").
  const std::vector<Entry> fiveOfTen = {{"a", "1", ""}, {"b", "2", ""}, {"c", "3", ""}, {"d", "4", ""}, {"e", "5", ""}};
  const std::string gaps = FilterList(fiveOfTen, "10");
  std::vector<Entry> fiveOfTenCopied = fiveOfTen;
  // Adds entries 5 to 9 with all three values empty, which is how the gaps come out; the copy has
  // all ten.
  fiveOfTenCopied.resize(10);
  // 80 bytes at four for each entry allow 20, the highest Count accepted at this size; 21 is among
  // the failures.
  const std::string gapsAtTheBound = OldListOfSize("20", 80);
  std::vector<Entry> boundCopied(20);
  boundCopied[0] = {"a", "", ""};

  std::string mergedUtf8 = merged;
  mergedUtf8.replace(0, kDeclaration.size(), utf8);

  // ReadFiles lists the whole folder, so each row names every file afterwards, the unchanged ones
  // too; NoOldList thus also shows that no list.old is made. The entry sub.d/ appears only
  // afterwards, because WriteFiles makes that folder from the file's path.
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
      {"AttributeWithAQuoteStaysReadable", merge,
       {{"list.xml", quoted}, {"list.old", docsList}, {"new.xml", newList}},
       "", 0, Files{{"list.xml", quotedAfter}, {"list.old", docsList}, {"new.xml", newList}}},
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
      // The full stop in the folder's name is no extension of the list's name.
      {"FolderWithDotListWithoutExtension", {"-compact", "sub.d/list", "new.xml"},
       {{"sub.d/list", "not read"}, {"sub.d/list.old", docsList}, {"new.xml", newList}},
       "", 0,
       Files{{"sub.d/", ""}, {"sub.d/list", "not read"}, {"sub.d/list.xml", created}, {"sub.d/list.old", docsList},
             {"new.xml", newList}}},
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
      {"OldListGapsCopiedEmpty", merge,
       {{"list.xml", FilterList({})}, {"list.old", gaps}, {"new.xml", FilterList({})}},
       "", 0, Files{{"list.xml", FilterList(fiveOfTenCopied)}, {"list.old", gaps}, {"new.xml", FilterList({})}}},
      {"OldListCountAtTheBound", merge,
       {{"list.xml", FilterList({})}, {"list.old", gapsAtTheBound}, {"new.xml", FilterList({})}},
       "", 0, Files{{"list.xml", FilterList(boundCopied)}, {"list.old", gapsAtTheBound}, {"new.xml", FilterList({})}}},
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

// Each row ends with exit code 1 and the exception report as the whole output. No files are given
// for afterwards, so the folder must be as it was, whichever of the lists is at fault.
std::vector<ToolCase> FailureCases() {
  const std::string docsList = FilterList(kDocs);
  const std::string newList = FilterList(kNewDocsPictures, std::nullopt, false);
  const std::string otherList = FilterList({{"Other", "o", ""}});
  // Entry 0 is not closed, so the parser meets the root's end tag where it expects that of the
  // entry, which is the wording of endTag below.
  const std::string truncated = "<Filters><Count>1</Count><0><Name>A</Name></Filters>";
  const std::vector<std::string> merge = {"-compact", "list.xml", "new.xml"};
  const std::string endTag = "Invalid XML Element: Erroneous end of tag, expecting </0> but </Filters> found";
  const std::string prolog = "Invalid Document: Unexpected text in file prolog";
  // 86 bytes, which at four for each entry allow 21. The report must give the size of the file, so
  // the expected text takes it from this string.
  const std::string hugeCount =
      "<Filters><Count>2147483647</Count><0><Name>a</Name></0><1><Name>b</Name></1></Filters>";
  // Where the text ends inside an open element, the report has no name for the tag found and
  // prints it empty, as in MalformedNewListNoOld.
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
      // More entries than the file's bytes could hold: the list is malformed, not a list of
      // billions of empty entries.
      {"OldListCountBeyondItsBytes", merge,
       {{"list.xml", otherList}, {"list.old", hugeCount}, {"new.xml", newList}},
       Report("EReadError", "Invalid filter list list.old: a Count of 2147483647 is more entries than its " +
                                std::to_string(hugeCount.size()) + " bytes can hold"),
       1, std::nullopt},
      {"OldListCountJustBeyondTheBound", merge,
       {{"list.xml", otherList}, {"list.old", OldListOfSize("21", 80)}, {"new.xml", newList}},
       Report("EReadError", "Invalid filter list list.old: a Count of 21 is more entries than its 80 bytes can hold"), 1,
       std::nullopt},
      // The name without extension is the file the command line checks; the storages use list.xml,
      // a folder, which loads as no file and so cannot be created.
      {"ListFileLeadsToAFolder", {"-compact", "list", "new.xml"},
       {{"list", docsList}, {"list.xml/", ""}, {"list.old", docsList}, {"new.xml", newList}},
       Report("EFCreateError", "Cannot create file list.xml"), 1, std::nullopt},
  };
}

TEST_P(ToolTest, OutputExitCodeAndFiles) {
  const ToolCase& c = GetParam();
  WriteFiles(folder_.Path(), c.before);
  // Read back rather than taken from c.before, because the folders WriteFiles makes for a path
  // such as sub.d/list.xml are listed here and not there.
  const Files before = ReadFiles(folder_.Path());
  // Bounded: a Count the tool took at its word could otherwise run until memory is gone.
  const ToolRun run = RunToolBounded(folder_.Path(), c.words, RunBounds{});
  // A stopped run may have cut-off output and has no exit code of its own, so the comparisons
  // below would only mislead.
  ASSERT_FALSE(run.stopped) << "the tool did not end within the time bound";
  EXPECT_TRUE(MatchesReport(run.output, c.output)) << "output:\n" << run.output << "\nexpected:\n" << c.output;
  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_EQ(ReadFiles(folder_.Path()), c.after ? *c.after : before);
}

// Case names become part of the test's name, as in
// CommandLine/ToolTest.OutputExitCodeAndFiles/HelpAlone, so GoogleTest wants them unique within a
// table and made of letters, digits and underscores. They also go into the name of the temporary
// folder.
INSTANTIATE_TEST_SUITE_P(CommandLine, ToolTest, ::testing::ValuesIn(CommandLineCases()), CaseName<ToolCase>);
INSTANTIATE_TEST_SUITE_P(Merge, ToolTest, ::testing::ValuesIn(MergeCases()), CaseName<ToolCase>);
INSTANTIATE_TEST_SUITE_P(Failure, ToolTest, ::testing::ValuesIn(FailureCases()), CaseName<ToolCase>);

// A list file that may not be written is left alone, and so is its read-only state (on POSIX
// its mode, on Windows the attribute).
TEST(ToolReadOnlyTest, ReadOnlyListFileUnchanged) {
  ASSERT_FALSE(ToolBinary().empty()) << "TOVU_BINARY is not set";
  const korvane::testing::TempFolder folder("tovu-tool-readonly");
  const std::string list = FilterList(kDocs);
  WriteFiles(folder.Path(), {{"list.xml", list}, {"list.old", list}, {"new.xml", FilterList(kNewDocsPictures)}});
  const std::filesystem::path listPath = std::filesystem::path(folder.Path()) / "list.xml";
  // Done after the files are written, since a read-only file could not be filled; the destructor
  // of TempFolder makes it writable again.
  ASSERT_TRUE(korvane::testing::SetReadOnly(listPath.string(), true));
  // Taken after the change, so it is the read-only state that must still be there after the run;
  // the next check makes sure the owner really has no write permission.
  const std::filesystem::perms mode = std::filesystem::status(listPath).permissions();
  ASSERT_EQ(mode & std::filesystem::perms::owner_write, std::filesystem::perms::none);
  const Files before = ReadFiles(folder.Path());
  const ToolRun run = RunTool(folder.Path(), {"-compact", "list.xml", "new.xml"});
  // Unlike the rows of FailureCases, this refusal is silent: no report, and exit code 0.
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFiles(folder.Path()), before);
  // ReadFiles gives names and contents only, so a run that changed the permissions and left the
  // bytes alone would pass the comparison above.
  EXPECT_EQ(std::filesystem::status(listPath).permissions(), mode);
}

}  // namespace
}  // namespace korvane::tooltest
