// File system queries: existence of files, the read-only attribute, folder creation and the
// parts of file names, as every host answers them. The host's own cases are in posix/ and
// windows/.

#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace korvane {
namespace {

using testing::TempFolder;
using testing::WriteFileBytes;

// Checks the file queries, folder creation, erasing and the program's own name against the real
// file system. Tests that need files work in a TempFolder of their own. The calls report failure
// by their result, false or a size of -1, and an empty name is a failure like any other. A folder
// does not count as a file, so the file queries answer for it as for a missing name.
TEST(FileSystem, FileExistsReadOnlyAndSize) {
  TempFolder folder("filesystem");
  WriteFileBytes(folder.File("plain"), "x");
  WriteFileBytes(folder.File("locked"), "x");
  // The attribute is set after the content is written, since a read-only file would normally
  // refuse the write.
  ASSERT_TRUE(testing::SetReadOnly(folder.File("locked"), true));
  ASSERT_TRUE(std::filesystem::create_directory(folder.File("dir")));
  WriteFileBytes(folder.File("empty"), "");
  struct Case {
    const char* name;
    bool exists;
    bool readOnly;
    std::int64_t size;
  };
  // Size 0 means an empty file and -1 means no file, so the two must not be mixed up.
  const Case cases[] = {{"plain", true, false, 1}, {"locked", true, true, 1}, {"empty", true, false, 0},
                        {"dir", false, false, -1}, {"missing", false, false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileExists(folder.File(c.name)), c.exists);
    EXPECT_EQ(FileIsReadOnly(folder.File(c.name)), c.readOnly);
    EXPECT_EQ(IsRegularFile(folder.File(c.name)), c.exists);
    EXPECT_EQ(FileSize(folder.File(c.name)), c.size);
  }
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileIsReadOnly(""));
  EXPECT_FALSE(IsRegularFile(""));
  EXPECT_EQ(FileSize(""), -1);
  // Beyond what 32 bits count, without writing the bytes.
  std::filesystem::resize_file(folder.File("empty"), std::int64_t{5} << 30);
  // This is 5 GiB, 5368709120 bytes; cut to 32 bits it would read as 1 GiB. The shift needs the
  // 64-bit type for the same reason.
  EXPECT_EQ(FileSize(folder.File("empty")), std::int64_t{5} << 30);
}

TEST(FileSystem, ForceDirectoriesMakesEveryMissingFolder) {
  TempFolder folder("filesystem");
  const std::string d(1, PathDelimiter());
  // The entries share one folder and run in order. They cover missing parents, a trailing and a
  // doubled delimiter, the slash on every host, and finally a folder that already exists, which
  // still counts as success.
  const std::vector<std::string> relatives = {"a",     "b" + d + "c" + d + "d", "b" + d + "c" + d + "e" + d,
                                              "f" + d + d + "g", "b/c/h", "b" + d + "c" + d + "d"};
  for (const std::string& relative : relatives) {
    SCOPED_TRACE(relative);
    EXPECT_TRUE(ForceDirectories(folder.File(relative)));
    EXPECT_TRUE(std::filesystem::is_directory(folder.File(relative)));
  }
  WriteFileBytes(folder.File("file"), "x");
  // A file in the way fails both as the last part and as a parent.
  EXPECT_FALSE(ForceDirectories(folder.File("file")));
  EXPECT_FALSE(ForceDirectories(folder.File("file" + d + "below")));
  EXPECT_FALSE(ForceDirectories(""));
}

TEST(FileSystem, EraseFileRemovesOnlyFiles) {
  TempFolder folder("filesystem");
  WriteFileBytes(folder.File("f"), "x");
  ASSERT_TRUE(std::filesystem::create_directory(folder.File("dir")));
  EXPECT_TRUE(EraseFile(folder.File("f")));
  EXPECT_FALSE(testing::PathExists(folder.File("f")));
  // True means that a file was removed, so a second call returns false.
  EXPECT_FALSE(EraseFile(folder.File("f")));
  // The folder is empty and must still be left alone.
  EXPECT_FALSE(EraseFile(folder.File("dir")));
  EXPECT_TRUE(std::filesystem::is_directory(folder.File("dir")));
}

TEST(FileSystem, ExeFileNameNamesThisProgram) {
  const std::string exe = ExeFileName();
  ASSERT_FALSE(exe.empty());
  EXPECT_TRUE(std::filesystem::path(exe).is_absolute()) << exe;
  // Searching backwards from position 0 can match only at the start, so an extension may follow.
  // The test binary's name must keep this prefix.
  EXPECT_EQ(ExtractFileName(exe).rfind("platform_tests", 0), 0u) << exe;
  EXPECT_TRUE(FileExists(exe));
  // This holds only if the path part keeps its trailing delimiter.
  EXPECT_EQ(ExtractFilePath(exe) + ExtractFileName(exe), exe);
}

}  // namespace
}  // namespace korvane
