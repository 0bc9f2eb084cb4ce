// File system queries: existence of files, the read-only attribute, folder creation and the
// well-known folders.

#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace korvane {
namespace {

class FileSystem : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "filesystem-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  void Touch(const std::string& name, mode_t mode = 0644) {
    std::ofstream(Path(name)) << "x";
    ::chmod(Path(name).c_str(), mode);
  }

  std::string folder_;
};

TEST_F(FileSystem, FileExistsAndReadOnly) {
  Touch("plain");
  Touch("locked", 0444);
  Touch("ownerless", 0044);
  Touch("onlyowner", 0200);
  ASSERT_EQ(::mkdir(Path("dir").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(Path("plain").c_str(), Path("link").c_str()), 0);
  ASSERT_EQ(::symlink(Path("nothing").c_str(), Path("dangling").c_str()), 0);
  struct Case {
    const char* name;
    bool exists;
    bool readOnly;
  };
  const Case cases[] = {
      {"plain", true, false},     {"locked", true, true},  {"ownerless", true, true}, {"onlyowner", true, false},
      {"dir", false, false},      {"link", true, false},   {"dangling", false, false}, {"missing", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileExists(Path(c.name)), c.exists);
    EXPECT_EQ(FileIsReadOnly(Path(c.name)), c.readOnly);
    EXPECT_EQ(IsRegularFile(Path(c.name)), c.exists);
  }
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
  EXPECT_TRUE(FileExists(Path("pipe")));
  EXPECT_FALSE(IsRegularFile(Path("pipe")));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileIsReadOnly(""));
}

TEST_F(FileSystem, ForceDirectoriesMakesEveryMissingFolder) {
  for (const char* relative : {"a", "b/c/d", "b/c/e/", "f//g", "b/c/d"}) {
    SCOPED_TRACE(relative);
    EXPECT_TRUE(ForceDirectories(Path(relative)));
    struct stat info {};
    ASSERT_EQ(::stat(Path(relative).c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
  }
  Touch("file");
  EXPECT_FALSE(ForceDirectories(Path("file")));
  EXPECT_FALSE(ForceDirectories(Path("file/below")));
  EXPECT_FALSE(ForceDirectories(""));
  EXPECT_TRUE(ForceDirectories("/"));
}

TEST(FileSystemFolders, WellKnownFolders) {
  EXPECT_EQ(WindowsFolder(), "/etc");
  const std::string exe = ExeFileName();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe.front(), '/');
  EXPECT_NE(exe.find("platform_tests"), std::string::npos);
  EXPECT_EQ(ExtractFilePath("/a/b/c.xml"), "/a/b/");
  EXPECT_EQ(ExtractFilePath("c.xml"), "");
  EXPECT_EQ(ExtractFilePath("a\\b.xml"), "");
}

TEST(FileSystemFolders, FoldersFromTheEnvironment) {
  struct Case {
    const char* tmpdir;
    const char* xdg;
    const char* home;
    const char* temp;
    const char* appData;
  };
  const Case cases[] = {
      {"/var/tmp", "/cfg", "/home/u", "/var/tmp", "/cfg"},
      {nullptr, nullptr, "/home/u", "/tmp", "/home/u/.config"},
      {"", "", "/home/u", "/tmp", "/home/u/.config"},
      {nullptr, nullptr, nullptr, "/tmp", ""},
  };
  const char* const names[] = {"TMPDIR", "XDG_CONFIG_HOME", "HOME"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* value = std::getenv(names[i]);
    had[i] = value != nullptr;
    if (had[i]) saved[i] = value;
  }
  for (const Case& c : cases) {
    const char* values[] = {c.tmpdir, c.xdg, c.home};
    for (int i = 0; i < 3; ++i) {
      if (values[i] != nullptr)
        ::setenv(names[i], values[i], 1);
      else
        ::unsetenv(names[i]);
    }
    EXPECT_EQ(TempFolder(), c.temp);
    EXPECT_EQ(AppDataFolder(), c.appData);
  }
  for (int i = 0; i < 3; ++i) {
    if (had[i])
      ::setenv(names[i], saved[i].c_str(), 1);
    else
      ::unsetenv(names[i]);
  }
}

}  // namespace
}  // namespace korvane
