// Whole-file replacement: the target holds its old content or the complete new one, never a part.
#include "platform/Exceptions.h"
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvane {
namespace {

using testing::FolderEntries;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

mode_t ModeOf(const std::string& name) {
  struct stat info {};
  EXPECT_EQ(::stat(name.c_str(), &info), 0) << name;
  return info.st_mode & 07777;
}

class SafeFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/safefile.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};

TEST_F(SafeFileTest, CreatesANewFile) {
  WriteFileAtomically(Path("new.txt"), "hello");
  EXPECT_EQ(ReadFileBytes(Path("new.txt")), "hello");
  EXPECT_EQ(FolderEntries(dir_), std::vector<std::string>{"new.txt"});
}

TEST_F(SafeFileTest, NewFileFollowsTheUmask) {
  mode_t old = ::umask(027);
  WriteFileAtomically(Path("new.txt"), "x");
  ::umask(old);
  EXPECT_EQ(ModeOf(Path("new.txt")), 0640u);
}

TEST_F(SafeFileTest, ReplacesTheContentAndKeepsThePermissionBits) {
  WriteFileBytes(Path("f"), std::string(10000, 'o'));
  ASSERT_EQ(::chmod(Path("f").c_str(), 0604), 0);
  WriteFileAtomically(Path("f"), "short");
  EXPECT_EQ(ReadFileBytes(Path("f")), "short");
  EXPECT_EQ(ModeOf(Path("f")), 0604u);
  EXPECT_EQ(FolderEntries(dir_), std::vector<std::string>{"f"});
}

TEST_F(SafeFileTest, ReleaseWithoutCommitLeavesTheTargetAlone) {
  WriteFileBytes(Path("f"), "old");
  {
    TSafeFileStream file(Path("f"));
    file.WriteText("new content");
    EXPECT_EQ(ReadFileBytes(Path("f")), "old");
    EXPECT_EQ(FolderEntries(dir_).size(), 2u);  // the target and the new file beside it
  }
  EXPECT_EQ(ReadFileBytes(Path("f")), "old");
  EXPECT_EQ(FolderEntries(dir_), std::vector<std::string>{"f"});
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

TEST_F(SafeFileTest, FollowsSymbolicLinksAndKeepsThem) {
  ::mkdir(Path("real").c_str(), 0755);
  WriteFileBytes(Path("real/target"), "old");
  ASSERT_EQ(::symlink("real/target", Path("hop2").c_str()), 0);  // relative to the link's folder
  ASSERT_EQ(::symlink(Path("hop2").c_str(), Path("link").c_str()), 0);
  TSafeFileStream file(Path("link"));
  EXPECT_EQ(file.TargetName(), dir_ + "/real/target");
  file.WriteText("new");
  file.Commit();
  EXPECT_EQ(ReadFileBytes(Path("real/target")), "new");
  struct stat info {};
  ASSERT_EQ(::lstat(Path("link").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(::lstat(Path("hop2").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(FolderEntries(Path("real")), std::vector<std::string>{"target"});
}

TEST_F(SafeFileTest, DanglingLinkCreatesTheFileItNames) {
  ASSERT_EQ(::symlink("made", Path("link").c_str()), 0);
  WriteFileAtomically(Path("link"), "x");
  EXPECT_EQ(ReadFileBytes(Path("made")), "x");
  struct stat info {};
  ASSERT_EQ(::lstat(Path("link").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST_F(SafeFileTest, LongNamesStillGetATemporaryFile) {
  std::string name(255, 'n');
  WriteFileBytes(Path(name), "old");
  WriteFileAtomically(Path(name), "new");
  EXPECT_EQ(ReadFileBytes(Path(name)), "new");
  EXPECT_EQ(FolderEntries(dir_), std::vector<std::string>{name});
}

struct OpenFailure {
  const char* name;
  const char* target;  // relative to the test folder
  bool expectCreateError;
  const char* message;  // with the folder in front of the name
};

class SafeFileOpenFailures : public SafeFileTest, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(SafeFileOpenFailures, RaiseTheFileErrors) {
  ::mkdir(Path("folder").c_str(), 0755);
  WriteFileBytes(Path("plain"), "keep");
  ASSERT_EQ(::symlink("loop2", Path("loop1").c_str()), 0);
  ASSERT_EQ(::symlink("loop1", Path("loop2").c_str()), 0);
  const std::vector<std::string> before = FolderEntries(dir_);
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
  EXPECT_EQ(FolderEntries(dir_), before);
  EXPECT_EQ(ReadFileBytes(Path("plain")), "keep");
}

const OpenFailure kOpenFailures[] = {
    {"TargetIsAFolder", "folder", false, "Cannot open file "},
    {"TargetIsAFolderWithSlash", "folder/", false, "Cannot open file "},
    {"MissingFolder", "missing/f.xml", true, "Cannot create file "},
    {"FolderIsAFile", "plain/f.xml", true, "Cannot create file "},
    {"LinkLoop", "loop1", false, "Cannot open file "},
};

INSTANTIATE_TEST_SUITE_P(Table, SafeFileOpenFailures, ::testing::ValuesIn(kOpenFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SafeFile, EmptyNameCannotBeCreated) { EXPECT_THROW(TSafeFileStream(""), EFCreateError); }

TEST(SafeFile, DeviceIsWrittenInPlace) {
  WriteFileAtomically("/dev/null", "discarded");
  struct stat info {};
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_THROW(WriteFileAtomically("/dev/full", "x"), EWriteError);
}

// A small file system of its own, so that a full disk and a read-only folder can be shown.
class SafeFileMountTest : public SafeFileTest {
protected:
  void SetUp() override {
    SafeFileTest::SetUp();
    mount_ = Path("mnt");
    ASSERT_EQ(::mkdir(mount_.c_str(), 0755), 0);
    if (::mount("tmpfs", mount_.c_str(), "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                   << "); full-disk and read-only cases need CAP_SYS_ADMIN";
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(mount_.c_str(), MNT_DETACH);
    SafeFileTest::TearDown();
  }

  std::string mount_;
  bool mounted_ = false;
};

TEST_F(SafeFileMountTest, FullDiskKeepsTheOldFile) {
  const std::string target = mount_ + "/f.xml";
  const std::string old = "old content\r\n";
  WriteFileBytes(target, old);
  std::string big(200 * 1024, 'x');
  try {
    WriteFileAtomically(target, big);
    FAIL() << "no error";
  } catch (const EWriteError& error) {
    EXPECT_NE(error.Message().find(target), std::string::npos) << error.Message();
  }
  EXPECT_EQ(ReadFileBytes(target), old);
  EXPECT_EQ(FolderEntries(mount_), std::vector<std::string>{"f.xml"});
  // The space is free again: a write that fits succeeds.
  WriteFileAtomically(target, "fits");
  EXPECT_EQ(ReadFileBytes(target), "fits");
}

TEST_F(SafeFileMountTest, ReadOnlyFolderRaisesOpenOrCreateError) {
  const std::string target = mount_ + "/f.xml";
  WriteFileBytes(target, "old");
  ASSERT_EQ(::mount("tmpfs", mount_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0) << std::strerror(errno);
  try {
    TSafeFileStream file(target);
    FAIL() << "no error";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), "Cannot open file " + target);
  }
  EXPECT_THROW(TSafeFileStream(mount_ + "/new.xml"), EFCreateError);
  EXPECT_EQ(ReadFileBytes(target), "old");
}

}  // namespace
}  // namespace korvane
