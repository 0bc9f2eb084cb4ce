// Whole-file replacement: the target holds its old content or the complete new one, never a part.
// The host's own cases (links, modes and devices; attributes and held files) are in posix/ and
// windows/.
#include "platform/Exceptions.h"
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include "SafeFileTest.h"

#include <filesystem>
#include <string>
#include <vector>

namespace korvane {
namespace {

using testing::FolderEntries;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

TEST_F(SafeFileTest, CreatesANewFile) {
  WriteFileAtomically(Path("new.txt"), "hello");
  EXPECT_EQ(ReadFileBytes(Path("new.txt")), "hello");
  EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"new.txt"});
}

TEST_F(SafeFileTest, ReplacesTheContent) {
  WriteFileBytes(Path("f"), std::string(10000, 'o'));
  WriteFileAtomically(Path("f"), "short");
  EXPECT_EQ(ReadFileBytes(Path("f")), "short");
  EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"f"});
}

TEST_F(SafeFileTest, ReleaseWithoutCommitLeavesTheTargetAlone) {
  WriteFileBytes(Path("f"), "old");
  {
    TSafeFileStream file(Path("f"));
    file.WriteText("new content");
    EXPECT_EQ(ReadFileBytes(Path("f")), "old");
    EXPECT_EQ(FolderEntries(Dir()).size(), 2u);  // the target and the new file beside it
  }
  EXPECT_EQ(ReadFileBytes(Path("f")), "old");
  EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"f"});
}

TEST_F(SafeFileTest, StreamSeeksReadsAndReportsSize) {
  TSafeFileStream file(Path("f"));
  file.WriteText("abcdef");
  EXPECT_EQ(file.Size(), 6);
  file.Seek(2);
  file.WriteText("XY");
  EXPECT_EQ(file.Position(), 4);
  EXPECT_EQ(file.Size(), 6);
  file.Seek(0);
  char buffer[6];
  file.ReadBuffer(buffer, 6);
  EXPECT_EQ(std::string(buffer, 6), "abXYef");
  file.Commit();
  EXPECT_EQ(ReadFileBytes(Path("f")), "abXYef");
  EXPECT_THROW(file.WriteText("more"), EWriteError);
}

struct OpenFailure {
  const char* name;
  const char* target;  // relative to the test folder
  bool expectCreateError;
  const char* message;  // with the folder in front of the name
};

class SafeFileOpenFailures : public SafeFileTest, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(SafeFileOpenFailures, RaiseTheFileErrors) {
  std::filesystem::create_directory(Path("folder"));
  WriteFileBytes(Path("plain"), "keep");
  const std::vector<std::string> before = FolderEntries(Dir());
  std::string target = Path(GetParam().target);
  try {
    TSafeFileStream file(target);
    FAIL() << "no error";
  } catch (const EFCreateError& error) {
    EXPECT_TRUE(GetParam().expectCreateError);
    EXPECT_EQ(error.Message(), std::string(GetParam().message) + target);
  } catch (const EFOpenError& error) {
    EXPECT_FALSE(GetParam().expectCreateError);
    EXPECT_EQ(error.Message(), std::string(GetParam().message) + target);
  }
  EXPECT_EQ(FolderEntries(Dir()), before);
  EXPECT_EQ(ReadFileBytes(Path("plain")), "keep");
}

const OpenFailure kOpenFailures[] = {
    // A folder is no file (a load finds nothing there), so the file is one that cannot be made.
    {"TargetIsAFolder", "folder", true, "Cannot create file "},
    {"TargetIsAFolderWithSlash", "folder/", true, "Cannot create file "},
    {"MissingFolder", "missing/f.xml", true, "Cannot create file "},
    {"FolderIsAFile", "plain/f.xml", true, "Cannot create file "},
};

INSTANTIATE_TEST_SUITE_P(Table, SafeFileOpenFailures, ::testing::ValuesIn(kOpenFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SafeFile, EmptyNameCannotBeCreated) { EXPECT_THROW(TSafeFileStream(""), EFCreateError); }

}  // namespace
}  // namespace korvane
