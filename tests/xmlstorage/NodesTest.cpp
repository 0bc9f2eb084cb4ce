// The XML storage's tree: which elements a path reaches or makes, element names, the root's name,
// existence, removal, listing and the folder test.

#include "platform/StringList.h"
#include "platform/TypeInfo.h"
#include "storage/StorageErrors.h"
#include "support/TestTypes.h"
#include "xmlstorage/AppXMLStorage.h"
#include "xmlstorage/TreeText.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using testing::TreeText;

// Compared in full below, so a change of wording in the storage has to be made here as well.
const char* const kWhiteSpaceMessage =
    "XML Node names cannot contain white space and the WhiteSpaceReplacement property is empty. Please set the "
    "WhiteSpaceReplacementProperty to a non empty value.";

// GoogleTest builds a new fixture object for each TEST_F, so every test starts on an untouched
// storage. Tables whose rows must not see one another's elements create a storage per row instead.
class XmlNodes : public ::testing::Test {
protected:
  // Gives the tree as one line: children in parentheses, separated by commas, and an element's
  // text after an equals sign. A single comparison then catches missing, extra and misplaced
  // elements alike.
  std::string Tree() { return TreeText(storage.XmlDocument()); }
  // Copies the names in order into a vector, so that one comparison checks their number, order and
  // spelling.
  std::vector<std::string> List(TStringList& strings) {
    std::vector<std::string> names;
    for (int i = 0; i < strings.Count(); ++i) names.push_back(strings[i]);
    return names;
  }

  TAppXMLFileStorage storage;
};

// The root element exists before anything is written, and the base path is its name without a
// delimiter at the end.
TEST_F(XmlNodes, NewStorageHasAnEmptyConfigurationRoot) {
  EXPECT_EQ(storage.RootNodeName(), "Configuration");
  EXPECT_EQ(storage.BasePath(), "Configuration");
  EXPECT_EQ(storage.XmlDocument().Prolog().Count(), 0);
  EXPECT_EQ(Tree(), "Configuration");
  EXPECT_EQ(storage.FileExtension(), "xml");
}

struct WriteCase {
  const char* path;
  const char* tree;  // after writing the string x at path
};

// Each row writes to a storage of its own, then reads through the same path. Delimiters at either
// end make no extra elements. In the last row ".." cancels A before the tree is touched, so no
// empty A stays behind next to B.
TEST_F(XmlNodes, WritesMakeOneElementPerSegment) {
  const WriteCase cases[] = {
      {"A\\B", "Configuration(A(B=x))"},
      {"\\A\\B\\", "Configuration(A(B=x))"},
      {"Count", "Configuration(Count=x)"},
      {"0\\Name", "Configuration(0(Name=x))"},
      // The root's name is skipped once only: ExpandPath already put it in front.
      {"Configuration\\A", "Configuration(Configuration(A=x))"},
      {"A\\..\\B", "Configuration(B=x)"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.path);
    TAppXMLFileStorage fresh;
    fresh.WriteString(c.path, "x");
    EXPECT_EQ(TreeText(fresh.XmlDocument()), c.tree);
    EXPECT_EQ(fresh.ReadString(c.path, "default"), "x");
  }
}

// The second write must find the existing A and B rather than add a second pair. The elements keep
// the spelling they were made with: writing "a\B" changes the text but leaves the name A.
TEST_F(XmlNodes, NamesAreLookedUpWithoutRegardToCase) {
  storage.WriteString("A\\B", "x");
  EXPECT_EQ(storage.ReadString("a\\b", ""), "x");
  storage.WriteString("a\\B", "y");
  EXPECT_EQ(Tree(), "Configuration(A(B=y))");
}

TEST_F(XmlNodes, IntegerValueIsTheElementText) {
  storage.WriteInteger("Count", 3);
  EXPECT_EQ(Tree(), "Configuration(Count=3)");
  EXPECT_EQ(storage.ReadInteger("Count", 0), 3);
}

// Covers paths that break off at different depths: A exists but A\C does not, while X and Q are
// missing from the first segment on. Each read falls back to its default and the tree stays as the
// single write left it.
TEST_F(XmlNodes, ReadsCreateNothing) {
  storage.WriteString("A\\B", "x");
  EXPECT_EQ(storage.ReadString("A\\C\\D", "d"), "d");
  EXPECT_EQ(storage.ReadInteger("X\\Y", 4), 4);
  EXPECT_FALSE(storage.HasValue("Q\\R"));
  EXPECT_FALSE(storage.HasFolder("Q\\R", false));
  EXPECT_EQ(storage.FindNode("Configuration\\Q\\R"), nullptr);
  EXPECT_EQ(Tree(), "Configuration(A(B=x))");
  // With this option left on, a later lookup could make elements, so it must be off after the
  // write as well as after the reads.
  EXPECT_FALSE(storage.XmlDocument().Options().Contains(sxoAutoCreate));
}

