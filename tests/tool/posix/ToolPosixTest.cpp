// tovu end to end, cases that need what POSIX has: arguments handed over one by one (argv), a cap
// on the size of the files a process writes, pipes in place of the files, and a small file system
// of its own that is full.

#include "tool/ToolCases.h"
#include "tool/posix/ProcessRunner.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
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

// A pipe in place of any of the three files holds no document: the tool refuses it at once
// instead of waiting for a writer, and changes nothing.
struct PipeCase {
  const char* name;
  const char* pipe;
};

void PrintTo(const PipeCase& c, std::ostream* os) { *os << c.name; }

using ToolPipeTest = ToolFolderTest<PipeCase>;

TEST_P(ToolPipeTest, RefusedWithoutWaiting) {
  const PipeCase& c = GetParam();
  Files files = {{"list.xml", kOtherList}, {"list.old", kDocsList}, {"new.xml", kNewList}};
  files.erase(c.pipe);
  WriteFiles(folder_.Path(), files);
  ASSERT_EQ(::mkfifo(folder_.File(c.pipe).c_str(), 0644), 0) << std::strerror(errno);
  const Files before = ReadFiles(folder_.Path());
  const ToolRun run = RunToolBounded(folder_.Path(), {"-compact", "list.xml", "new.xml"}, RunBounds{});
  ASSERT_FALSE(run.stopped);
  const std::string report = Report("EFOpenError", std::string("Cannot open file ") + c.pipe);
  EXPECT_TRUE(MatchesReport(run.output, report)) << "output:\n" << run.output << "\nexpected:\n" << report;
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(ReadFiles(folder_.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(Pipes, ToolPipeTest,
                         ::testing::Values(PipeCase{"ListFile", "list.xml"}, PipeCase{"OldList", "list.old"},
                                           PipeCase{"NewList", "new.xml"}),
                         CaseName<PipeCase>);

// The lists on a small file system of their own that has no room left: the merged list cannot
// be written, and the list file stays whole.
TEST(ToolFullDiskTest, ListFileOnAFullDiskStaysAsItWas) {
  ASSERT_FALSE(ToolBinary().empty()) << "TOVU_BINARY is not set";
  korvane::testing::TempFolder folder("tovu-tool-fulldisk");
  const std::string disk = folder.File("disk");
  ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << "); needs CAP_SYS_ADMIN";
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{disk};

  WriteFiles(disk, {{"list.xml", kOtherList}, {"list.old", kDocsList}, {"new.xml", kNewList}});
  // Everything that is left goes to one more file.
  const int fd = ::open((disk + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  const int fillError = errno;
  ::close(fd);
  ASSERT_EQ(fillError, ENOSPC);

  const Files before = ReadFiles(disk);
  const ToolRun run = RunToolBounded(disk, {"-compact", "list.xml", "new.xml"}, RunBounds{});
  ASSERT_FALSE(run.stopped);
  const std::string report = Report("EWriteError", "Cannot write file list.xml: No space left on device");
  EXPECT_TRUE(MatchesReport(run.output, report)) << "output:\n" << run.output << "\nexpected:\n" << report;
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(ReadFiles(disk), before);
}

}  // namespace
}  // namespace korvane::tooltest
