// The XML file storage on POSIX: entries that are no files (sockets, pipes), and the folders of
// each location from the environment.

#include "platform/FileSystem.h"
#include "storage/StorageErrors.h"

#include "../FileStorageTest.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace korvane {
namespace {

using testing::ScopedEnv;

TEST_F(XmlFileStorage, UnreadableFileRaisesTheOpenError) {
  // A socket is a directory entry that is no folder and that no process can open as a file.
  const std::string name = folder.File("socket.xml");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(name.size(), sizeof address.sun_path);
  name.copy(address.sun_path, name.size());
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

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
  ::close(fd);
}

TEST_F(XmlFileStorage, PipeIsRefusedWithoutWaitingForAWriter) {
  const std::string name = folder.File("pipe.xml");
  ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
  auto storage = Open(folder.File("absent.xml"));
  try {
    storage->SetFileName(name);
    ADD_FAILURE() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file " + name);
  }
  EXPECT_TRUE(storage->LoadFailed());
}

struct LocationCase {
  TFileLocation location;
  const char* fileName;
  const char* tmpdir;  // nullptr: unset
  const char* xdg;
  const char* home;
  std::string resolved;  // "EXE/" stands for the program's folder
};

TEST(XmlFileName, ResolvedFileNameForEachLocation) {
  const LocationCase cases[] = {
      {flCustom, "", nullptr, nullptr, nullptr, ""},
      {flCustom, "rel/f.xml", nullptr, nullptr, nullptr, "rel/f.xml"},
      {flExeFile, "", nullptr, nullptr, nullptr, ""},
      {flWindows, "sub/f.xml", nullptr, nullptr, nullptr, "/etc/f.xml"},
      {flExeFile, "C:\\data\\filters.xml", nullptr, nullptr, nullptr, "EXE/filters.xml"},
      {flExeFile, "/abs/f.xml", nullptr, nullptr, nullptr, "EXE/f.xml"},
      {flTemp, "f.xml", "/var/tmp/", nullptr, nullptr, "/var/tmp/f.xml"},
      {flTemp, "x/f.xml", "/var/tmp", nullptr, nullptr, "/var/tmp/f.xml"},
      {flTemp, "f.xml", nullptr, nullptr, nullptr, "/tmp/f.xml"},
      {flTemp, "f.xml", "", nullptr, nullptr, "/tmp/f.xml"},
      {flUserFolder, "sub/f.xml", nullptr, "/cfg", "/home/u", "/cfg/sub/f.xml"},
      {flUserFolder, "/abs/f.xml", nullptr, "/cfg/", "/home/u", "/cfg/f.xml"},
      // The drive form is absolute with either delimiter; a drive without one is relative to it.
      {flUserFolder, "C:\\dir\\f.xml", nullptr, "/cfg", "/home/u", "/cfg/f.xml"},
      {flUserFolder, "C:/dir/f.xml", nullptr, "/cfg", "/home/u", "/cfg/f.xml"},
      {flUserFolder, "C:f.xml", nullptr, "/cfg", "/home/u", "/cfg/C:f.xml"},
      {flUserFolder, "f.xml", nullptr, nullptr, "/home/u", "/home/u/.config/f.xml"},
      {flUserFolder, "f.xml", nullptr, "", "/home/u", "/home/u/.config/f.xml"},
  };
  const std::string exeFolder = ExtractFilePath(ExeFileName());
  ASSERT_FALSE(exeFolder.empty());
  for (const LocationCase& c : cases) {
    SCOPED_TRACE(std::string(c.fileName) + " at " + std::to_string(c.location));
    ScopedEnv tmpdir("TMPDIR", c.tmpdir);
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    TAppXMLFileStorage storage;
    storage.BeginUpdate();  // no file is touched
    storage.SetLocation(c.location);
    storage.SetFileName(c.fileName);
    std::string expected = c.resolved;
    if (expected.rfind("EXE/", 0) == 0) expected = exeFolder + expected.substr(4);
    EXPECT_EQ(storage.ResolvedFileName(), expected);
    storage.EndUpdate();
    storage.SetReadOnly(true);
  }
}

}  // namespace
}  // namespace korvane