// The results are compared as pointers: finding a node has to return the very element that forcing
// made, not an equal one.
TEST_F(XmlNodes, FindAndForceNodeWalkFromTheRoot) {
  TSimpleXMLElem* made = storage.ForceNode("Configuration\\A\\B");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Name(), "B");
  EXPECT_EQ(storage.FindNode("Configuration\\A\\B"), made);
  EXPECT_EQ(storage.FindNode("A\\B"), made);  // the root's name may be left out
  EXPECT_EQ(storage.FindNode("Configuration"), &storage.XmlDocument().Root());
  EXPECT_EQ(storage.FindNode(""), &storage.XmlDocument().Root());
  // Forcing a path that is already there returns the existing element and adds no second B.
  EXPECT_EQ(storage.ForceNode("Configuration\\A\\B"), made);
  EXPECT_FALSE(storage.XmlDocument().Options().Contains(sxoAutoCreate));
}

struct NameCase {
  const char* name;
  const char* replacement;
  // For names that are accepted, the name as the element will carry it.
  const char* expected;  // nullptr: refused
};

// Every single white-space character is replaced by the whole replacement: two spaces with "ab"
// become "abab", and "a b" with "--" becomes "a--b". Tab, line feed, carriage return, vertical tab
// and form feed count as white space like the blank. The control character 1 does not, so that
// name passes even with an empty replacement.
TEST_F(XmlNodes, ValidNodeNameReplacesWhiteSpace) {
  const NameCase cases[] = {
      {"Plain", "", "Plain"},
      {"My Folder", "_", "My_Folder"},
      {"a b", "--", "a--b"},
      {"a\tb\nc\rd\ve\ff g", "_", "a_b_c_d_e_f_g"},
      {"  ", "ab", "abab"},
      {"a b", "", nullptr},
      {"tab\there", "", nullptr},
      {"no\x01space", "", "no\x01space"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share the fixture's storage, so the replacement is set for each of them, the empty
    // one included. Otherwise a row would run with the value of the row before.
    storage.StorageOptions().SetWhiteSpaceReplacement(c.replacement);
    if (c.expected != nullptr) {
      EXPECT_EQ(storage.ValidNodeName(c.name), c.expected);
    } else {
      try {
        storage.ValidNodeName(c.name);
        ADD_FAILURE() << "accepted";
      } catch (const EQuilException& e) {
        EXPECT_EQ(e.Message(), kWhiteSpaceMessage);
      }
    }
  }
}

// The replacement is applied on reading as well as on writing. A path spelled with blanks and one
// already spelled with underscores therefore lead to the same element.
TEST_F(XmlNodes, WhiteSpaceInPathsWithAReplacement) {
  storage.StorageOptions().SetWhiteSpaceReplacement("_");
  storage.WriteString("My Folder\\My Value", "x");
  EXPECT_EQ(Tree(), "Configuration(My_Folder(My_Value=x))");
  EXPECT_EQ(storage.ReadString("My Folder\\My Value", ""), "x");
  EXPECT_EQ(storage.ReadString("My_Folder\\My_Value", ""), "x");
}

TEST_F(XmlNodes, WhiteSpaceInPathsWithoutAReplacement) {
  // This value must outlast the refused writes below, one of which aims at the same folder.
  storage.WriteString("Folder\\V", "kept");
  // Reading through a folder with white space finds nothing.
  EXPECT_EQ(storage.ReadString("My Folder\\X", "d"), "d");
  EXPECT_FALSE(storage.HasValue("My Folder\\X"));
  // The white space stands in the first folder, in the value name and in a middle folder. Only the
  // third path leaves a trace: A is made before "B C" is refused, which is why the tree below ends
  // with an empty A.
  for (const char* path : {"My Folder\\X", "Folder\\My Value", "A\\B C\\D"}) {
    SCOPED_TRACE(path);
    try {
      storage.WriteString(path, "x");
      ADD_FAILURE() << "accepted";
    } catch (const EQuilException& e) {
      EXPECT_EQ(e.Message(), kWhiteSpaceMessage);
    }
  }
  // A value name is refused before anything is made; a folder segment after the ones before it.
  EXPECT_EQ(Tree(), "Configuration(Folder(V=kept),A)");
  // Reading a value name with white space raises too: the split refuses it.
  EXPECT_THROW(storage.ReadString("Folder\\My Value", "d"), EQuilException);
}

// The characters / : > < are refused anywhere in a name, ! and ? at its start. Of the two paths
// with folders, "F\a/b\V" makes F before its second segment fails, while "F:G\V" fails at its
// first and adds nothing.
TEST_F(XmlNodes, NamesTheFileCouldNotGiveBackAreRefused) {
  storage.WriteString("Kept", "1");
  const char* const refused[] = {"a/b", "a:b", "a>b", "a<b", "!x", "?x", "!--x", "F\\a/b\\V", "F:G\\V"};
  for (const char* path : refused) {
    SCOPED_TRACE(path);
    EXPECT_THROW(storage.WriteString(path, "x"), EQuilException);
    // Reading such a name gives the default and does not raise, unlike reading a value name with
    // white space.
    EXPECT_EQ(storage.ReadString(path, "d"), "d");
  }
  // Writing at the top itself would need an element without a name.
  for (const char* path : {"", "\\", "A\\.."}) {
    SCOPED_TRACE(path);
    // "A\.." resolves to the top as well, and the tree below shows that no A was made on the way.
    EXPECT_THROW(storage.WriteString(path, "x"), EQuilException);
  }
  // Folders before a refused segment stay, as for white space.
  EXPECT_EQ(Tree(), "Configuration(Kept=1,F)");
  // What was written reads back from the text the document becomes.
  TAppXMLFileStorage copy;
  copy.SetStoreText(storage.GetStoreText());
  EXPECT_EQ(TreeText(copy.XmlDocument()), "Configuration(Kept=1,F)");
}

// Marks the other side of the refusals: "x!" is fine because the ! is not in front, and quotes,
// ampersands, equals signs and bytes outside ASCII are allowed too.
TEST_F(XmlNodes, OddButReadableNamesSurviveTheText) {
  const char* const names[] = {"0", "a&b", "a\"b", "a=b", "x!", "\x01", "\xE9t\xE9"};
  // Each element holds its own name as text, so a lookup that landed on the wrong sibling would
  // read a wrong value.
  for (const char* name : names) storage.WriteString(std::string("F\\") + name, name);
  TAppXMLFileStorage copy;
  copy.SetStoreText(storage.GetStoreText());
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(copy.ReadString(std::string("F\\") + name, "missing"), name);
  }
}

