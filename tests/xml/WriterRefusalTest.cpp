// A value the writer cannot write so that it reads back the same (an attribute value with both
// quote characters that nothing encodes) is refused with an error, and nothing reaches the target:
// not a caller's stream, not the string, not the file. A value that an encoder passes keeps being
// written.
#include "xml/SimpleXml.h"

#include <gtest/gtest.h>

#include "ReaderTestSupport.h"
#include "WriterFileTest.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

namespace korvane {
namespace {

// The text is say "it's". Enclosed in double quotes it would end at the first one, and enclosed in
// apostrophes at the one in it's, so it can only be written if something encodes one of the two
// characters.
const std::string kBoth = "say \"it's\"";

// Counts and keeps what reaches it.
class KeepingStream : public TStream {
public:
  std::size_t Read(void*, std::size_t) override { return 0; }
  // Counting calls as well as bytes means that even a write of zero bytes shows up as something
  // that reached the target. Returning count tells the writer that the whole buffer was taken.
  std::size_t Write(const void* buffer, std::size_t count) override {
    ++writes;
    data.append(static_cast<const char*>(buffer), count);
    return count;
  }
  // Nothing moves here: data only grows at its end, so the position reported next is still the
  // size of data.
  std::int64_t Seek(std::int64_t position) override { return position; }
  std::int64_t Position() const override { return static_cast<std::int64_t>(data.size()); }
  std::int64_t Size() const override { return static_cast<std::int64_t>(data.size()); }

