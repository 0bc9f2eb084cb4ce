// The XML file storage on Windows: a file another process holds, a device name, and the folders
// of each location as the system gives them.

#include "platform/FileSystem.h"
#include "storage/StorageErrors.h"

#include "../FileStorageTest.h"

#include <windows.h>
#include <shlobj.h>

namespace korvane {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

TEST_F(XmlFileStorage, FileHeldWithoutSharingRaisesTheOpenError) {
  const std::string name = folder.File("held.xml");
  const std::string content = "<Configuration><A>x</A></Configuration>";
  WriteFileBytes(name, content);
  HANDLE held = ::CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  auto storage = Open(folder.File("absent.xml"));
  storage->WriteString("Kept", "x");
  try {
    storage->SetFileName(name);
    ADD_FAILURE() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file " + name);
  }
  // The document keeps what it held, the name is the new one, and nothing is written to it.
  EXPECT_EQ(storage->FileName(), name);
  EXPECT_EQ(storage->ReadString("Kept", ""), "x");
  EXPECT_TRUE(storage->LoadFailed());
  EXPECT_THROW(storage->Flush(), EQuilAppStorageError);
  ::CloseHandle(held);
  EXPECT_EQ(ReadFileBytes(name), content);
}

// A device holds no document: NUL, and NUL.xml, which names the same device, are refused with
// the open error instead of being read as an empty file, and nothing is written to them.
TEST_F(XmlFileStorage, DeviceNameIsNoFileToLoad) {
  auto storage = Open(folder.File("absent.xml"));
  storage->WriteString("Kept", "x");
  try {
    storage->SetFileName("NUL");
    ADD_FAILURE() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file NUL.xml");
  }
  EXPECT_TRUE(storage->LoadFailed());
  EXPECT_EQ(storage->ReadString("Kept", ""), "x");
  EXPECT_THROW(storage->Flush(), EQuilAppStorageError);
}

std::string WithDelimiter(std::string folder) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

TEST(XmlFileName, ResolvedFileNameForEachLocation) {
  char windows[MAX_PATH] = {};
  ASSERT_GT(::GetWindowsDirectoryA(windows, MAX_PATH), 0u);
  char temp[MAX_PATH + 1] = {};
  ASSERT_GT(::GetTempPathA(sizeof temp, temp), 0u);
  char appData[MAX_PATH] = {};
  ASSERT_EQ(::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData), S_OK);
  const std::string exeFolder = ExtractFilePath(ExeFileName());
  ASSERT_EQ(exeFolder.back(), '\\');
  struct Case {
    TFileLocation location;
    const char* fileName;
    std::string resolved;
  };
  const Case cases[] = {
      {flCustom, "", ""},
      {flCustom, "rel\\f.xml", "rel\\f.xml"},
      {flCustom, "D:\\data\\f.xml", "D:\\data\\f.xml"},
      {flExeFile, "", ""},
      {flWindows, "sub\\f.xml", WithDelimiter(windows) + "f.xml"},
      {flExeFile, "C:\\data\\filters.xml", exeFolder + "filters.xml"},
      {flExeFile, "C:filters.xml", exeFolder + "filters.xml"},
      {flExeFile, "sub/f.xml", exeFolder + "f.xml"},
      {flTemp, "x\\f.xml", WithDelimiter(temp) + "f.xml"},
      {flUserFolder, "sub\\f.xml", WithDelimiter(appData) + "sub\\f.xml"},
      {flUserFolder, "C:\\abs\\f.xml", WithDelimiter(appData) + "f.xml"},
      {flUserFolder, "C:/abs/f.xml", WithDelimiter(appData) + "f.xml"},
      {flUserFolder, "C:f.xml", WithDelimiter(appData) + "C:f.xml"},
      {flUserFolder, "\\\\.\\C:\\abs\\f.xml", WithDelimiter(appData) + "f.xml"},
      {flUserFolder, "\\\\C:\\abs\\f.xml", WithDelimiter(appData) + "f.xml"},
      // A network name is no drive form: it is kept below the folder as a relative one is.
      {flUserFolder, "\\\\server\\share\\f.xml", WithDelimiter(appData) + "\\\\server\\share\\f.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fileName) + " at " + std::to_string(c.location));
    TAppXMLFileStorage storage;
    storage.BeginUpdate();  // no file is touched
    storage.SetLocation(c.location);
    storage.SetFileName(c.fileName);
    EXPECT_EQ(storage.ResolvedFileName(), c.resolved);
    storage.EndUpdate();
    storage.SetReadOnly(true);
  }
}

}  // namespace
}  // namespace korvane