// Renaming moves the root element's name and the base path together, so paths written afterwards
// still start at the root.
TEST_F(XmlNodes, RootNodeName) {
  storage.SetRootNodeName("Filters");
  EXPECT_EQ(storage.RootNodeName(), "Filters");
  EXPECT_EQ(storage.BasePath(), "Filters");
  storage.WriteString("0\\Name", "x");
  EXPECT_EQ(Tree(), "Filters(0(Name=x))");

  try {
    storage.SetRootNodeName("");
    ADD_FAILURE() << "accepted";
  } catch (const EPropertyError& e) {
    EXPECT_EQ(e.Message(), "The node must be given a name");
  }
  EXPECT_THROW(storage.SetRootNodeName("My Root"), EQuilException);
  EXPECT_THROW(storage.SetRootNodeName("a/b"), EQuilException);
  // A refused name must leave both the element and the base path as they were; changing just one
  // of them would make later paths miss the root.
  EXPECT_EQ(storage.RootNodeName(), "Filters");
  EXPECT_EQ(storage.BasePath(), "Filters");

  // With a replacement set, the name refused above is accepted in its rewritten form.
  storage.StorageOptions().SetWhiteSpaceReplacement("_");
  storage.SetRootNodeName("My Root");
  EXPECT_EQ(storage.RootNodeName(), "My_Root");
}

// Loading takes over the root name from the text but leaves the base path alone. "Count" expands
// to Filters\Count, and since the root is now Config, Filters is looked up as a child of it. The
// read therefore gives 0 and not the 5 beside it, and the write makes Filters below Config.
TEST_F(XmlNodes, LoadedRootWithAnotherNameLeadsBelowIt) {
  storage.SetRootNodeName("Filters");
  storage.SetStoreText("<Config><Count>5</Count></Config>");
  EXPECT_EQ(storage.RootNodeName(), "Config");
  EXPECT_EQ(storage.BasePath(), "Filters");
  EXPECT_EQ(storage.ReadInteger("Count", 0), 0);
  storage.WriteInteger("Count", 1);
  EXPECT_EQ(Tree(), "Config(Count=5,Filters(Count=1))");
}

