// tovu end to end, cases that need what POSIX has: arguments handed over one by one (argv), and
// a cap on the size of the files a process writes, which stands in for a full disk.

#include "tool/ToolCases.h"
#include "tool/posix/ProcessRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane::tooltest {
namespace {

// An empty argument can only arrive through argv; on Windows the tool splits the command line
// itself and skips an empty pair of quotes (see windows/ToolWindowsTest.cpp).
std::vector<ToolCase> ArgvCases() {
  const Files lists = {{"list.xml", FilterList(kDocs)}, {"new.xml", FilterList(kNewDocsPictures)}};
  return {
      {"EmptyArgumentEndsTheLine", {"-compact", "", "list.xml", "new.xml"}, lists, kRejection, 0, std::nullopt},
      {"EmptyArgumentAfterTheFiles", {"-compact", "list.xml", "new.xml", ""}, lists, "", 0,
       Files{{"list.xml", FilterList(kNewDocsPictures)}, {"new.xml", FilterList(kNewDocsPictures)}}},
  };
}

INSTANTIATE_TEST_SUITE_P(Argv, ToolTest, ::testing::ValuesIn(ArgvCases()), CaseName<ToolCase>);

struct FileSizeCase {
  const char* name;
  long limit;  // bytes any file of the process may reach
  bool fits;   // whether the merged list fits
};

void PrintTo(const FileSizeCase& c, std::ostream* os) { *os << c.name; }

// The merged list, written whole or not at all: when the disk takes fewer bytes than the list
// has, the tool reports the failed write and every file stays as it was.
using ToolFileSizeTest = ToolFolderTest<FileSizeCase>;

const std::string kOtherList = FilterList({{"Other", "o", ""}});
const std::string kDocsList = FilterList(kDocs);
const std::string kNewList = FilterList(kNewDocsPictures, std::nullopt, false);
const std::string kMerged = FilterList(kDocsPictures);
const auto kMergedSize = static_cast<long>(kMerged.size());

TEST_P(ToolFileSizeTest, WholeListOrNothing) {
  const FileSizeCase& c = GetParam();
  const Files before = {{"list.xml", kOtherList}, {"list.old", kDocsList}, {"new.xml", kNewList}};
  WriteFiles(folder_.Path(), before);
  const ToolRun run = RunToolWithFileSizeLimit(folder_.Path(), {"-compact", "list.xml", "new.xml"}, c.limit);
  if (c.fits) {
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.exitCode, 0);
    const Files merged = {{"list.xml", kMerged}, {"list.old", kDocsList}, {"new.xml", kNewList}};
    EXPECT_EQ(ReadFiles(folder_.Path()), merged);
  } else {
    const std::string report = Report("EWriteError", "Cannot write file list.xml: File too large");
    EXPECT_TRUE(MatchesReport(run.output, report)) << "output:\n" << run.output << "\nexpected:\n" << report;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(ReadFiles(folder_.Path()), before);
  }
}

INSTANTIATE_TEST_SUITE_P(DiskFull, ToolFileSizeTest,
                         ::testing::Values(FileSizeCase{"NoByte", 0, false}, FileSizeCase{"FirstBytes", 100, false},
                                           FileSizeCase{"AllButTheLastByte", kMergedSize - 1, false},
                                           FileSizeCase{"ExactFit", kMergedSize, true}),
                         CaseName<FileSizeCase>);

}  // namespace
}  // namespace korvane::tooltest
