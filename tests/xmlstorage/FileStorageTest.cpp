// The XML file storage on real files in a temporary folder: which file it reads and writes and
// when, and that no failure costs the file its content.

#include "platform/FileSystem.h"
#include "storage/StorageErrors.h"
#include "xmlstorage/AppXMLStorage.h"
#include "xmlstorage/TreeText.h"

#include "FileStorageTest.h"

#include <filesystem>

namespace korvane {
namespace {

using testing::PathExists;
using testing::ReadFileBytes;
using testing::TreeText;
using testing::WriteFileBytes;

// The prolog that the writer puts before the root when the document has none of its own. The tests
// compare whole files byte for byte, so the line end belongs to the constant.
const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n";

TEST_F(XmlFileStorage, FlushCreatesTheFileAndItsFolders) {
  const std::string name = folder.File("new/sub/list.xml");
  // Neither the folders nor the file exist yet. Opening must leave it so; Flush is what makes
  // both.
  auto storage = Open(name, "Filters");
  EXPECT_FALSE(PathExists(name));
  storage->WriteInteger("Count", 1);
  // Each part of a path becomes an element: the value Name lands inside an element called 0.
  storage->WriteString("0\\Name", "a & b");
  storage->Flush();
  // No encoding is switched on, so the ampersand stands in the file as it was given.
  EXPECT_EQ(ReadFileBytes(name), std::string(kDeclaration) +
                                     "<Filters>\r\n"
                                     "  <Count>1</Count>\r\n"
                                     "  <0>\r\n"
                                     "    <Name>a & b</Name>\r\n"
                                     "  </0>\r\n"
                                     "</Filters>\r\n");
  auto again = Open(name, "Filters");
  EXPECT_EQ(again->ReadInteger("Count", 0), 1);
  EXPECT_EQ(again->ReadString("0\\Name", ""), "a & b");
}

TEST_F(XmlFileStorage, FlushIntoAFolderThatCannotBeMadeRaisesTheCreateError) {
  // An ordinary file takes the place of the parent folder, so the path below it cannot be made.
  WriteFileBytes(folder.File("plain"), "not a folder");
  const std::string name = folder.File("plain/sub/list.xml");
  auto storage = Open(name);
  storage->WriteString("A", "x");
  ExpectFlushRaises<EFCreateError>(*storage, "Cannot create file " + name);
  EXPECT_EQ(ReadFileBytes(folder.File("plain")), "not a folder");
}

// A folder where the file should be: loading finds no file there, so writing is creating a file,
// and the failure is the create error, whatever the folder's own attributes.
TEST_F(XmlFileStorage, FolderInPlaceOfTheFileRaisesTheCreateError) {
  for (const bool readOnlyFolder : {false, true}) {
    SCOPED_TRACE(readOnlyFolder ? "read-only folder" : "folder");
    const std::string name = folder.File(readOnlyFolder ? "locked.xml" : "list.xml");
    std::filesystem::create_directory(name);
    if (readOnlyFolder) {
      // Asserted and not merely expected: without the attribute the second pass would repeat the
      // first one.
      ASSERT_TRUE(testing::SetReadOnly(name, true));
    }
    auto storage = Open(name);
    // The attribute of a folder does not count as a read-only medium. If it did, the write would
    // be ignored and Flush would have nothing to raise.
    EXPECT_FALSE(storage->ReadOnly());
    storage->WriteString("A", "x");
    ExpectFlushRaises<EFCreateError>(*storage, "Cannot create file " + name);
    // The attribute comes off before the checks, so that it does not outlast the pass.
    if (readOnlyFolder) testing::SetReadOnly(name, false);
    EXPECT_TRUE(std::filesystem::is_directory(name));
    EXPECT_TRUE(std::filesystem::is_empty(name));
    // A read-only storage does not write on release, so the failing flush is not tried once more
    // when this pass ends.
    storage->SetReadOnly(true);
  }
}

TEST_F(XmlFileStorage, ReleaseWritesTheFileInTheWritersLayout) {
  const std::string name = folder.File("list.xml");
  WriteFileBytes(name, "<Configuration><A>x</A><B><C>y</C></B></Configuration>");
  {
    // The inner block ends the life of the storage. It has only been read from, and its release
    // writes the file even so.
    auto storage = Open(name);
    EXPECT_EQ(storage->ReadString("B\\C", ""), "y");
  }
  // The source was one line without a declaration. The result has the declaration, two blanks for
  // each level and CR LF line ends.
  EXPECT_EQ(ReadFileBytes(name), std::string(kDeclaration) +
                                     "<Configuration>\r\n"
                                     "  <A>x</A>\r\n"
                                     "  <B>\r\n"
                                     "    <C>y</C>\r\n"
                                     "  </B>\r\n"
                                     "</Configuration>\r\n");
}

TEST_F(XmlFileStorage, AbsentFileEmptiesTheRootAndKeepsPrologAndName) {
  const std::string first = folder.File("first.xml");
  WriteFileBytes(first, "<?xml version=\"1.0\"?>\r\n<!-- kept -->\r\n<Other a=\"1\"><A>x</A></Other>\r\n");
  auto storage = Open(first);
  EXPECT_EQ(storage->RootNodeName(), "Other");
  // The declaration and the comment, both of which must outlast the change of file below.
  ASSERT_EQ(storage->XmlDocument().Prolog().Count(), 2);

  storage->SetFileName(folder.File("absent.xml"));
  EXPECT_EQ(storage->RootNodeName(), "Other");
  EXPECT_EQ(storage->XmlDocument().Prolog().Count(), 2);
  // The root name stands alone in the text of the tree, so A from the first file is gone. The
  // attribute of the root goes too, as the next check shows.
  EXPECT_EQ(TreeText(storage->XmlDocument()), "Other");
  EXPECT_EQ(storage->XmlDocument().Root().Props().Count(), 0);
  EXPECT_FALSE(PathExists(folder.File("absent.xml")));

  // An explicit Reload of an absent file does the same.
  storage->XmlDocument().Root().Children().Add("Stray", "v");
  // Reload does not flush first: the stray element is dropped and no file appears for it.
  storage->Reload();
  EXPECT_EQ(TreeText(storage->XmlDocument()), "Other");
}

TEST_F(XmlFileStorage, ReadOnlyFileIsNeverWritten) {
  const std::string name = folder.File("locked.xml");
  const std::string content = "<Configuration><A>x</A></Configuration>";
  WriteFileBytes(name, content);
  // Set before the file is opened, so that the storage learns of it while loading.
  ASSERT_TRUE(testing::SetReadOnly(name, true));
  {
    auto storage = Open(name);
    EXPECT_TRUE(storage->MediumReadOnly());
    EXPECT_TRUE(storage->ReadOnly());
    EXPECT_EQ(storage->ReadString("A", ""), "x");
    // Writes to a read-only storage are ignored without an error, and the document in memory keeps
    // its values too.
    storage->WriteString("A", "changed");
    storage->WriteInteger("B", 1);
    EXPECT_EQ(storage->ReadString("A", ""), "x");
    EXPECT_FALSE(storage->HasValue("B"));
    EXPECT_NO_THROW(storage->Flush());
    // With AutoFlush a write would end in a flush. This shows that the road through AutoFlush is
    // closed like the explicit one.
    storage->SetAutoFlush(true);
    storage->WriteString("A", "changed");
  }
  // Checked after the block, so that the release is covered as well as the flushes.
  EXPECT_EQ(ReadFileBytes(name), content);
  EXPECT_TRUE(FileIsReadOnly(name));
}

TEST_F(XmlFileStorage, FileMadeReadOnlyAfterLoadingIsNotReplaced) {
  const std::string name = folder.File("late.xml");
  const std::string content = "<Configuration><A>x</A></Configuration>";
  WriteFileBytes(name, content);
  {
    auto storage = Open(name);
    EXPECT_FALSE(storage->ReadOnly());
    storage->WriteString("A", "changed");
    // The storage found the file writable when it loaded, so it takes the change into memory. The
    // obstacle shows up at the flush.
    ASSERT_TRUE(testing::SetReadOnly(name, true));
    // The file exists, so the failure is one of opening. The create error belongs to paths where
    // no file was found.
    ExpectFlushRaises<EFOpenError>(*storage, "Cannot open file " + name);
  }
  EXPECT_EQ(ReadFileBytes(name), content);
}

TEST_F(XmlFileStorage, StoredReadOnlyFlagKeepsTheFile) {
  const std::string name = folder.File("flag.xml");
  const std::string content = "<Configuration><A>x</A></Configuration>";
  WriteFileBytes(name, content);
  {
    auto storage = Open(name);
    storage->WriteString("A", "changed");
    // The flag comes after the change: a change already in memory is held back as well, by Flush
    // and then by the release.
    storage->SetReadOnly(true);
    storage->Flush();
  }
  EXPECT_EQ(ReadFileBytes(name), content);
}

class XmlMalformedFile : public XmlFileStorage, public ::testing::WithParamInterface<const char*> {};

// The parser's own message for the text.
std::string ParserMessage(const std::string& text) {
  // Parses the text in a document of its own, so that a test can expect the parser's wording
  // without repeating it. Text that parses gives a marker instead of a message.
  TSimpleXML document;
  try {
    document.ReadFromString(text);
  } catch (const ESimpleXMLError& e) {
    return e.Message();
  }
  return "<parsed>";
}

TEST_P(XmlMalformedFile, RaisesTheParserErrorAndStaysAsItWas) {
  const std::string name = folder.File("bad.xml");
  const std::string content = GetParam();
  WriteFileBytes(name, content);
  const std::string expected = ParserMessage(content);
  // Guards the table: a text that parses would make the expectations below meaningless.
  ASSERT_NE(expected, "<parsed>");
  {
    // Built by hand because SetFileName raises here. The object has to outlive that exception for
    // the checks that follow it.
    auto storage = std::make_unique<TAppXMLFileStorage>();
    // The location is set before the name, since SetFileName loads at once outside loading and
    // update brackets.
    storage->SetLocation(flCustom);
    try {
      storage->SetFileName(name);
      ADD_FAILURE() << "no exception";
    } catch (const ESimpleXMLError& e) {
      EXPECT_EQ(e.Message(), expected);
    }
    EXPECT_TRUE(storage->LoadFailed());
    // After a failed load the document still takes changes in memory; writing the file is what is
    // refused.
    storage->WriteString("New", "value");
    // The refusal protects the file: the document does not hold what the file holds, and writing
    // it would replace content that was never read.
    ExpectFlushRaises<EQuilAppStorageError>(*storage, "Cannot write file " + name + ": its last load failed");
    storage->SetAutoFlush(true);
    // With AutoFlush the flush is part of the write, so the refusal comes out of WriteString
    // itself.
    EXPECT_THROW(storage->WriteString("New", "again"), EQuilAppStorageError);
    // Reload does try the file again. The text is still malformed, so the parser error returns.
    EXPECT_THROW(storage->Reload(), ESimpleXMLError);
  }
  EXPECT_EQ(ReadFileBytes(name), content);
}

// In order: the root has no end tag, an end tag names another element, the last end tag lacks its
// closing bracket, an attribute has no value, and a comment runs to the end of the text.
INSTANTIATE_TEST_SUITE_P(Texts, XmlMalformedFile,
                         ::testing::Values("<Configuration><A>x</A>", "<Configuration><A>x</B></Configuration>",
                                           "<Configuration><A>x</A></Configuration",
                                           "<?xml version=\"1.0\"?><Configuration><A x=></A></Configuration>",
                                           "<Configuration>\r\n  <A>\r\n    <B>deep</B>\r\n  <!-- no end"));

TEST_F(XmlFileStorage, LaterSuccessfulLoadAllowsWritingAgain) {
  const std::string name = folder.File("repaired.xml");
  WriteFileBytes(name, "<Configuration><A>x</A>");
  auto storage = std::make_unique<TAppXMLFileStorage>();
  storage->SetLocation(flCustom);
  EXPECT_THROW(storage->SetFileName(name), ESimpleXMLError);
  // Repaired from outside, behind the storage's back; the storage notices at the next Reload.
  WriteFileBytes(name, "<Configuration><A>fixed</A></Configuration>");
  // A load that succeeds clears the failed state, and this is what makes the flush below possible.
  storage->Reload();
  EXPECT_FALSE(storage->LoadFailed());
  storage->WriteString("B", "y");
  storage->Flush();
  auto again = Open(name);
  EXPECT_EQ(again->ReadString("A", ""), "fixed");
  EXPECT_EQ(again->ReadString("B", ""), "y");
}

TEST_F(XmlFileStorage, NewFileNameAfterAFailedLoadAllowsWritingThere) {
  const std::string bad = folder.File("bad.xml");
  const std::string content = "<Configuration><A>x</A>";
  WriteFileBytes(bad, content);
  const std::string good = folder.File("good.xml");
  {
    auto storage = std::make_unique<TAppXMLFileStorage>();
    storage->SetLocation(flCustom);
    EXPECT_THROW(storage->SetFileName(bad), ESimpleXMLError);
    // Changing the name normally flushes the old file first. After a failed load that must neither
    // write the bad file nor raise, or the storage could not be led to another file.
    storage->SetFileName(good);
    // good.xml does not exist yet. An absent file counts as a load that succeeded, with an empty
    // root.
    EXPECT_FALSE(storage->LoadFailed());
    storage->WriteString("B", "y");
  }
  EXPECT_EQ(ReadFileBytes(bad), content);
  EXPECT_EQ(Open(good)->ReadString("B", ""), "y");
}

TEST_F(XmlFileStorage, FailedTextLoadIsNotWrittenEither) {
  const std::string name = folder.File("text.xml");
  const std::string content = "<Configuration><A>x</A></Configuration>";
  WriteFileBytes(name, content);
  {
    auto storage = Open(name);
    // The file itself loaded well. A text that fails to parse puts the storage into the same
    // failed state, so half of a document cannot replace the file.
    EXPECT_THROW(storage->SetStoreText("<Configuration><A>partial"), ESimpleXMLError);
    EXPECT_THROW(storage->Flush(), EQuilAppStorageError);
  }
  EXPECT_EQ(ReadFileBytes(name), content);
}

TEST_F(XmlFileStorage, ChangingTheFileFlushesTheOldAndLoadsTheNew) {
  const std::string a = folder.File("a.xml");
  const std::string b = folder.File("b.xml");
  WriteFileBytes(a, "<Configuration><V>a</V></Configuration>");
  WriteFileBytes(b, "<Configuration><V>b</V></Configuration>");
  auto storage = Open(a);
  storage->WriteString("V", "a2");
  // The old file has to be flushed before the new one is loaded; in the other order a2 would be
  // lost, or b.xml would get the content of a.xml.
  storage->SetFileName(b);
  EXPECT_EQ(storage->ReadString("V", ""), "b");
  EXPECT_EQ(Open(a)->ReadString("V", ""), "a2");

  // The same name again changes nothing: no flush, no reload.
  WriteFileBytes(b, "<Configuration><V>outside</V></Configuration>");
  storage->WriteString("V", "inside");
  // Memory holds inside and the file holds outside, so a reload would show in the value and a
  // flush would show in the file.
  storage->SetFileName(b);
  EXPECT_EQ(storage->ReadString("V", ""), "inside");
  EXPECT_EQ(ReadFileBytes(b), "<Configuration><V>outside</V></Configuration>");

  // Inside an update bracket the name changes alone.
  storage->BeginUpdate();
  // The document in memory still belongs to b.xml while the name already says a.xml; neither file
  // is read or written for the change at this point.
  storage->SetFileName(a);
  EXPECT_EQ(storage->ReadString("V", ""), "inside");
  EXPECT_EQ(ReadFileBytes(b), "<Configuration><V>outside</V></Configuration>");
  storage->EndUpdate();
}

TEST_F(XmlFileStorage, NameEventChangeFlushesAndReloads) {
  const std::string a = folder.File("a.xml");
  const std::string b = folder.File("b.xml");
  WriteFileBytes(b, "<Configuration><V>b</V></Configuration>");
  // a.xml is not on disk yet. Finding the value there at the end proves that the flush went to the
  // old name.
  auto storage = Open(a);
  storage->WriteString("V", "a");
  // The handler refers to b and storage by reference. b is declared before the storage and so
  // outlives it, should the name be asked for again on release.
  storage->SetOnGetFileName([&](TCustomAppStorage& Sender, std::string& FileName) {
    EXPECT_EQ(&Sender, storage.get());
    FileName = b;
  });
  EXPECT_EQ(storage->ResolvedFileName(), b);
  EXPECT_EQ(storage->ReadString("V", ""), "b");
  EXPECT_EQ(Open(a)->ReadString("V", ""), "a");
}

TEST_F(XmlFileStorage, FirstAccessLoadsANameSetWhileLoading) {
  const std::string name = folder.File("streamed.xml");
  WriteFileBytes(name, "<Configuration><V>streamed</V></Configuration>");
  // Two ways to the first load: EndLoading performs it, or, when loading has not ended, the first
  // read does.
  for (bool endLoading : {true, false}) {
    SCOPED_TRACE(endLoading);
    TAppXMLFileStorage storage;
    storage.BeginLoading();
    storage.SetLocation(flCustom);
    storage.SetFileName(name);
    // While loading, SetFileName stores the name and leaves the file alone.
    EXPECT_FALSE(storage.LoadedOnce());
    if (endLoading) {
      storage.EndLoading();
      EXPECT_TRUE(storage.LoadedOnce());
    }
    EXPECT_EQ(storage.ReadString("V", ""), "streamed");
    EXPECT_TRUE(storage.LoadedOnce());
    // Keeps the release of this storage from rewriting the file that the next pass reads.
    storage.SetReadOnly(true);
  }
}

TEST_F(XmlFileStorage, AutoFlushAndAutoReloadFollowTheFile) {
  const std::string name = folder.File("auto.xml");
  auto storage = Open(name);
  storage->SetAutoFlush(true);
  storage->SetAutoReload(true);
  storage->WriteString("V", "1");
  // A second storage reads the file, so the value must be on disk and not just in the memory of
  // the first one.
  EXPECT_EQ(Open(name)->ReadString("V", ""), "1");
  WriteFileBytes(name, "<Configuration><V>2</V></Configuration>");
  // AutoReload reads the file again before answering, and so the 2 written from outside replaces
  // the 1 in memory.
  EXPECT_EQ(storage->ReadString("V", ""), "2");
}

TEST_F(XmlFileStorage, WithoutAutoReloadTheFileIsReadOnce) {
  const std::string name = folder.File("once.xml");
  WriteFileBytes(name, "<Configuration><V>1</V></Configuration>");
  auto storage = Open(name);
  WriteFileBytes(name, "<Configuration><V>2</V></Configuration>");
  EXPECT_EQ(storage->ReadString("V", ""), "1");
  // Without this the release would put the older content, with the 1, back over the file.
  storage->SetReadOnly(true);
}

TEST_F(XmlFileStorage, CustomLocationWithoutANameHasNoFile) {
  TAppXMLFileStorage storage;
  storage.SetLocation(flCustom);
  EXPECT_EQ(storage.ResolvedFileName(), "");
  storage.WriteString("A", "x");
  EXPECT_NO_THROW(storage.Flush());
  // There is no file to read, so this works like the reload of an absent file: the root stays and
  // A is dropped.
  storage.Reload();
  EXPECT_EQ(TreeText(storage.XmlDocument()), "Configuration");
}

TEST_F(XmlFileStorage, ValueEventsPassThroughToTheDocument) {
  const std::string name = folder.File("events.xml");
  // Names pass the hooks too; these touch only the one value.
  auto swap = [](const char* from, const char* to) {
    return [from, to](TSimpleXML& Sender, std::string& Value) {
      EXPECT_STREQ(Sender.ClassName(), "TSimpleXML");
      if (Value == from) Value = to;
    };
  };
  {
    auto storage = Open(name);
    storage->SetOnEncodeValue(swap("plain", "CODED"));
    // The storage keeps no handler of its own apart from the document: one set on the storage can
    // be seen on both.
    EXPECT_TRUE(static_cast<bool>(storage->XmlDocument().OnEncodeValue()));
    EXPECT_TRUE(static_cast<bool>(storage->OnEncodeValue()));
    storage->WriteString("V", "plain");
    // In memory the value is as written; only the file holds the encoded text.
    EXPECT_EQ(storage->ReadString("V", ""), "plain");
  }
  EXPECT_NE(ReadFileBytes(name).find("<V>CODED</V>"), std::string::npos);
  // Built by hand, because the decode handler has to be in place before SetFileName loads the
  // file.
  auto reader = std::make_unique<TAppXMLFileStorage>();
  reader->SetOnDecodeValue(swap("CODED", "plain"));
  EXPECT_TRUE(static_cast<bool>(reader->XmlDocument().OnDecodeValue()));
  EXPECT_TRUE(static_cast<bool>(reader->OnDecodeValue()));
  reader->SetLocation(flCustom);
  reader->SetFileName(name);
  EXPECT_EQ(reader->ReadString("V", ""), "plain");
  reader->SetReadOnly(true);
}

TEST_F(XmlFileStorage, EncodingSwitchesShapeTheFile) {
  struct Case {
    bool encodeValue;
    bool encodeEntity;
    const char* text;
  };
  // The byte E9 is a Latin-1 letter. AutoEncodeEntity replaces the markup characters and leaves
  // that byte; AutoEncodeValue also turns it into a numeric reference. The row without encoding
  // uses a greater-than sign, as a less-than sign would be refused at the flush.
  const Case cases[] = {
      {false, false, "<V>a>b & \xE9</V>"},
      {false, true, "<V>a&lt;b &amp; \xE9</V>"},
      {true, false, "<V>a&lt;b &amp; &#xE9;</V>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The switches go into the name, so each case has a file of its own: switches.xml,
    // switchesE.xml and switchesV.xml.
    const std::string name = folder.File(std::string("switches") + (c.encodeValue ? "V" : "") + (c.encodeEntity ? "E" : "") + ".xml");
    {
      auto storage = Open(name);
      storage->StorageOptions().SetAutoEncodeValue(c.encodeValue);
      storage->StorageOptions().SetAutoEncodeEntity(c.encodeEntity);
      storage->WriteString("V", c.encodeValue || c.encodeEntity ? "a<b & \xE9" : "a>b & \xE9");
    }
    EXPECT_NE(ReadFileBytes(name).find(c.text), std::string::npos) << ReadFileBytes(name);
    // With neither option nothing was encoded, so there is no decoding to check.
    if (!c.encodeValue && !c.encodeEntity) continue;
    auto reader = Open(name);
    reader->StorageOptions().SetAutoEncodeValue(c.encodeValue);
    reader->StorageOptions().SetAutoEncodeEntity(c.encodeEntity);
    // Open has already loaded the file with the default options. Decoding happens while reading,
    // so the file must be read again under the new ones.
    reader->Reload();
    EXPECT_EQ(reader->ReadString("V", ""), "a<b & \xE9");
    reader->SetReadOnly(true);
  }
}

// Element names are encoded on writing by the option that encodes values; a value written under a
// name is found under that name after a reload, and every later flush writes the name the same way.
struct NameCase {
  // Serves as the name of the test instance and as the label in failure messages.
  const char* name;
  bool encodeValue;  // else AutoEncodeEntity alone
  // The name in its plain form, as callers pass it in a path.
  std::string elementName;
  std::string inFile;  // the name as the file holds it
};

// GoogleTest finds this by argument-dependent lookup and prints the label instead of the raw bytes
// of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class XmlFileStorageNames : public XmlFileStorage, public ::testing::WithParamInterface<NameCase> {};

TEST_P(XmlFileStorageNames, ComeBackAfterAReload) {
  const NameCase& c = GetParam();
  const std::string file = folder.File("names.xml");
  // Exactly one of the two options is on. They are set after Open has loaded, hence the Reload; in
  // the first block the file is absent and the Reload leaves an empty root.
  auto open = [&] {
    auto storage = Open(file);
    storage->StorageOptions().SetAutoEncodeValue(c.encodeValue);
    storage->StorageOptions().SetAutoEncodeEntity(!c.encodeValue);
    storage->Reload();
    return storage;
  };
  {
    auto storage = open();
    // The same name serves as folder and as value, so the encoding is tested on two levels and on
    // elements with and without children.
    storage->WriteString(c.elementName + "\\" + c.elementName, "v");
    storage->WriteInteger("Plain", 1);
  }
  const std::string written = ReadFileBytes(file);
  EXPECT_EQ(written, std::string(kDeclaration) + "<Configuration>\r\n  <" + c.inFile + ">\r\n    <" + c.inFile +
                         ">v</" + c.inFile + ">\r\n  </" + c.inFile + ">\r\n  <Plain>1</Plain>\r\n</Configuration>\r\n");
  {
    auto storage = open();
    EXPECT_EQ(storage->ReadString(c.elementName + "\\" + c.elementName, "missing"), "v");
    EXPECT_TRUE(storage->ValueExists(c.elementName + "\\" + c.elementName));
    TStringList names;
    storage->ListFolders("", names);
    // The folder and Plain. A third entry would mean that the encoded and the plain form had
    // become two elements.
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names.Strings(0), c.elementName);
    // This has to find the element that was loaded. If the name were still encoded in memory, the
    // write would add a second element and the bytes compared below would differ.
    storage->WriteString(c.elementName + "\\" + c.elementName, "v");
  }
  // Released again: the same bytes, the name not encoded a second time.
  EXPECT_EQ(ReadFileBytes(file), written);
}

// EntityLookalike has a plain name that already looks encoded: its ampersand is encoded again, and
// one decoding gives the name back. The literal is split before the final e because a hex escape
// would take that letter as a further digit.
const NameCase kNameCases[] = {
    {"Ampersand", true, "a&b", "a&amp;b"},
    {"Latin1", true, "Gr\xF6\xDF" "e", "Gr&#xF6;&#xDF;e"},
    {"Quotes", true, "it's\"x\"", "it&apos;s&quot;x&quot;"},
    {"EntityLookalike", true, "a&amp;b", "a&amp;amp;b"},
    {"AmpersandEntitiesOnly", false, "a&b", "a&amp;b"},
    {"Latin1EntitiesOnly", false, "Gr\xF6\xDF" "e", "Gr\xF6\xDF" "e"},
};

// GoogleTest builds the test names from these labels, so they must be unique and free of blanks
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Table, XmlFileStorageNames, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only a name the writer could have made is decoded: any other is kept as the file has it, and
// a file whose names need no decoding is written back byte for byte.
TEST_F(XmlFileStorage, NamesTheWriterCouldNotHaveMadeStayAsTheyAre) {
  const std::string file = folder.File("hand.xml");
  // The writer gives hex digits in capitals, as xF6, and entity names in small letters. Here the
  // digit is small, AMP is in capitals and one ampersand stands alone, so none of the three names
  // can be the writer's.
  const std::string content = std::string(kDeclaration) +
                              "<Configuration>\r\n"
                              "  <Gr&#xf6;e>1</Gr&#xf6;e>\r\n"
                              "  <a&AMP;b>2</a&AMP;b>\r\n"
                              "  <x&y>3</x&y>\r\n"
                              "  <Plain>4</Plain>\r\n"
                              "</Configuration>\r\n";
  WriteFileBytes(file, content);
  auto storage = Open(file);
  storage->StorageOptions().SetAutoEncodeValue(true);
  storage->Reload();
  // Each of these names is looked up in the very spelling of the file; decoding one would make the
  // value unreachable under it and give the default 0.
  EXPECT_EQ(storage->ReadInteger("Gr&#xf6;e", 0), 1);
  EXPECT_EQ(storage->ReadInteger("a&AMP;b", 0), 2);
  EXPECT_EQ(storage->ReadInteger("x&y", 0), 3);
  EXPECT_EQ(storage->ReadInteger("Plain", 0), 4);
  storage->SetReadOnly(true);

  const std::string plain = std::string(kDeclaration) + "<Configuration>\r\n  <Plain>4</Plain>\r\n</Configuration>\r\n";
  const std::string plainFile = folder.File("plain.xml");
  WriteFileBytes(plainFile, plain);
  {
    auto other = Open(plainFile);
    other->StorageOptions().SetAutoEncodeValue(true);
    other->Reload();
  }
  // The release wrote the file, with decoding and encoding switched on, and the bytes are still
  // the same.
  EXPECT_EQ(ReadFileBytes(plainFile), plain);
}

TEST_F(XmlFileStorage, ValueWithALessThanSignNeedsAnEncoding) {
  const std::string name = folder.File("less.xml");
  const std::string content = "<Configuration><A>x</A></Configuration>";
  WriteFileBytes(name, content);
  {
    auto storage = Open(name);
    storage->WriteString("Deep\\V", "a<b");
    // The message gives the name of the value, V, without the folder it lies in.
    ExpectFlushRaises<EQuilAppStorageError>(*storage, "Cannot write file " + name +
                                                          ": the value of 'V' holds a '<', which needs "
                                                          "AutoEncodeValue or AutoEncodeEntity");
    EXPECT_EQ(ReadFileBytes(name), content);
    // A value under children is not written, so it does not count.
    storage->WriteString("Deep", "c<d");
    // Deep now has both a text with a less-than sign and a child. The check must follow the
    // writer, which leaves such a text out, or it would refuse a document that can be written.
    storage->WriteString("Deep\\V", "fine");
    EXPECT_NO_THROW(storage->Flush());
    storage->WriteString("Deep\\V", "a<b");
    // The same value that was refused above passes once the entities are encoded.
    storage->StorageOptions().SetAutoEncodeEntity(true);
    EXPECT_NO_THROW(storage->Flush());
  }
  // This storage is opened without the option, so it shows the entity as it stands in the file.
  EXPECT_EQ(Open(name)->ReadString("Deep\\V", ""), "a&lt;b");
}

// A file that ends inside the root's start tag loads: the root keeps the name it had and takes the
// prefix read. Written as it stands, "<!:Configuration>" would open markup, so the file is kept.
TEST_F(XmlFileStorage, RootWhoseTagWouldNotReadBackIsNotWritten) {
  const std::string name = folder.File("cut.xml");
  // The text breaks off inside the tag, yet the load does not fail. The state for failed loads
  // therefore does not protect this file, and the check of the names has to.
  const std::string content = "<p:!:q";
  WriteFileBytes(name, content);
  {
    auto storage = Open(name);
    EXPECT_EQ(storage->XmlDocument().Root().FullName(), "!:Configuration");
    storage->WriteString("A", "v");
    ExpectFlushRaises<EQuilAppStorageError>(
        *storage, "Cannot write file " + name + ": the element name '!:Configuration' would not read back from it");
    EXPECT_EQ(ReadFileBytes(name), content);
    // With a prefix that can open a tag, the same document is accepted and written.
    storage->XmlDocument().Root().SetPrefix("p");
    EXPECT_NO_THROW(storage->Flush());
  }
  EXPECT_EQ(Open(name)->ReadString("A", ""), "v");
}

// A value in double quotes that holds a double quote would end early: the file could not be read
// again. Such a value goes in apostrophes.
TEST_F(XmlFileStorage, AttributeWithAQuoteSurvivesTheRelease) {
  const std::string name = folder.File("quote.xml");
  // Each attribute holds the one quote character that does not enclose it.
  WriteFileBytes(name, "<Configuration a='x\"y' b=\"it's\"><A>v</A></Configuration>");
  {
    auto storage = Open(name);
    EXPECT_EQ(storage->ReadString("A", ""), "v");
  }
  // The choice is made for each value: a goes in apostrophes because it holds a double quote,
  // while b keeps the double quotes.
  EXPECT_EQ(ReadFileBytes(name), std::string(kDeclaration) +
                                     "<Configuration a='x\"y' b=\"it's\">\r\n"
                                     "  <A>v</A>\r\n"
                                     "</Configuration>\r\n");
  auto again = Open(name);
  EXPECT_EQ(again->ReadString("A", ""), "v");
  EXPECT_EQ(again->XmlDocument().Root().Props().ValueOf("a"), "x\"y");
  EXPECT_EQ(again->XmlDocument().Root().Props().ValueOf("b"), "it's");
  again->SetReadOnly(true);
}

// Without an encoding a value with both quote characters cannot be enclosed in either: the
// document is refused before the file is touched, as a value with a '<' is.
TEST_F(XmlFileStorage, AttributeWithBothQuotesNeedsAnEncoding) {
  const std::string name = folder.File("quotes.xml");
  const std::string content = "<Configuration><A>x</A></Configuration>";
  WriteFileBytes(name, content);
  auto storage = Open(name);
  storage->WriteString("Deep\\V", "fine");
  // Added straight to the node, past the storage's own write operations, so the flush is the first
  // place where it can be noticed.
  storage->ForceNode("Deep")->Props().Add("q", "'\"");
  ExpectFlushRaises<EQuilAppStorageError>(*storage, "Cannot write file " + name +
                                                        ": the attribute 'q' of 'Deep' holds both quote characters, "
                                                        "which needs AutoEncodeValue or AutoEncodeEntity");
  EXPECT_EQ(ReadFileBytes(name), content);
  storage->StorageOptions().SetAutoEncodeEntity(true);
  EXPECT_NO_THROW(storage->Flush());
  // AutoEncodeEntity is on for both the flush and this reload, so the encoded quotes turn back
  // into the plain ones.
  storage->Reload();
  EXPECT_EQ(storage->ForceNode("Deep")->Props().ValueOf("q"), "'\"");

  // The prolog is never encoded: there no option helps.
  const std::string written = ReadFileBytes(name);
  // The prolog takes ownership of the new node and hands back a reference, through which the
  // attribute is added.
  storage->XmlDocument().Prolog().Add(std::make_unique<TSimpleXMLElemSheet>(nullptr)).Props().Add("href", "\"'");
  // AutoEncodeEntity is still on here and does not help, so this message names no option, unlike
  // the one for an element.
  ExpectFlushRaises<EQuilAppStorageError>(
      *storage, "Cannot write file " + name + ": the attribute 'href' of the prolog holds both quote characters");
  EXPECT_EQ(ReadFileBytes(name), written);
  storage->SetReadOnly(true);
}

// Indentation grows with the square of the depth: a chain of 12000 elements would take about
// 290 MB of blanks under AutoIndent. It is refused before the file is touched; without the
// indentation the same document is written and reads back.
TEST_F(XmlFileStorage, NestingTooDeepForAutoIndentIsRefused) {
  const std::string name = folder.File("deep.xml");
  const std::string content = "<Configuration><A>x</A></Configuration>";
  WriteFileBytes(name, content);
  auto storage = Open(name);
  std::string path;
  // Level d is indented by 2d blanks, once for the start tag and once for the end tag. Over levels
  // 1 to 12000 that makes 4 times 72006000, or 288024000 bytes, above the limit of 268435456. A
  // shorter chain could fall below it and would no longer test the refusal.
  for (int i = 0; i < 12000; ++i) path += "e\\";
  storage->WriteString(path + "V", "leaf");
  ExpectFlushRaises<EQuilAppStorageError>(*storage, "Cannot write file " + name +
                                                        ": its elements nest too deep for AutoIndent, the indentation "
                                                        "alone would take more than 268435456 bytes");
  EXPECT_EQ(ReadFileBytes(name), content);
  // Without indentation the size grows in step with the number of elements, so the limit does not
  // apply.
  storage->StorageOptions().SetAutoIndent(false);
  EXPECT_NO_THROW(storage->Flush());
  storage->SetReadOnly(true);
  auto again = Open(name);
  // The lookup walks down all 12000 levels, which shows that reading and searching manage the
  // depth as well as writing.
  EXPECT_EQ(again->ReadString(path + "V", ""), "leaf");
  // This storage has AutoIndent on by default, so a write on its release would meet the refusal
  // again.
  again->SetReadOnly(true);
}

struct ExtensionCase {
  const char* given;
  const char* stored;
};

TEST(XmlFileName, DefaultExtension) {
  // A name gets .xml when its last part has no dot. In dir.d/filters the dot belongs to the
  // folder, so the extension is added, and a backslash separates folders as well. A leading dot or
  // a final one counts as an extension, and the empty name stays empty, because it means that
  // there is no file.
  const ExtensionCase cases[] = {
      {"filters", "filters.xml"}, {"filters.old", "filters.old"}, {"dir.d/filters", "dir.d/filters.xml"},
      {"dir.d\\filters", "dir.d\\filters.xml"}, {"", ""}, {".hidden", ".hidden"}, {"a.", "a."},
  };
  for (const ExtensionCase& c : cases) {
    SCOPED_TRACE(c.given);
    TAppXMLFileStorage storage;
    storage.BeginUpdate();  // no file is touched
    storage.SetFileName(c.given);
    EXPECT_EQ(storage.FileName(), c.stored);
    storage.EndUpdate();
    // Set before the release, which would otherwise write files such as filters.xml into the
    // working folder.
    storage.SetReadOnly(true);
  }
}

}  // namespace
}  // namespace korvane
