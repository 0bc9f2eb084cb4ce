// WriteToFile: the file holds the old document or the complete new one, never part of one. The
// host's own cases are in posix/ and windows/.
#include "WriterFileTest.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace korvane {
namespace {

using testing::FolderEntries;
using testing::ReadFileBytes;

TEST_F(WriterFileTest, WritesWhatWriteToStringGives) {
  TSimpleXML doc;
  FillFilterList(doc, 3);
  const std::string text = doc.WriteToString();
  doc.WriteToFile(Path("list.xml"));
  EXPECT_EQ(ReadFileBytes(Path("list.xml")), text);
  EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"list.xml"});
}

TEST_F(WriterFileTest, ReplacesALongerFileWhole) {
  std::ofstream(Path("list.xml"), std::ios::binary) << std::string(100000, 'z');
  TSimpleXML doc;
  doc.Root().SetName("r");
  doc.WriteToFile(Path("list.xml"));
  EXPECT_EQ(ReadFileBytes(Path("list.xml")), "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<r/>\r\n");
  EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"list.xml"});
}

struct FileFailure {
  const char* name;
  const char* target;
  bool createError;  // EFCreateError rather than EFOpenError
};

class WriterFileFailures : public WriterFileTest, public ::testing::WithParamInterface<FileFailure> {};

TEST_P(WriterFileFailures, RaiseAndChangeNothing) {
  std::filesystem::create_directory(Path("folder"));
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
  EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"folder"});
  EXPECT_TRUE(FolderEntries(Path("folder")).empty());
}

const FileFailure kFileFailures[] = {
    // A load finds no file where a folder is, so writing there is creating a file.
    {"TargetIsAFolder", "folder", true},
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
  EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"list.xml"});
}

}  // namespace
}  // namespace korvane