// A name counts only at its own place: B exists below A but not at the top.
TEST_F(XmlNodes, ExistenceOfValues) {
  storage.WriteString("A\\B", "x");
  EXPECT_TRUE(storage.ValueExists("\\A\\B"));
  EXPECT_TRUE(storage.EntryExists("\\A\\B"));
  EXPECT_TRUE(storage.ValueExists("\\A"));  // a folder is an element too
  EXPECT_FALSE(storage.ValueExists("\\A\\C"));
  EXPECT_FALSE(storage.EntryExists("\\B"));
}

// Removing something that is missing, even below a missing folder, changes nothing and raises
// nothing.
TEST_F(XmlNodes, RemoveValueAndFolder) {
  storage.WriteString("A\\B", "x");
  storage.WriteString("A\\C", "y");
  storage.WriteString("D\\E", "z");
  storage.RemoveValue("\\A\\B");
  EXPECT_EQ(Tree(), "Configuration(A(C=y),D(E=z))");
  storage.RemoveValue("\\A\\Missing");
  storage.RemoveValue("\\Nowhere\\X");
  EXPECT_EQ(Tree(), "Configuration(A(C=y),D(E=z))");
  storage.RemoveFolder("\\D");
  EXPECT_EQ(Tree(), "Configuration(A(C=y))");
  storage.RemoveFolder("\\Nowhere");
  EXPECT_EQ(Tree(), "Configuration(A(C=y))");
  // The empty path stands for the root, which cannot go away itself: it is emptied instead. The
  // attribute is added to show that attributes go along with the children.
  storage.XmlDocument().Root().Props().Add("attr", "1");
  storage.RemoveFolder("");
  EXPECT_EQ(Tree(), "Configuration");
  EXPECT_EQ(storage.XmlDocument().Root().Props().Count(), 0);
}

// Listing does not tell folders from values: Top holds only text, yet appears among the folders.
// Names come in document order with their own spelling.
TEST_F(XmlNodes, ListingNamesEveryChild) {
  storage.WriteInteger("L\\Count", 2);
  storage.WriteString("L\\Item0", "a");
  storage.WriteString("L\\item1", "b");
  storage.WriteString("L\\Other", "c");
  storage.WriteString("L\\Sub\\V", "d");
  storage.WriteString("Top", "e");

  TStringList strings;
  // Must be gone after the first call: a listing replaces what the string list held and does not
  // add to it.
  strings.Add("stale");
  storage.ListFolders("", strings);
  EXPECT_EQ(List(strings), (std::vector<std::string>{"L", "Top"}));
  storage.ListFolders("\\L", strings);
  EXPECT_EQ(List(strings), (std::vector<std::string>{"Count", "Item0", "item1", "Other", "Sub"}));
  storage.ListValues("\\L", strings, false);
  EXPECT_EQ(List(strings), (std::vector<std::string>{"Count", "Item0", "item1", "Other", "Sub"}));
  // Passing true leaves out what belongs to a list: Count and the numbered items, whatever their
  // case, so item1 goes as well as Item0.
  storage.ListValues("\\L", strings, true);
  EXPECT_EQ(List(strings), (std::vector<std::string>{"Other", "Sub"}));
  // Not a list: nothing is left out.
  storage.WriteString("N\\Item0", "x");
  storage.ListValues("\\N", strings, true);
  EXPECT_EQ(List(strings), (std::vector<std::string>{"Item0"}));

  try {
    storage.ListFolders("\\Missing\\Path", strings);
    ADD_FAILURE() << "no exception";
  } catch (const EQuilException& e) {
    // The message shows the path as expanded, with the root's name in front, not as the caller
    // gave it.
    EXPECT_EQ(e.Message(), "Path 'Configuration\\Missing\\Path' does not exists");
  }
  EXPECT_THROW(storage.ListValues("\\Missing", strings, true), EQuilException);
}

struct FolderCase {
  const char* document;
  const char* path;
  // Passed on as the second argument: true means that a pure list counts as a value.
  bool listIsValue;
  bool folder;
};

