// The safe replace on POSIX: modes and owners kept, symbolic links followed, devices written in
// place, a full disk and a read-only file system.
#include "platform/Exceptions.h"
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include "../SafeFileTest.h"

#include <cerrno>
#include <cstring>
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

// Follows links, so a link yields its target's mode. The mask drops the file type and keeps the
// permission, set-id and sticky bits. When stat fails, the failure is recorded and the zeroed
// struct gives 0.
mode_t ModeOf(const std::string& name) {
  struct stat info {};
  EXPECT_EQ(::stat(name.c_str(), &info), 0) << name;
  return info.st_mode & 07777;
}

TEST_F(SafeFileTest, NewFileFollowsTheUmask) {
  // The mask belongs to the whole process, so it is put back before anything is checked. 0666
  // without the bits of 027 is 0640.
  mode_t old = ::umask(027);
  WriteFileAtomically(Path("new.txt"), "x");
  ::umask(old);
  EXPECT_EQ(ModeOf(Path("new.txt")), 0640u);
}

TEST_F(SafeFileTest, ReplacesTheContentAndKeepsThePermissionBits) {
  // Far longer than the new content: a write over the old bytes without truncation would leave a
  // tail that the comparison shows.
  WriteFileBytes(Path("f"), std::string(10000, 'o'));
  ASSERT_EQ(::chmod(Path("f").c_str(), 0604), 0);
  WriteFileAtomically(Path("f"), "short");
  EXPECT_EQ(ReadFileBytes(Path("f")), "short");
  EXPECT_EQ(ModeOf(Path("f")), 0604u);
  EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"f"});
}

TEST_F(SafeFileTest, FollowsSymbolicLinksAndKeepsThem) {
  ::mkdir(Path("real").c_str(), 0755);
  WriteFileBytes(Path("real/target"), "old");
  ASSERT_EQ(::symlink("real/target", Path("hop2").c_str()), 0);  // relative to the link's folder
  ASSERT_EQ(::symlink(Path("hop2").c_str(), Path("link").c_str()), 0);
  TSafeFileStream file(Path("link"));
  // Both hops are resolved as soon as the stream is made, before any commit: the absolute link to
  // hop2, then hop2's relative one.
  EXPECT_EQ(file.TargetName(), Path("real/target"));
  file.WriteText("new");
  file.Commit();
  EXPECT_EQ(ReadFileBytes(Path("real/target")), "new");
  struct stat info {};
  // lstat looks at the link itself. Had the new file been renamed over the link's name, a regular
  // file would be found here.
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
  // The longest name common Linux file systems take. A dot, a dot with eight characters and ".tmp"
  // add 14 bytes, so the temporary name can keep only 241 of these 255.
  std::string name(255, 'n');
  WriteFileBytes(Path(name), "old");
  WriteFileAtomically(Path(name), "new");
  EXPECT_EQ(ReadFileBytes(Path(name)), "new");
  EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{name});
}

TEST_F(SafeFileTest, LinkLoopCannotBeOpened) {
  ASSERT_EQ(::symlink("loop2", Path("loop1").c_str()), 0);
  ASSERT_EQ(::symlink("loop1", Path("loop2").c_str()), 0);
  try {
    TSafeFileStream file(Path("loop1"));
    FAIL() << "no error";
  } catch (const EFOpenError& error) {
    // The message carries the name the caller gave, as a loop has no final target to report.
    EXPECT_EQ(error.Message(), "Cannot open file " + Path("loop1"));
  }
  EXPECT_EQ(FolderEntries(Dir()), (std::vector<std::string>{"loop1", "loop2"}));
}

TEST(SafeFile, DeviceIsWrittenInPlace) {
  // Renaming a new file over this name would leave a regular file in place of the device, which
  // the check for a character device would catch.
  WriteFileAtomically("/dev/null", "discarded");
  struct stat info {};
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  // This device opens normally but fails each write for lack of space, so the error must come from
  // writing, not from opening.
  EXPECT_THROW(WriteFileAtomically("/dev/full", "x"), EWriteError);
}

// A small file system of its own, so that a full disk and a read-only folder can be shown.
class SafeFileMountTest : public SafeFileTest {
protected:
  // A skip or a fatal failure here keeps the test body from running, but TearDown still runs.
  // mounted_ is therefore set only once the mount has succeeded.
  void SetUp() override {
    mount_ = Path("mnt");
    ASSERT_EQ(::mkdir(mount_.c_str(), 0755), 0);
    if (::mount("tmpfs", mount_.c_str(), "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                   << "); full-disk and read-only cases need CAP_SYS_ADMIN";
    mounted_ = true;
  }
  void TearDown() override {
    // Detaches the mount even if something in it is still open, so that the folder below can be
    // removed afterwards.
    if (mounted_) ::umount2(mount_.c_str(), MNT_DETACH);
  }

  std::string mount_;
  bool mounted_ = false;
};

TEST_F(SafeFileMountTest, FullDiskKeepsTheOldFile) {
  const std::string target = mount_ + "/f.xml";
  const std::string old = "old content\r\n";
  WriteFileBytes(target, old);
  // 200 KiB cannot fit in the 64 KiB file system, so the write must fail before the target is
  // replaced.
  std::string big(200 * 1024, 'x');
  try {
    WriteFileAtomically(target, big);
    FAIL() << "no error";
  } catch (const EWriteError& error) {
    EXPECT_NE(error.Message().find(target), std::string::npos) << error.Message();
  }
  EXPECT_EQ(ReadFileBytes(target), old);
  // The partly written new file must be gone too; left behind, it would also take the space the
  // next write needs.
  EXPECT_EQ(FolderEntries(mount_), std::vector<std::string>{"f.xml"});
  // The space is free again: a write that fits succeeds.
  WriteFileAtomically(target, "fits");
  EXPECT_EQ(ReadFileBytes(target), "fits");
}

TEST_F(SafeFileMountTest, ReadOnlyFolderRaisesOpenOrCreateError) {
  const std::string target = mount_ + "/f.xml";
  WriteFileBytes(target, "old");
  // The old file has to be written before this remount, as nothing can be created afterwards.
  ASSERT_EQ(::mount("tmpfs", mount_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0) << std::strerror(errno);
  try {
    TSafeFileStream file(target);
    FAIL() << "no error";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), "Cannot open file " + target);
  }
  // The error type depends on whether the target exists: f.xml gives the open error above, a
  // missing file the create error.
  EXPECT_THROW(TSafeFileStream(mount_ + "/new.xml"), EFCreateError);
  EXPECT_EQ(ReadFileBytes(target), "old");
}

}  // namespace
}  // namespace korvane
