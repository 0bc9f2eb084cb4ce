// The shared mode on POSIX: a file named through symbolic links takes the one lock of the file
// they lead to.

#include "storage/StorageErrors.h"

#include "../FileStorageTest.h"

#include <filesystem>

namespace korvane {
namespace {

std::unique_ptr<TAppXMLFileStorage> OpenShared(const std::string& name, std::int32_t timeout) {
  auto storage = std::make_unique<TAppXMLFileStorage>();
  storage->SetLocation(flCustom);
  storage->SetSharedFile(true);
  storage->SetLockTimeout(timeout);
  storage->SetFileName(name);
  return storage;
}

TEST_F(XmlFileStorage, SharedFileThroughALinkTakesTheFilesLock) {
  const std::string real = folder.File("real.xml"), link = folder.File("link.xml");
  std::filesystem::create_symlink("real.xml", link);
  auto viaLink = OpenShared(link, 5000);
  auto direct = OpenShared(real, 100);
  direct->WriteString("Direct", "d");
  viaLink->Transaction([&] {
    viaLink->WriteString("Linked", "l");
    EXPECT_THROW(direct->Flush(), EQuilAppStorageError);
  });
  direct->Flush();
  EXPECT_TRUE(std::filesystem::exists(real + ".lock"));
  EXPECT_FALSE(std::filesystem::exists(link + ".lock"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(viaLink->ReadString("Direct", ""), "d");
  EXPECT_EQ(direct->ReadString("Linked", ""), "l");
}

}  // namespace
}  // namespace korvane
