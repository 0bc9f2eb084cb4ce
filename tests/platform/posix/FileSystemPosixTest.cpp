// The file system on POSIX: modes as the read-only attribute, links, pipes, the folders from the
// environment and '/' as the only delimiter.

#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;

TEST(FileSystemPosix, ModesLinksAndPipes) {
  TempFolder folder("filesystem");
  auto touch = [&](const char* name, mode_t mode) {
    std::ofstream(folder.File(name)) << "x";
    ::chmod(folder.File(name).c_str(), mode);
  };
  // 0044 lacks the owner's write bit and 0200 is that bit alone, so the read bits cannot sway the
  // answer: the first file must count as read-only, the second must not.
  touch("ownerless", 0044);
  touch("onlyowner", 0200);
  ASSERT_EQ(::symlink(folder.File("onlyowner").c_str(), folder.File("link").c_str()), 0);
  // Nothing is ever created under this name, so the link exists but its target does not. The
  // queries must answer for the target: false for all three.
  ASSERT_EQ(::symlink(folder.File("nothing").c_str(), folder.File("dangling").c_str()), 0);
  struct Case {
    const char* name;
    bool exists;
    bool readOnly;
  };
  const Case cases[] = {
      {"ownerless", true, true}, {"onlyowner", true, false}, {"link", true, false}, {"dangling", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileExists(folder.File(c.name)), c.exists);
    EXPECT_EQ(FileIsReadOnly(folder.File(c.name)), c.readOnly);
    EXPECT_EQ(IsRegularFile(folder.File(c.name)), c.exists);
  }
  // A folder is no file, so it carries no read-only attribute of a file, whatever its mode.
  ASSERT_EQ(::mkdir(folder.File("ro-dir").c_str(), 0555), 0);
  EXPECT_FALSE(FileIsReadOnly(folder.File("ro-dir")));
  // A pipe exists without being a regular file. The test only asks about it by name; opening it
  // for reading would block, as there is no writer.
  ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0644), 0);
  EXPECT_TRUE(FileExists(folder.File("pipe")));
  EXPECT_FALSE(IsRegularFile(folder.File("pipe")));
  EXPECT_TRUE(FileExists("/dev/null"));
  EXPECT_FALSE(IsRegularFile("/dev/null"));
  EXPECT_TRUE(ForceDirectories("/"));
}

TEST(FileSystemPosix, FileNameParts) {
  EXPECT_EQ(PathDelimiter(), '/');
  EXPECT_EQ(ExtractFilePath("/a/b/c.xml"), "/a/b/");
  EXPECT_EQ(ExtractFilePath("c.xml"), "");
  // Backslash and colon are ordinary characters in a name here, so neither ends a folder part.
  EXPECT_EQ(ExtractFilePath("a\\b.xml"), "");
  EXPECT_EQ(ExtractFilePath("c:b.xml"), "");
  EXPECT_EQ(ExtractFileName("/a/b/c.xml"), "c.xml");
  EXPECT_EQ(ExtractFileName("a\\b.xml"), "a\\b.xml");
}

TEST(FileSystemPosix, WellKnownFolders) {
  EXPECT_EQ(WindowsFolder(), "/etc");
  EXPECT_EQ(ExeFileName().front(), '/');
}

TEST(FileSystemPosix, FoldersFromTheEnvironment) {
  struct Case {
    const char* tmpdir;
    const char* xdg;
    const char* home;
    const char* temp;
    const char* appData;
  };
  // An empty variable counts as an unset one (third row). Without HOME the last result is empty,
  // not "/.config" at the root.
  const Case cases[] = {
      {"/var/tmp", "/cfg", "/home/u", "/var/tmp", "/cfg"},
      {nullptr, nullptr, "/home/u", "/tmp", "/home/u/.config"},
      {"", "", "/home/u", "/tmp", "/home/u/.config"},
      {nullptr, nullptr, nullptr, "/tmp", ""},
  };
  for (const Case& c : cases) {
    ScopedEnv tmpdir("TMPDIR", c.tmpdir);
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    // Qualified because the using-declaration above makes the plain name mean the test's folder
    // class.
    EXPECT_EQ(korvane::TempFolder(), c.temp);
    EXPECT_EQ(AppDataFolder(), c.appData);
  }
}

}  // namespace
}  // namespace korvane
