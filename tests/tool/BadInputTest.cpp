// tovu end to end on inputs no backup application writes: empty and random files, other
// encodings, deep nesting, huge names and attribute lists, Counts beyond the file, NUL bytes.
// Each run must end by itself within the runner's bounds, with exit code 0, or 1 and every file
// as it was. Large inputs are made when the case runs.

#include "tool/ToolCases.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace korvane::tooltest {
namespace {

using namespace std::string_literals;

// What a case expects. A merge that succeeds prints nothing, exits with 0 and leaves the files
// After gives; a failure prints Report, exits with 1 and changes nothing.
struct BadInputCase {
  std::string name;
  std::function<Files()> before;
  std::vector<std::string> words;          // empty: -compact list.xml new.xml
  std::string report;                      // empty: the merge succeeds
  std::function<Files(Files)> after = {};  // the files after a success; none: unchanged
  bool eitherWay = false;                  // random input: success, or the parser's report
};

void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

using ToolBadInputTest = ToolFolderTest<BadInputCase>;

TEST_P(ToolBadInputTest, KeepsFilesWithinBounds) {
  const BadInputCase& c = GetParam();
  WriteFiles(folder_.Path(), c.before());
  const Files before = ReadFiles(folder_.Path());
  const std::vector<std::string> merge = {"-compact", "list.xml", "new.xml"};
  const ToolRun run = RunToolBounded(folder_.Path(), c.words.empty() ? merge : c.words, RunBounds{});
  ASSERT_FALSE(run.stopped) << "the tool did not end within the time bound";
  ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << "exit code " << run.exitCode << "\n" << run.output;
  if (c.eitherWay) {
    if (run.exitCode == 0) {
      EXPECT_EQ(run.output, "");
    } else {
      EXPECT_EQ(run.output.rfind("Exception ESimpleXMLError in module ", 0), 0U) << run.output;
      EXPECT_EQ(ReadFiles(folder_.Path()), before);
    }
    return;
  }
  if (c.report.empty()) {
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(ReadFiles(folder_.Path()) == (c.after ? c.after(before) : before));
  } else {
    EXPECT_TRUE(MatchesReport(run.output, c.report)) << "output:\n" << run.output << "\nexpected:\n" << c.report;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(ReadFiles(folder_.Path()) == before);
  }
}

const std::string kProlog = "Invalid Document: Unexpected text in file prolog";
const std::string kOtherList = FilterList({{"Other", "o", ""}});
const std::string kDocsList = FilterList(kDocs);
const std::string kNewList = FilterList(kNewDocsPictures);
const std::string kMergedList = FilterList(kDocsPictures);

// The three files of a merge, one of them replaced.
Files Merge(const std::string& list, const std::string& old, const std::string& fresh) {
  return {{"list.xml", list}, {"list.old", old}, {"new.xml", fresh}};
}

// The list file after the merge holds List.
std::function<Files(Files)> ListBecomes(std::string list) {
  return [list = std::move(list)](Files files) {
    files["list.xml"] = list;
    return files;
  };
}


std::string RandomBytes(std::uint32_t seed, std::size_t size) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// UTF-16 in little-endian order with its byte-order mark, as an editor saves "Unicode" text.
std::string Utf16(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// A list with entry N and, below the root, Levels elements one inside the other.
std::string DeepList(int levels, bool closed) {
  std::string text = "<Filters><Count>1</Count><0><Name>N</Name></0>";
  text.reserve(text.size() + static_cast<std::size_t>(levels) * 7 + 16);
  for (int i = 0; i < levels; ++i) text += "<d>";
  if (!closed) return text;
  for (int i = 0; i < levels; ++i) text += "</d>";
  return text + "</Filters>";
}

// Far beyond any recursion a reader or writer could afford, and beyond what AutoIndent may write.
constexpr int kDeep = 100000;
constexpr std::size_t kLongName = 50U << 20;
constexpr int kAttributes = 1000000;

std::string AttributeList() {
  std::string text;
  text.reserve(static_cast<std::size_t>(kAttributes) * 16);
  for (int i = 0; i < kAttributes; ++i) text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  return text;
}

std::string LongNameList() {
  return "<Filters><" + std::string(kLongName, 'N') + "/><Count>2</Count>" + EntryLines(0, kNewDocsPictures[0]) +
         EntryLines(1, kNewDocsPictures[1]) + "</Filters>";
}
std::string AttributesList() {
  return "<Filters" + AttributeList() + "><Count>2</Count>" + EntryLines(0, kNewDocsPictures[0]) +
         EntryLines(1, kNewDocsPictures[1]) + "</Filters>";
}

std::vector<BadInputCase> EmptyAndForeignCases() {
  std::vector<BadInputCase> cases = {
      {"EmptyListFile", [] { return Merge("", kDocsList, kNewList); }, {}, "",
       ListBecomes(kDeclaration + "\r\n" + CreatedList(kDocsPictures))},
      {"EmptyOldList", [] { return Merge(kOtherList, "", kNewList); }, {}, "", ListBecomes(FilterList(kNewDocsPictures))},
      {"EmptyNewList", [] { return Merge(kOtherList, kDocsList, ""); }, {}, "", ListBecomes(kDocsList)},
      {"AllThreeEmpty", [] { return Merge("", "", ""); }, {}, "",
       ListBecomes(kDeclaration + "\r\n<Filters>\r\n  <Count>0</Count>\r\n</Filters>\r\n")},
  };
  // Each of the three files in turn: random bytes, a byte-order mark in front of a list, and a
  // list saved as UTF-16.
  const char* const kFiles[] = {"list.xml", "list.old", "new.xml"};
  const char* const kWhere[] = {"List", "Old", "New"};
  for (int i = 0; i < 3; ++i) {
    const std::string file = kFiles[i];
    const std::string where = kWhere[i];
    auto replaced = [file](std::string content) {
      return [file, content = std::move(content)] {
        Files files = Merge(kOtherList, kDocsList, kNewList);
        files[file] = content;
        return files;
      };
    };
    cases.push_back({"RandomBytes" + where,
                     replaced(RandomBytes(20261216U + static_cast<std::uint32_t>(i), 64 << 10)), {}, "", {}, true});
    cases.push_back({"ByteOrderMark" + where, replaced("\xEF\xBB\xBF" + kDocsList), {}, Report("ESimpleXMLError", kProlog)});
    cases.push_back({"Utf16" + where, replaced(Utf16(kDocsList)), {}, Report("ESimpleXMLError", kProlog)});
    cases.push_back({"Utf16WithoutMark" + where, replaced(Utf16(kDocsList).substr(2)), {}, "", {}, true});
  }
  return cases;
}

std::vector<BadInputCase> SizeCases() {
  const std::string deepEnd = "Invalid XML Element: Erroneous end of tag, expecting </d> but </> found";
  return {
      // Read, the nesting costs nothing; written, its indentation would grow with the square of
      // the depth, so the list file is refused before it is touched.
      {"DeepNestingInNewList", [] { return Merge(kOtherList, kDocsList, DeepList(kDeep, true)); }, {}, "",
       ListBecomes(FilterList({kDocs[0], {"N", "", ""}}))},
      {"DeepNestingInOldList", [] { return Merge(kOtherList, DeepList(kDeep, true), kNewList); }, {}, "",
       ListBecomes(FilterList({{"N", "", ""}, kNewDocsPictures[0], kNewDocsPictures[1]}))},
      {"DeepNestingUnclosed", [] { return Merge(kOtherList, kDocsList, DeepList(kDeep, false)); }, {},
       Report("ESimpleXMLError", deepEnd)},
      {"DeepNestingInListFile", [] { return Merge(DeepList(kDeep, true), kDocsList, kNewList); }, {},
       Report("EQuilAppStorageError", "Cannot write file list.xml: its elements nest too deep for AutoIndent, the "
                                      "indentation alone would take more than 268435456 bytes")},
      // A name of 50 MB and a million attributes, in the new list: read, and nothing of them
      // reaches the list file.
      {"NameOf50MB", [] { return Merge(kOtherList, kDocsList, LongNameList()); }, {}, "", ListBecomes(kMergedList)},
      {"MillionAttributes", [] { return Merge(kOtherList, kDocsList, AttributesList()); }, {}, "",
       ListBecomes(kMergedList)},
  };
}

std::vector<BadInputCase> ContentCases() {
  const std::string hugeCount =
      "<Filters><Count>2147483647</Count><0><Name>a</Name></0><1><Name>b</Name></1></Filters>";
  const std::string nul = "<Filters><Count>2</Count><0><Name>a\0b</Name><Include>\0</Include></0>"
                          "<1><Name>\0</Name><Exclude>x\0\0y</Exclude></1><Note>n\0</Note></Filters>"s;
  return {
      // The previous list's Count claims more entries than its bytes could hold: malformed. The
      // new list's entries are visited where they are, so there it costs nothing.
      {"HugeCountInOldList", [hugeCount] { return Merge(kOtherList, hugeCount, kNewList); }, {},
       Report("EReadError", "Invalid filter list list.old: a Count of 2147483647 is more entries than its " +
                                std::to_string(hugeCount.size()) + " bytes can hold")},
      {"HugeCountInNewList", [hugeCount] { return Merge(kOtherList, kDocsList, hugeCount); }, {}, "",
       ListBecomes(FilterList({kDocs[0], {"a", "", ""}, {"b", "", ""}}))},
      // NUL is a byte like any other: values keep it, byte for byte.
      {"NulBytesInValues", [nul] { return Merge(kOtherList, nul, FilterList({})); }, {}, "",
       ListBecomes(FilterList({{"a\0b"s, "\0"s, ""}, {"\0"s, "", "x\0\0y"s}}))},
      // A list file that ends inside the root's start tag loads with the prefix read, "!" here;
      // the root keeps the name Filters, and "<!:Filters>" would not read back.
      {"ListFileCutInsideTheRootTag", [] { return Merge("<p:!:q", kDocsList, kNewList); }, {},
       Report("EQuilAppStorageError", "Cannot write file list.xml: the element name '!:Filters' would not read back "
                                      "from it")},
      // The storages add ".xml" to a name without extension; here that names a folder, which
      // loads as no file: an empty new list.
      {"NewListLeadsToAFolder",
       [] { return Files{{"list.xml", kOtherList}, {"list.old", kDocsList}, {"new", kNewList}, {"new.xml/", ""}}; },
       {"-compact", "list.xml", "new"}, "", ListBecomes(kDocsList)},
  };
}

INSTANTIATE_TEST_SUITE_P(EmptyAndForeign, ToolBadInputTest, ::testing::ValuesIn(EmptyAndForeignCases()),
                         CaseName<BadInputCase>);
INSTANTIATE_TEST_SUITE_P(Size, ToolBadInputTest, ::testing::ValuesIn(SizeCases()), CaseName<BadInputCase>);
INSTANTIATE_TEST_SUITE_P(Content, ToolBadInputTest, ::testing::ValuesIn(ContentCases()), CaseName<BadInputCase>);

}  // namespace
}  // namespace korvane::tooltest
