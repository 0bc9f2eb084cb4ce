// WriteToFile on POSIX: the mode and symbolic links kept, a full disk, a failing device.
#include "../WriterFileTest.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvane {
namespace {

using testing::FolderEntries;
using testing::ReadFileBytes;

// A file system of 64 KiB of its own, where this process may mount one.
class WriterSmallDiskTest : public WriterFileTest {
protected:
  void TearDown() override {
    if (mounted_) ::umount2(Path("mnt").c_str(), MNT_DETACH);
  }
  bool MountSmallDisk() {
    ::mkdir(Path("mnt").c_str(), 0755);
    if (::mount("tmpfs", Path("mnt").c_str(), "tmpfs", 0, "size=64k") != 0) return false;
    mounted_ = true;
    return true;
  }

private:
  bool mounted_ = false;
};

TEST_F(WriterFileTest, ReplacesALongerFileWholeAndKeepsItsMode) {
  std::ofstream(Path("list.xml"), std::ios::binary) << std::string(100000, 'z');
  ASSERT_EQ(::chmod(Path("list.xml").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("list.xml", Path("current").c_str()), 0);
  TSimpleXML doc;
  doc.Root().SetName("r");
  doc.WriteToFile(Path("current"));
  EXPECT_EQ(ReadFileBytes(Path("list.xml")), "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<r/>\r\n");
  struct stat info {};
  ASSERT_EQ(::stat(Path("list.xml").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  ASSERT_EQ(::lstat(Path("current").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST_F(WriterSmallDiskTest, FullDiskRaisesAndLeavesTheOldFileByteForByte) {
  if (!MountSmallDisk()) GTEST_SKIP() << "cannot mount a 64 KiB tmpfs here (" << std::strerror(errno) << ")";
  const std::string target = Path("mnt/list.xml");
  TSimpleXML small;
  FillFilterList(small, 10);
  small.WriteToFile(target);
  const std::string old = ReadFileBytes(target);
  ASSERT_FALSE(old.empty());

  TSimpleXML big;
  FillFilterList(big, 5000);  // far more than the disk holds
  EXPECT_THROW(big.WriteToFile(target), EWriteError);
  EXPECT_EQ(ReadFileBytes(target), old);
  EXPECT_EQ(FolderEntries(Path("mnt")), std::vector<std::string>{"list.xml"});

  // A new file that does not fit is not left behind either.
  EXPECT_THROW(big.WriteToFile(Path("mnt/other.xml")), EWriteError);
  EXPECT_EQ(FolderEntries(Path("mnt")), std::vector<std::string>{"list.xml"});
}

TEST(WriterDevice, FullDeviceRaises) {
  TFileStream device("/dev/full", TFileStream::Mode::OpenWrite);
  TSimpleXML doc;
  doc.Root().SetName("r");
  EXPECT_THROW(doc.WriteToStream(device), EWriteError);
}

}  // namespace
}  // namespace korvane