  int writes = 0;
  std::string data;
};

// An element that writes itself: the writer hands over to it what it gathered first.
class SelfWriting : public TSimpleXMLElemClassic {
public:
  using TSimpleXMLElemClassic::TSimpleXMLElemClassic;
  // Ignores its own name, attributes and children and puts a fixed tag straight into the stream.
  // Because such an element writes to the stream itself, text gathered before it has to be handed
  // over first, and that must not let anything through to the caller's target when a later value
  // is refused.
  void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) override {
    Stream.WriteText(Indent + "<self/>\r\n");
    if (Document != nullptr) Document->NotifySaveProgress();
  }
};

// One row of the refusal table. The name becomes part of a test name, so it has to be unique and
// made of letters, digits and underscores.
struct RefusedCase {
  const char* name;
  // Set after the filter list is filled and before build runs, so these are the options in force
  // when the document is written.
  TSimpleXMLOptions options;
  std::function<void(TSimpleXML&)> build;  // adds what cannot be written, after what can
  // Compared as a whole, so a change to the wording of the writer's error has to be made here too.
  std::string message;
};

// Both endings stand above kRefused because its rows append them while they are being initialized,
// and objects of one source file are initialized in the order of their definitions.
const std::string kNeedsEncoding = ": its value holds both quote characters, which needs sxoAutoEncodeValue or sxoAutoEncodeEntity";
const std::string kNeverEncoded = ": its value holds both quote characters, and values outside a document's tree are never encoded";

// The rows for elements of the tree leave out both encoding options, since either one would make
// the value writable. The prolog rows switch encoders on to show that they change nothing there.
const RefusedCase kRefused[] = {
    {"ElementAttribute", {sxoAutoIndent},
     [](TSimpleXML& d) { d.Root().Children().Add("x").Props().Add("a", kBoth); },
     "Cannot write the attribute 'a' of 'x'" + kNeedsEncoding},
    {"PrefixedAttributeOfPrefixedElement", {},
     [](TSimpleXML& d) {
       TSimpleXMLElemClassic& x = d.Root().Children().Add("x", "v");
       x.SetPrefix("q");
       // A writable attribute comes first, so the refusal has to name the second one. Both
       // prefixes belong in the message: 'p:a' of 'q:x'.
       x.Props().Add("ok", "1");
       x.Props().Add("a", kBoth).SetPrefix("p");
     },
     "Cannot write the attribute 'p:a' of 'q:x'" + kNeedsEncoding},
    {"RootAttribute", {sxoAutoIndent}, [](TSimpleXML& d) { d.Root().Props().Add("a", kBoth); },
     "Cannot write the attribute 'a' of 'Filters'" + kNeedsEncoding},
    // The prolog's pseudo-attributes are never encoded, whatever the options.
    {"StylesheetAttribute", {sxoAutoIndent, sxoAutoEncodeValue, sxoAutoEncodeEntity},
     [](TSimpleXML& d) {
       d.Prolog().FindDeclaration();
       d.Prolog().Add(std::make_unique<TSimpleXMLElemSheet>(nullptr)).Props().Add("href", kBoth);
     },
     "Cannot write the attribute 'href' of the stylesheet instruction" + kNeverEncoded},
    {"DeclarationVersion", {sxoAutoEncodeValue},
     [](TSimpleXML& d) { d.Prolog().FindDeclaration()->SetVersion(kBoth); },
     "Cannot write the attribute 'version' of the XML declaration" + kNeverEncoded},
    {"DeclarationEncoding", {sxoAutoEncodeEntity},
     [](TSimpleXML& d) { d.Prolog().FindDeclaration()->SetEncoding(kBoth); },
     "Cannot write the attribute 'encoding' of the XML declaration" + kNeverEncoded},
};

// What the document holds in front of what cannot be written.
enum class Before { Little, MoreThanABlock, SelfWritingElement };

// Supplies the middle part of the test name. The return after the switch covers a value that
// matches no enumerator, so that every path returns a string.
const char* BeforeName(Before before) {
  switch (before) {
    case Before::Little: return "Little";
    case Before::MoreThanABlock: return "MoreThanABlock";
    case Before::SelfWritingElement: return "SelfWriting";
  }
  return "";
}

// The two file targets differ in what must be left behind: the old bytes in one case, no file at
// all in the other.
enum class Target { Stream, String, ExistingFile, NewFile };

const char* TargetName(Target target) {
  switch (target) {
    case Target::Stream: return "Stream";
    case Target::String: return "String";
    case Target::ExistingFile: return "ExistingFile";
    case Target::NewFile: return "NewFile";
  }
  return "";
}

using RefusedParam = std::tuple<RefusedCase, Before, Target>;

// Runs each refused value behind each kind of preceding content against each target: 6 * 3 * 4 =
// 72 tests.
class WriterRefusal : public ::testing::TestWithParam<RefusedParam> {};

TEST_P(WriterRefusal, Refused) {
  const RefusedCase& c = std::get<0>(GetParam());
  const Before before = std::get<1>(GetParam());
  const Target target = std::get<2>(GetParam());
  TSimpleXML doc;
  FillFilterList(doc, before == Before::MoreThanABlock ? 3000 : 1);
  doc.SetOptions(c.options);
  // Appended after the list and before build, so an element that build adds to the root comes
  // behind the one that writes itself.
  if (before == Before::SelfWritingElement) doc.Root().Children().Append(std::make_unique<SelfWriting>(&doc.Root()));
  c.build(doc);

  testing::TempFolder folder{"refusal"};
  const std::string file = folder.File("list.xml");
  switch (target) {
    case Target::Stream: {
      KeepingStream stream;
      EXPECT_EQ(readertest::ErrorOf([&] { doc.WriteToStream(stream); }), c.message);
      EXPECT_EQ(stream.writes, 0);
      EXPECT_EQ(stream.data, "");
      break;
    }
    case Target::String:
      // The error leaves no string to look at, so the message is all that can be checked.
      EXPECT_EQ(readertest::ErrorOf([&] { doc.WriteToString(); }), c.message);
      break;
    case Target::ExistingFile:
      // The temporary stream is destroyed at the end of this statement, which flushes and closes
      // the file before the writer opens the same path.
      std::ofstream(file, std::ios::binary) << "old content";
      EXPECT_EQ(readertest::ErrorOf([&] { doc.WriteToFile(file); }), c.message);
      EXPECT_EQ(testing::ReadFileBytes(file), "old content");
      break;
    case Target::NewFile:
      EXPECT_EQ(readertest::ErrorOf([&] { doc.WriteToFile(file); }), c.message);
      EXPECT_FALSE(std::filesystem::exists(file));
      break;
  }
  // No file beside the target either: the new file of a safe replace went again.
  const bool existing = target == Target::ExistingFile;
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) ++files;
  // Stream and String do not touch the folder and NewFile must leave it empty, so only
  // ExistingFile accounts for one entry.
  EXPECT_EQ(files, existing ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, WriterRefusal,
                         ::testing::Combine(::testing::ValuesIn(kRefused),
                                            ::testing::Values(Before::Little, Before::MoreThanABlock,
                                                              Before::SelfWritingElement),
                                            ::testing::Values(Target::Stream, Target::String, Target::ExistingFile,
                                                              Target::NewFile)),
                         [](const ::testing::TestParamInfo<RefusedParam>& info) {
                           // Gives names such as ElementAttribute_Little_Stream, which stay unique
                           // as long as the row names do.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  BeforeName(std::get<1>(info.param)) + "_" + TargetName(std::get<2>(info.param));
                         });

// A document whose values pass through an encoder writes them as before.
class OwnEncoding : public TSimpleXML {
public:
  // The loop ends because &apos; contains no apostrophe itself, so each pass leaves one fewer. The
  // test value becomes say "it&apos;s", which has only double quotes left and can be enclosed in
  // apostrophes.
  void EncodeValue(std::string& Value) override {
    for (std::size_t at; (at = Value.find('\'')) != std::string::npos;) Value.replace(at, 1, "&apos;");
  }
};

struct EncodedCase {
  const char* name;
  // A factory rather than a document, so that each test gets a fresh one and a row can supply a
  // derived class.
  std::function<std::unique_ptr<TSimpleXML>()> make;
  std::string attribute;  // the attribute as written
};

const EncodedCase kEncoded[] = {
    {"EncodeValueOption",
     [] {
       auto d = std::make_unique<TSimpleXML>();
       d->SetOptions({sxoAutoEncodeValue});
       return d;
     },
     "a=\"say &quot;it&apos;s&quot;\""},
    {"EncodeEntityOption",
     [] {
       auto d = std::make_unique<TSimpleXML>();
       d->SetOptions({sxoAutoEncodeEntity});
       return d;
     },
     "a=\"say &quot;it&apos;s&quot;\""},
    // What the handler or the class leaves is quoted as before: &quot; where it holds both.
    {"Handler",
     [] {
       auto d = std::make_unique<TSimpleXML>();
       d->SetOptions({});
       d->SetOnEncodeValue([](TSimpleXML&, std::string& value) {
         // Changes the value without removing either quote character. The added ! in the expected
         // text proves that the handler ran, and the &quot; that the writer quoted what the
         // handler returned.
         if (value.find('"') != std::string::npos) value += "!";
       });
       return d;
     },
     "a=\"say &quot;it's&quot;!\""},
    {"ClassOfItsOwn",
     [] {
       std::unique_ptr<TSimpleXML> d = std::make_unique<OwnEncoding>();
       d->SetOptions({});
       return d;
     },
     "a='say \"it&apos;s\"'"},
};

class WriterRefusalEncoded : public ::testing::TestWithParam<EncodedCase> {};

TEST_P(WriterRefusalEncoded, WritesTheValueAsBefore) {
  std::unique_ptr<TSimpleXML> doc = GetParam().make();
  doc->Root().SetName("r");
  doc->Root().Props().Add("a", kBoth);
  // The root has no children and no value, so it is written as a single closed tag, and each of
  // the two lines ends in CR LF.
  const std::string expected = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<r " + GetParam().attribute + "/>\r\n";
  EXPECT_EQ(doc->WriteToString(), expected);
  KeepingStream stream;
  doc->WriteToStream(stream);
  EXPECT_EQ(stream.data, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, WriterRefusalEncoded, ::testing::ValuesIn(kEncoded),
                         [](const auto& info) { return std::string(info.param.name); });

// The refusal leaves the document as it was; once the value is writable, so is the document.
TEST(WriterRefusalDocument, DocumentWritesOnceTheValueIsMended) {
  TSimpleXML doc;
  FillFilterList(doc, 3000);
  // The reference is kept so that the same attribute can be mended in place after the refusal.
  TSimpleXMLProp& prop = doc.Root().Children().Add("x").Props().Add("a", kBoth);
  KeepingStream refused;
  // This test sets no options itself: the error depends on neither encoder being on after
  // FillFilterList.
  EXPECT_THROW(doc.WriteToStream(refused), ESimpleXMLError);
  // Only apostrophes are left, so double quotes can enclose the value without any encoding.
  prop.SetValue("say 'it'");
  KeepingStream stream;
  doc.WriteToStream(stream);
  EXPECT_EQ(stream.data, doc.WriteToString());
  EXPECT_NE(stream.data.find("<x a=\"say 'it'\"/>"), std::string::npos);
}

}  // namespace
}  // namespace korvane
