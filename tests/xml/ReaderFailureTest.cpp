// What a document holds after a failed load, and loading from files.
#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

#include <cstdio>
#include <fstream>

namespace korvane {
namespace {

using readertest::Dump;

struct FailureCase {
  const char* name;
  std::string input;
  std::string message;
  // Shows "old" and "ov" in each case, since the root takes its new name and value only when its
  // reader completes.
  std::string after;  // Dump of the document after the failure
};

// The root was named "old" with value "ov" before each load.
const FailureCase failureCases[] = {
    {"NestedEndTag", "<?xml version='1.0'?><!--c--><r a='1'><b/>t<c><d/></r>",
     "Invalid XML Element: Erroneous end of tag, expecting </c> but </r> found",
     "?xml(1.0,,no); #comment\"c\" | old(a=1)=\"ov\"[b; #text\"t\"]"},
    {"RootEndTag", "<r>text</x>", "Invalid XML Element: Erroneous end of tag, expecting </r> but </x> found",
     " | old=\"ov\"[#text\"text\"]"},
    {"SecondPrologComment", "<!--a--><!--b--x-->", "Invalid Comment: \"--\" not allowed inside comments",
     "#comment\"a\" | old=\"ov\""},
    {"RootAttribute", "<r a='1' b=2>", "Invalid XML Element: Unexpected character in property declaration. "
                                       "Expecting \" or ' but \"2\"  found",
     " | old(a=1)=\"ov\""},
    {"DeepChild", "<r><a><b x='1'><c/></b><b2 y=/></a></r>",
     "Invalid XML Element: Unexpected character in property declaration. Expecting \" or ' but \"/\"  found",
     " | old=\"ov\""},
    // The child cut off after its prefix was attached before the root's end tag was missed.
    {"ChildCutAfterPrefix", "<a><p:x b=\"1\"", "Invalid XML Element: Erroneous end of tag, expecting </a> but </> found",
     " | old=\"ov\"[p:(b=1)]"},
};

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

// Children are attached to their parent once they are complete. In NestedEndTag, b and the text t
// are therefore kept, while c, whose end tag is wrong, is lost together with its finished child d.
// In DeepChild the fault lies inside a, so the root gets nothing.
TEST_P(FailureTest, CompletedElementsStayAttached) {
  TSimpleXML doc;
  doc.Root().SetName("old");
  doc.Root().SetValue("ov");
  // This child is in none of the expected dumps, because the load clears the root's children
  // before it reads.
  doc.Root().Children().Add("stale");
  // ErrorOf gives "(no error)" when nothing is thrown, so a load that succeeds fails here too.
  EXPECT_EQ(readertest::ErrorOf([&] { doc.ReadFromString(GetParam().input); }), GetParam().message);
  EXPECT_EQ(Dump(doc), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Inputs, FailureTest, ::testing::ValuesIn(failureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

struct FileTest : ::testing::Test {
  // Must stay declared before path, whose initializer calls it; members are initialized in the
  // order of their declaration.
  testing::TempFolder folder{"reader"};
  std::string path = folder.File("reader_file_test.xml");
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // a test loads it. Binary mode keeps "\r\n" as written on every platform.
  void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
};

TEST_F(FileTest, ReadFromFileLoadsTheWholeFile) {
  Write("<?xml version=\"1.0\"?>\r\n<Filters>\r\n  <Count>1</Count>\r\n</Filters>\r\n");
  TSimpleXML doc;
  doc.ReadFromFile(path);
  EXPECT_EQ(Dump(doc), "?xml(1.0,,no) | Filters[Count=\"1\"]");
  // Reading from a file does not record its name; only SetFileName does.
  EXPECT_EQ(doc.FileName(), "");
}

TEST_F(FileTest, TruncatedFileKeepsThePrefixOfItsCutRoot) {
  Write("<p:x a=\"1\"");
  TSimpleXML doc;
  doc.ReadFromFile(path);
  EXPECT_EQ(Dump(doc), " | p:(a=1)");
}

TEST_F(FileTest, SetFileNameStoresTheNameAndLoads) {
  Write("<a>1</a>");
  TSimpleXML doc;
  doc.SetFileName(path);
  EXPECT_EQ(doc.FileName(), path);
  EXPECT_EQ(Dump(doc), " | a=\"1\"");
}

TEST_F(FileTest, MissingFileRaisesTheOpenError) {
  TSimpleXML doc;
  // Gives the document a content whose survival can be checked after the failed open.
  doc.ReadFromString("<keep/>");
  try {
    doc.SetFileName(path + ".missing");
    FAIL() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file " + path + ".missing");
  }
  // The name is stored before the file is opened, so it stays changed even though the load failed.
  EXPECT_EQ(doc.FileName(), path + ".missing");
  EXPECT_EQ(Dump(doc), " | keep");  // nothing was cleared
}

}  // namespace
}  // namespace korvane
