// The file system on Windows: the read-only and hidden attributes, device names, drive and
// network names, and the folders the system gives.

#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

#include <windows.h>
#include <shlobj.h>

#include <filesystem>

namespace korvane {
namespace {

using testing::TempFolder;
using testing::WriteFileBytes;

std::string SystemText(UINT (*query)(LPSTR, UINT)) {
  char buffer[MAX_PATH] = {};
  const UINT length = query(buffer, MAX_PATH);
  return std::string(buffer, length);
}

TEST(FileSystemWindows, AttributesAndDevices) {
  TempFolder folder("filesystem");
  WriteFileBytes(folder.File("hidden"), "x");
  ASSERT_TRUE(::SetFileAttributesA(folder.File("hidden").c_str(), FILE_ATTRIBUTE_HIDDEN));
  WriteFileBytes(folder.File("both"), "x");
  ASSERT_TRUE(::SetFileAttributesA(folder.File("both").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(::CreateDirectoryA(folder.File("ro-dir").c_str(), nullptr));
  ASSERT_TRUE(::SetFileAttributesA(folder.File("ro-dir").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(FileExists(folder.File("hidden")));
  EXPECT_FALSE(FileIsReadOnly(folder.File("hidden")));
  EXPECT_TRUE(FileIsReadOnly(folder.File("both")));
  // A folder's read-only attribute says nothing about writing; it is no read-only file.
  EXPECT_FALSE(FileExists(folder.File("ro-dir")));
  EXPECT_FALSE(FileIsReadOnly(folder.File("ro-dir")));
  // Forward slashes name the same file.
  std::string forward = folder.File("hidden");
  for (char& c : forward)
    if (c == '\\') c = '/';
  EXPECT_TRUE(FileExists(forward));
  // A device name is no file to load.
  EXPECT_FALSE(IsRegularFile("NUL"));
  ::SetFileAttributesA(folder.File("ro-dir").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(FileSystemWindows, FileNameParts) {
  EXPECT_EQ(PathDelimiter(), '\\');
  struct Case {
    const char* name;
    const char* path;
    const char* file;
  };
  const Case cases[] = {
      {"C:\\Data\\filters.xml", "C:\\Data\\", "filters.xml"},
      {"C:filters.xml", "C:", "filters.xml"},
      {"a/b.xml", "a/", "b.xml"},
      {"\\\\server\\share\\f.xml", "\\\\server\\share\\", "f.xml"},
      {"f.xml", "", "f.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExtractFilePath(c.name), c.path);
    EXPECT_EQ(ExtractFileName(c.name), c.file);
  }
}

TEST(FileSystemWindows, ForceDirectoriesWithDrivesAndBothDelimiters) {
  TempFolder folder("filesystem");
  ASSERT_EQ(folder.Path()[1], ':');  // the temporary folder has a drive letter
  EXPECT_TRUE(ForceDirectories(folder.File("x\\y/z\\")));
  EXPECT_TRUE(std::filesystem::is_directory(folder.File("x\\y\\z")));
  EXPECT_TRUE(ForceDirectories(folder.Path().substr(0, 3)));  // "C:\": the drive's root
}

TEST(FileSystemWindows, FoldersFromTheSystem) {
  EXPECT_EQ(WindowsFolder(), SystemText(::GetWindowsDirectoryA));
  char temp[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathA(sizeof temp, temp);
  EXPECT_EQ(korvane::TempFolder(), std::string(temp, length));
  char appData[MAX_PATH] = {};
  ASSERT_EQ(::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData), S_OK);
  EXPECT_EQ(AppDataFolder(), appData);
  EXPECT_FALSE(AppDataFolder().empty());
  EXPECT_EQ(ExeFileName()[1], ':');
  EXPECT_EQ(ExtractFileName(ExeFileName()), "platform_tests.exe");
}

}  // namespace
}  // namespace korvane