// What decides is whether the element holds child elements: text or a comment alone makes no
// folder. For a list with the flag set, something else must be there too: Count and Item0 alone
// give false, an added X gives true. Items has no number after "Item", so it counts as something
// else.
TEST_F(XmlNodes, PathIsFolder) {
  const FolderCase cases[] = {
      {"<Configuration><A><B>x</B></A></Configuration>", "A", false, true},   // an ordinary folder
      {"<Configuration><A><B>x</B></A></Configuration>", "A", true, true},
      {"<Configuration><A><B>x</B></A></Configuration>", "A\\B", false, false},  // a value
      {"<Configuration><A><B>x</B></A></Configuration>", "A\\B", true, false},
      {"<Configuration><A><B>x</B></A></Configuration>", "Missing", false, false},
      {"<Configuration><A><B>x</B></A></Configuration>", "", false, true},    // the root
      {"<Configuration><A/></Configuration>", "A", false, false},             // an empty element reads as an empty value
      {"<Configuration><A>text<!-- note --></A></Configuration>", "A", false, false},
      // A set written as a folder of booleans.
      {"<Configuration><S><Alpha>-1</Alpha><Beta>0</Beta></S></Configuration>", "S", true, true},
      // A list is a folder only when it holds more than its bookkeeping, unless lists are folders.
      {"<Configuration><L><Count>1</Count><Item0>a</Item0></L></Configuration>", "L", true, false},
      {"<Configuration><L><Count>1</Count><Item0>a</Item0></L></Configuration>", "L", false, true},
      {"<Configuration><L><Count>1</Count><Item0>a</Item0><X>b</X></L></Configuration>", "L", true, true},
      {"<Configuration><L><count>0</count></L></Configuration>", "L", true, false},
      {"<Configuration><L><Count>1</Count><Items>a</Items></L></Configuration>", "L", true, true},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(std::string(c.document) + " " + c.path + (c.listIsValue ? " lists as values" : ""));
    TAppXMLFileStorage fresh;
    fresh.SetStoreText(c.document);
    EXPECT_EQ(fresh.PathIsFolder(std::string("\\") + c.path, c.listIsValue), c.folder);
    // Both calls must agree, whether or not the path starts with a delimiter.
    EXPECT_EQ(fresh.HasFolder(c.path, c.listIsValue), c.folder);
  }
}

using namespace korvane::testtypes;

// As a folder, a set gets one boolean element per member, with those not in the set written as
// FALSE. As a string it is a single element with text, and so no folder.
TEST_F(XmlNodes, SetWrittenAsAFolderReadsBackAsOne) {
  storage.StorageOptions().SetSetAsString(false);
  storage.WriteSet("S", kGreekSetInfo, TSet<TGreek>{grAlpha, grGamma});
  EXPECT_EQ(Tree(), "Configuration(S(Alpha=TRUE,Beta=FALSE,Gamma=TRUE))");
  EXPECT_TRUE(storage.HasFolder("S", true));
  // The default differs from what was written, so falling back to it would fail. The extra
  // parentheses keep the comma inside the braces from splitting the macro's argument.
  EXPECT_TRUE((storage.ReadSet("S", kGreekSetInfo, TSet<TGreek>{grBeta}) == TSet<TGreek>{grAlpha, grGamma}));

  storage.StorageOptions().SetSetAsString(true);
  storage.WriteSet("T", kGreekSetInfo, TSet<TGreek>{grBeta});
  EXPECT_FALSE(storage.HasFolder("T", true));
  EXPECT_TRUE((storage.ReadSet("T", kGreekSetInfo, TSet<TGreek>{}) == TSet<TGreek>{grBeta}));
}

// Tab, /, < and : are refused as element names when given raw, so the folder form has to spell
// these members in some other way and turn them back on reading.
TEST_F(XmlNodes, CharacterSetFolderSurvivesTheFileText) {
  storage.StorageOptions().SetSetAsString(false);
  const TOrdinalSet chars = TOrdinalSet().Include('A').Include(9).Include('/').Include('<').Include(':');
  storage.WriteSet("C", kCharSetTypeInfo, chars);
  EXPECT_TRUE(storage.ReadSet("C", kCharSetTypeInfo, TOrdinalSet()) == chars);
  TAppXMLFileStorage copy;
  // The copy has options of its own, so the form of sets is chosen again before it reads.
  copy.StorageOptions().SetSetAsString(false);
  copy.SetStoreText(storage.GetStoreText());
  EXPECT_TRUE(copy.ReadSet("C", kCharSetTypeInfo, TOrdinalSet()) == chars);
}

}  // namespace
}  // namespace korvane
