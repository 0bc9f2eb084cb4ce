// WriteToFile: the file holds the old document or the complete new one, never part of one.
#include "xml/SimpleXml.h"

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

void FillFilterList(TSimpleXML& doc, int entries) {
  doc.SetOptions({sxoAutoIndent});
  doc.Root().SetName("Filters");
  doc.Root().Children().Add("Count", std::to_string(entries));
  for (int i = 0; i < entries; ++i) {
    auto& entry = doc.Root().Children().Add(std::to_string(i));
    entry.Children().Add("Name", "Filter " + std::to_string(i));
    entry.Children().Add("Include", "*.doc");
    entry.Children().Add("Exclude", "");
  }
}

class WriterFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/writerfile.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (mounted_) ::umount2(Path("mnt").c_str(), MNT_DETACH);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // A file system of 64 KiB, or false where this process may not mount one.
  bool MountSmallDisk() {
    ::mkdir(Path("mnt").c_str(), 0755);
    if (::mount("tmpfs", Path("mnt").c_str(), "tmpfs", 0, "size=64k") != 0) return false;
    mounted_ = true;
    return true;
  }

  std::string dir_;
  bool mounted_ = false;
};

TEST_F(WriterFileTest, WritesWhatWriteToStringGives) {
  TSimpleXML doc;
  FillFilterList(doc, 3);
  const std::string text = doc.WriteToString();
  doc.WriteToFile(Path("list.xml"));
  EXPECT_EQ(ReadFileBytes(Path("list.xml")), text);
  EXPECT_EQ(FolderEntries(dir_), std::vector<std::string>{"list.xml"});
}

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

struct FileFailure {
  const char* name;
  const char* target;
  bool createError;  // EFCreateError rather than EFOpenError
};

class WriterFileFailures : public WriterFileTest, public ::testing::WithParamInterface<FileFailure> {};

TEST_P(WriterFileFailures, RaiseAndChangeNothing) {
  ::mkdir(Path("folder").c_str(), 0755);
  TSimpleXML doc;
  doc.Root().SetName("r");
  const std::string target = Path(GetParam().target);
  try {
    doc.WriteToFile(target);
    FAIL() << "no error";
  } catch (const EFCreateError& error) {
    EXPECT_TRUE(GetParam().createError);
    EXPECT_EQ(error.Message(), "Cannot create file " + target);
  } catch (const EFOpenError& error) {
    EXPECT_FALSE(GetParam().createError);
    EXPECT_EQ(error.Message(), "Cannot open file " + target);
  }
  // Nothing was written and the document is as it was: no declaration was added.
  EXPECT_EQ(doc.Prolog().Count(), 0);
  EXPECT_EQ(FolderEntries(dir_), std::vector<std::string>{"folder"});
  EXPECT_TRUE(FolderEntries(Path("folder")).empty());
}

const FileFailure kFileFailures[] = {
    {"TargetIsAFolder", "folder", false},
    {"MissingFolder", "missing/list.xml", true},
};

INSTANTIATE_TEST_SUITE_P(Table, WriterFileFailures, ::testing::ValuesIn(kFileFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WriterFileTest, HandlerErrorLeavesTheOldFile) {
  const std::string old = "<?xml version=\"1.0\"?>\r\n<old/>\r\n";
  std::ofstream(Path("list.xml"), std::ios::binary) << old;
  TSimpleXML doc;
  FillFilterList(doc, 5000);
  int reports = 0;
  doc.SetOnSaveProgress([&](TSimpleXML&, std::int32_t, std::int32_t) {
    if (++reports == 15000) throw EConvertError("stopped");
  });
  EXPECT_THROW(doc.WriteToFile(Path("list.xml")), EConvertError);
  EXPECT_EQ(ReadFileBytes(Path("list.xml")), old);
  EXPECT_EQ(FolderEntries(dir_), std::vector<std::string>{"list.xml"});
}

TEST_F(WriterFileTest, FullDiskRaisesAndLeavesTheOldFileByteForByte) {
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

}  // namespace
}  // namespace korvane
