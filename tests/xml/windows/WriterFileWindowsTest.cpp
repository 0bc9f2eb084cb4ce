// WriteToFile on Windows: the file's attributes kept, a read-only file and a device name.
#include "../WriterFileTest.h"

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

namespace korvane {
namespace {

using testing::FolderEntries;
using testing::ReadFileBytes;

TEST_F(WriterFileTest, ReplacesAHiddenFileAndKeepsItHidden) {
  std::ofstream(Path("list.xml"), std::ios::binary) << std::string(100000, 'z');
  ASSERT_TRUE(::SetFileAttributesA(Path("list.xml").c_str(), FILE_ATTRIBUTE_HIDDEN));
  TSimpleXML doc;
  doc.Root().SetName("r");
  doc.WriteToFile(Path("list.xml"));
  EXPECT_EQ(ReadFileBytes(Path("list.xml")), "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<r/>\r\n");
  EXPECT_NE(::GetFileAttributesA(Path("list.xml").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"list.xml"});
}

TEST_F(WriterFileTest, ReadOnlyFileRaisesTheOpenErrorAndStays) {
  std::ofstream(Path("list.xml"), std::ios::binary) << "<old/>";
  ASSERT_TRUE(testing::SetReadOnly(Path("list.xml"), true));
  TSimpleXML doc;
  doc.Root().SetName("r");
  try {
    doc.WriteToFile(Path("list.xml"));
    FAIL() << "no error";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), "Cannot open file " + Path("list.xml"));
  }
  EXPECT_EQ(ReadFileBytes(Path("list.xml")), "<old/>");
  EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"list.xml"});
}

TEST(WriterDevice, DeviceNameTakesTheDocument) {
  TSimpleXML doc;
  doc.Root().SetName("r");
  // Written where it is: a device has no content to replace and no folder to put a new file in.
  EXPECT_NO_THROW(doc.WriteToFile("NUL"));
  EXPECT_NO_THROW(doc.WriteToFile("nul"));
}

}  // namespace
}  // namespace korvane
