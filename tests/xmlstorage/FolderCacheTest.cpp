// The storage remembers the folder element of the last value it reached, so that sibling values
// do not walk from the root each time. Whatever changes the tree, through the storage or through
// the document directly, the next access must see the change.

#include "xmlstorage/AppXMLStorage.h"

#include <gtest/gtest.h>

#include <functional>

namespace korvane {
namespace {

struct ChangeCase {
  const char* name;
  std::function<void(TSimpleXML&)> change;
  const char* fb;  // what F\B reads after the change
  const char* gb;  // what G\B reads after the change
};

TEST(XmlFolderCache, ChangesThroughTheDocumentShowInTheNextRead) {
  TSimpleXML elsewhere;
  const ChangeCase cases[] = {
      {"folder renamed", [](TSimpleXML& d) { d.Root().Children().Lookup("F")->SetName("G"); }, "", "2"},
      {"entry renamed in its list",
       [](TSimpleXML& d) { d.Root().Children().RenameEntry(d.Root().Children().Lookup("F"), "G"); }, "", "2"},
      {"folder deleted", [](TSimpleXML& d) { d.Root().Children().Delete("F"); }, "", ""},
      {"later folder of the same name",
       [](TSimpleXML& d) { d.Root().Children().Add("f").Children().Add("B", "3"); }, "3", ""},
      {"value deleted", [](TSimpleXML& d) { d.Root().Children().Lookup("F")->Children().Delete("B"); }, "", ""},
      {"root renamed", [](TSimpleXML& d) { d.Root().SetName("Other"); }, "", ""},
      {"root emptied", [](TSimpleXML& d) { d.Root().Clear(); }, "", ""},
      {"folder moved to another document",
       [&](TSimpleXML& d) { elsewhere.Root().Children().Append(*d.Root().Children().Lookup("F")); }, "", ""},
      {"document read anew",
       [](TSimpleXML& d) { d.ReadFromString("<Configuration><F><B>9</B></F><G><B>8</B></G></Configuration>"); }, "9",
       "8"},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TAppXMLFileStorage storage;
    storage.WriteString("F\\A", "1");
    storage.WriteString("F\\B", "2");
    ASSERT_EQ(storage.ReadString("F\\A", ""), "1");  // F is the folder remembered now
    c.change(storage.XmlDocument());
    EXPECT_EQ(storage.ReadString("F\\B", ""), c.fb);
    EXPECT_EQ(storage.HasValue("F\\B"), *c.fb != '\0');
    EXPECT_EQ(storage.ReadString("G\\B", ""), c.gb);
    // A write after the change goes where a walk from the root leads.
    storage.WriteString("F\\C", "4");
    EXPECT_EQ(storage.ReadString("F\\C", ""), "4");
    EXPECT_EQ(storage.FindNode("Configuration\\F"), storage.FindNode("Configuration\\F"));
    EXPECT_NE(storage.FindNode("Configuration\\F"), nullptr);
  }
}

TEST(XmlFolderCache, ChangesThroughTheStorageShowInTheNextRead) {
  TAppXMLFileStorage storage;
  storage.WriteString("F\\A", "1");
  storage.RemoveFolder("F");
  storage.WriteString("F\\B", "2");
  EXPECT_EQ(storage.ReadString("F\\A", "none"), "none");
  EXPECT_EQ(storage.ReadString("F\\B", ""), "2");

  storage.RemoveValue("F\\B");
  EXPECT_FALSE(storage.HasValue("F\\B"));
  storage.WriteString("F\\B", "3");
  EXPECT_EQ(storage.ReadString("F\\B", ""), "3");
}

TEST(XmlFolderCache, ANameRewrittenByAnOptionFollowsTheOption) {
  TAppXMLFileStorage storage;
  storage.StorageOptions().SetWhiteSpaceReplacement("_");
  storage.WriteString("a b\\v", "1");
  EXPECT_EQ(storage.ReadString("a b\\v", ""), "1");
  storage.StorageOptions().SetWhiteSpaceReplacement("-");
  EXPECT_EQ(storage.ReadString("a b\\v", "none"), "none");
  EXPECT_EQ(storage.ReadString("a_b\\v", ""), "1");
}

// The strings a storage keeps for building paths are reused from one operation to the next. A
// value-coding hook runs while the outer operation still holds its path: storage operations in
// the hook must neither see nor disturb it. Paths longer than a short string's own room.
TEST(XmlPathScratch, OperationsInsideAHookLeaveTheOuterPathAlone) {
  TAppXMLFileStorage storage;
  const char* outer = "Settings\\Of\\A\\Rather\\Long\\Path\\Value";
  const char* log = "Log\\Of\\The\\Writes\\Made\\So\\Far\\Last";
  const char* prefix = "Other\\Folder\\With\\A\\Long\\Name\\Prefix";
  bool inHook = false;
  storage.SetOnEncryptPropertyValue([&](std::string& value) {
    if (inHook) return;
    inHook = true;
    storage.WriteString(log, value);  // coded too, by this hook's plain branch
    value = storage.ReadString(prefix, "?") + value;
    inHook = false;
  });
  storage.SetOnDecryptPropertyValue([&](std::string& value) {
    if (inHook) return;
    inHook = true;
    value += "/" + storage.ReadString(log, "?");
    inHook = false;
  });
  storage.BeginValueCoding();
  inHook = true;
  storage.WriteString(prefix, "p");
  inHook = false;
  storage.WriteString(outer, "x");
  storage.EndValueCoding();

  // The outer value went to its own path, with what the hook read and wrote on the way.
  EXPECT_EQ(storage.ReadString(outer, ""), "cHg=");  // Base64 of "px"
  EXPECT_EQ(storage.ReadString(log, ""), "eA==");    // Base64 of "x"
  EXPECT_FALSE(storage.HasValue("Value"));
  // A coded read hands its default through the encrypt hook as well, which here writes the
  // (empty) default over the log before the decrypt hook reads it.
  storage.BeginValueCoding();
  EXPECT_EQ(storage.ReadString(outer, ""), "px/");
  storage.EndValueCoding();
  EXPECT_EQ(storage.ReadString(log, "?"), "");
}

}  // namespace
}  // namespace korvane
