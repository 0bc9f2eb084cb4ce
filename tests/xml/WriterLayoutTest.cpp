// The writer's text layout: element kinds, prolog, indentation, names, events.
#include "xml/SimpleXml.h"

#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korvane {
namespace {

// The text a header element with its default values gives, line break included. It is also what
// the writer puts in front when a document's prolog is empty, so the cases that expect it leave
// the prolog alone before the first write. It must stay above kKindCases, whose HeaderDefaults row
// copies it while the globals of this file are initialised in order.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n";

// Builds an element of the wanted class, hands its ownership to the parent's child list and
// returns the element as that class. The cast relies on Append returning the element it was given.
// The reference lives only as long as the parent keeps the child.
template <class Kind>
Kind& AppendKind(TSimpleXMLElem& parent, std::string value = {}) {
  auto element = std::make_unique<Kind>(&parent);
  element->SetValue(std::move(value));
  return static_cast<Kind&>(parent.Children().Append(std::move(element)));
}

// Writes one element without naming a document, which turns off progress reports but not encoding:
// the element still finds its options through the tree it belongs to. That is why a text "a<b"
// under a root comes out here as "a&lt;b".
std::string WriteElement(TSimpleXMLElem& element, const std::string& indent) {
  TStringStream stream;
  element.WriteToStream(stream, indent, nullptr);
  return stream.DataString();
}

// --- The table of element kinds, each written on its own in the root's tree ---------------------

struct KindCase {
  // Becomes the test's name through the generator given to INSTANTIATE_TEST_SUITE_P, so it must be
  // unique within the table and hold only characters that a GoogleTest name allows.
  const char* name;
  // Adds the element under parent and returns a reference to it. The element has to stay in that
  // tree, because the test's document owns it until the write is over.
  std::function<TSimpleXMLElem&(TSimpleXMLElem& parent)> build;
  // The indent of the element's own line. Children get this text plus the document's indent
  // string, so "" here still gives a child two spaces.
  std::string indent;
  std::string expected;
};

class WriterKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(WriterKinds, WritesItsLine) {
  TSimpleXML doc;
  doc.Root().SetName("r");
  // Only the built element is written, so neither the root's tags nor a declaration appears in the
  // expected text.
  TSimpleXMLElem& element = GetParam().build(doc.Root());
  EXPECT_EQ(WriteElement(element, GetParam().indent), GetParam().expected);
}

const KindCase kKindCases[] = {
    {"ClassicEmpty", [](TSimpleXMLElem& p) -> TSimpleXMLElem& { return p.Children().Add("a"); }, "  ", "  <a/>\r\n"},
    {"ClassicValue", [](TSimpleXMLElem& p) -> TSimpleXMLElem& { return p.Children().Add("a", "1"); }, "", "<a>1</a>\r\n"},
    {"ClassicChildHidesValue",
     [](TSimpleXMLElem& p) -> TSimpleXMLElem& {
       // A value and a child compete for the same place between the tags, and the child wins: the
       // "1" appears nowhere in the output. The value is checked again without children in
       // ClassicValue.
       auto& a = p.Children().Add("a", "1");
       a.Children().Add("b");
       return a;
     },
     "", "<a>\r\n  <b/>\r\n</a>\r\n"},
    {"ClassicUnnamedWithValue", [](TSimpleXMLElem& p) -> TSimpleXMLElem& { return p.Children().Add("", "v"); }, "  ", ""},
    {"ClassicUnnamedWithChildren",
     [](TSimpleXMLElem& p) -> TSimpleXMLElem& {
       // Without a name there are no tags, and the value "v" is dropped because there is a child.
       // The child is still written one level deeper than its parent's indent: from "" it moves to
       // two spaces.
       auto& a = p.Children().Add("", "v");
       a.Children().Add("b", "1");
       return a;
     },
     "", "  <b>1</b>\r\n"},
    {"ClassicAttributes",
     [](TSimpleXMLElem& p) -> TSimpleXMLElem& {
       auto& a = p.Children().Add("a");
       a.Props().Add("k", "1");
       a.Props().Add("lang", "en").SetPrefix("x");
       return a;
     },
     "", "<a k=\"1\" x:lang=\"en\"/>\r\n"},
    {"ClassicPrefix",
     [](TSimpleXMLElem& p) -> TSimpleXMLElem& {
       auto& a = p.Children().Add("a", "1");
       a.SetPrefix("x");
       return a;
     },
     "", "<x:a>1</x:a>\r\n"},
    {"ClassicNameEncodedAttributeNameNot",
     [](TSimpleXMLElem& p) -> TSimpleXMLElem& {
       // The element's name passes through the encoding, in the start tag and the end tag alike,
       // so "a&b" becomes "a&amp;b" twice. An attribute's name does not: "c&d" stays as it is
       // while its value "<" becomes "&lt;".
       auto& a = p.Children().Add("a&b", "v");
       a.Props().Add("c&d", "<");
       return a;
     },
     "", "<a&amp;b c&d=\"&lt;\">v</a&amp;b>\r\n"},
    {"TextEncoded", [](TSimpleXMLElem& p) -> TSimpleXMLElem& { return AppendKind<TSimpleXMLElemText>(p, "a<b"); }, "  ",
     "  a&lt;b\r\n"},
    {"TextEmpty", [](TSimpleXMLElem& p) -> TSimpleXMLElem& { return AppendKind<TSimpleXMLElemText>(p); }, "  ", ""},
    {"CommentNotEncoded", [](TSimpleXMLElem& p) -> TSimpleXMLElem& { return AppendKind<TSimpleXMLElemComment>(p, "a<b"); },
     "\t", "\t<!--a<b-->\r\n"},
    {"CDataNotEncoded", [](TSimpleXMLElem& p) -> TSimpleXMLElem& { return AppendKind<TSimpleXMLElemCData>(p, "x&<y"); },
     " ", " <![CDATA[x&<y]]>\r\n"},
    {"HeaderDefaults", [](TSimpleXMLElem& p) -> TSimpleXMLElem& { return AppendKind<TSimpleXMLElemHeader>(p); }, "",
     kDeclaration},
    {"HeaderNoEncodingStandalone",
     [](TSimpleXMLElem& p) -> TSimpleXMLElem& {
       auto& h = AppendKind<TSimpleXMLElemHeader>(p);
       // An empty encoding leaves the whole attribute out. An empty version is treated
       // differently: the next header case expects version="" to be written.
       h.SetEncoding("");
       h.SetStandalone(true);
       return h;
     },
     "", "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"},
    {"HeaderStandaloneAndEmptyVersion",
     [](TSimpleXMLElem& p) -> TSimpleXMLElem& {
       auto& h = AppendKind<TSimpleXMLElemHeader>(p);
       h.SetStandalone(true);
       h.SetVersion("");
       return h;
     },
     "  ", "  <?xml version=\"\" encoding=\"iso-8859-1\" standalone=\"yes\"?>\r\n"},
    {"DocTypeIgnoresIndent",
     [](TSimpleXMLElem& p) -> TSimpleXMLElem& { return AppendKind<TSimpleXMLElemDocType>(p, "note [ <!ENTITY x \"y\"> ]"); },
     "    ", "<!DOCTYPE note [ <!ENTITY x \"y\"> ]>\r\n"},
    {"SheetAttributes",
     [](TSimpleXMLElem& p) -> TSimpleXMLElem& {
       // This instruction sits in the root's tree, so its values are encoded with the document's
       // options. The same class held by the prolog is written unencoded, as
       // PrologEntriesInOrderUnencodedAtLineStart expects.
       auto& s = AppendKind<TSimpleXMLElemSheet>(p);
       s.Props().Add("type", "text/xsl");
       s.Props().Add("href", "a&b.xsl");
       return s;
     },
     "  ", "  <?xml-stylesheet type=\"text/xsl\" href=\"a&amp;b.xsl\"?>\r\n"},
    {"SheetWithoutAttributes", [](TSimpleXMLElem& p) -> TSimpleXMLElem& { return AppendKind<TSimpleXMLElemSheet>(p); }, "",
     "<?xml-stylesheet?>\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, WriterKinds, ::testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Whole documents --------------------------------------------------------------------------

TEST(WriterDocument, TheExampleComesOutByteForByte) {
  TSimpleXML doc;
  TSimpleXMLElemClassic& root = doc.Root();
  root.SetName("Settings");
  root.Props().Add("version", "2");
  root.Children().Add("Owner", "fish & chips");
  root.Children().Add("Empty");
  auto& list = root.Children().Add("List");
  list.Children().Add("Item", "a<b");
  // A byte above ASCII, written as "&#xE9;" under the default options and unchanged once only
  // indentation is set. Text placed straight after such an escape in a literal must not begin with
  // a hex digit, or the compiler reads it as part of the escape; the '<' in the raw text below
  // ends it.
  list.Children().Add("Item", "caf\xE9");
  AppendKind<TSimpleXMLElemComment>(root, " note ");

  const std::string expected = kDeclaration +
                               "<Settings version=\"2\">\r\n"
                               "  <Owner>fish &amp; chips</Owner>\r\n"
                               "  <Empty/>\r\n"
                               "  <List>\r\n"
                               "    <Item>a&lt;b</Item>\r\n"
                               "    <Item>caf&#xE9;</Item>\r\n"
                               "  </List>\r\n"
                               "  <!-- note -->\r\n"
                               "</Settings>\r\n";
  EXPECT_EQ(doc.WriteToString(), expected);

  // The tool's own setting: indentation only, values as they are.
  doc.SetOptions({sxoAutoIndent});
  const std::string raw = kDeclaration +
                          "<Settings version=\"2\">\r\n"
                          "  <Owner>fish & chips</Owner>\r\n"
                          "  <Empty/>\r\n"
                          "  <List>\r\n"
                          "    <Item>a<b</Item>\r\n"
                          "    <Item>caf\xE9</Item>\r\n"
                          "  </List>\r\n"
                          "  <!-- note -->\r\n"
                          "</Settings>\r\n";
  // The second write of the same document. The declaration that the first one added is still in
  // the prolog and is written once, so changing the options affects the values and not the header.
  EXPECT_EQ(doc.WriteToString(), raw);
}

TEST(WriterDocument, FreshDocumentGivesTheDeclarationAndKeepsIt) {
  TSimpleXML doc;
  // The root has no name, value or children and so gives no text at all; the declaration is all
  // that is left.
  EXPECT_EQ(doc.WriteToString(), kDeclaration);
  ASSERT_EQ(doc.Prolog().Count(), 1);
  auto* header = dynamic_cast<TSimpleXMLElemHeader*>(doc.Prolog().Item(0));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(doc.Prolog().FindDeclaration(), header);
  // A second write adds no second declaration.
  EXPECT_EQ(doc.WriteToString(), kDeclaration);
  EXPECT_EQ(doc.Prolog().Count(), 1);
}

TEST(WriterDocument, PrologWithoutDeclarationGetsNone) {
  TSimpleXML doc;
  // One entry of any kind is enough to stop the writer from adding a declaration: the condition is
  // an empty prolog, not a missing header. The comment therefore remains the only entry after the
  // write.
  doc.Prolog().Add(std::make_unique<TSimpleXMLElemComment>(nullptr)).SetValue(" c ");
  doc.Root().SetName("r");
  EXPECT_EQ(doc.Prolog().FindDeclaration(), nullptr);
  EXPECT_EQ(doc.WriteToString(), "<!-- c -->\r\n<r/>\r\n");
  EXPECT_EQ(doc.Prolog().Count(), 1);
}

TEST(WriterDocument, PrologEntriesInOrderUnencodedAtLineStart) {
  TSimpleXML doc;
  auto& header = static_cast<TSimpleXMLElemHeader&>(doc.Prolog().Add(std::make_unique<TSimpleXMLElemHeader>(nullptr)));
  header.SetEncoding("a&b");
  doc.Prolog().Add(std::make_unique<TSimpleXMLElemDocType>(nullptr)).SetValue("r");
  auto& sheet = doc.Prolog().Add(std::make_unique<TSimpleXMLElemSheet>(nullptr));
  sheet.Props().Add("href", "a&b");  // prolog elements have no document: never encoded
  doc.Prolog().Add(std::make_unique<TSimpleXMLElemComment>(nullptr)).SetValue("x");
  doc.Root().SetName("r");
  EXPECT_EQ(doc.Prolog().FindDeclaration(), &header);
  EXPECT_EQ(doc.WriteToString(),
            "<?xml version=\"1.0\" encoding=\"a&b\"?>\r\n"
            "<!DOCTYPE r>\r\n"
            "<?xml-stylesheet href=\"a&b\"?>\r\n"
            "<!--x-->\r\n"
            "<r/>\r\n");
}

TEST(WriterDocument, UnnamedRootWritesItsChildrenOneLevelIn) {
  TSimpleXML doc;
  // The root follows the same rule as other unnamed elements. Its value is lost, and its child
  // keeps the indent of level one although no tag stands at level zero.
  doc.Root().SetValue("lost");
  doc.Root().Children().Add("a", "1");
  EXPECT_EQ(doc.WriteToString(), kDeclaration + "  <a>1</a>\r\n");
}

struct IndentCase {
  const char* name;
  TSimpleXMLOptions options;
  // Used only while sxoAutoIndent is set. The NoAutoIndent row passes two spaces and expects none,
  // yet it keeps the line breaks, so that option governs the indent and not the line ends.
  std::string indentString;
  std::string expected;
};

class WriterIndent : public ::testing::TestWithParam<IndentCase> {};

TEST_P(WriterIndent, Levels) {
  TSimpleXML doc;
  doc.SetOptions(GetParam().options);
  doc.SetIndentString(GetParam().indentString);
  doc.Root().SetName("r");
  auto& a = doc.Root().Children().Add("a");
  a.Children().Add("b").Children().Add("c", "1");
  // A document type goes to the start of the line even at level two, so each row expects it
  // unindented between lines that are indented. It also follows b, which shows that the level is
  // restored after a nested element closes.
  AppendKind<TSimpleXMLElemDocType>(a, "d");
  EXPECT_EQ(doc.WriteToString(), kDeclaration + GetParam().expected);
}

const IndentCase kIndentCases[] = {
    {"TwoSpaces", {sxoAutoIndent}, "  ",
     "<r>\r\n  <a>\r\n    <b>\r\n      <c>1</c>\r\n    </b>\r\n<!DOCTYPE d>\r\n  </a>\r\n</r>\r\n"},
    {"Tab", {sxoAutoIndent}, "\t", "<r>\r\n\t<a>\r\n\t\t<b>\r\n\t\t\t<c>1</c>\r\n\t\t</b>\r\n<!DOCTYPE d>\r\n\t</a>\r\n</r>\r\n"},
    {"EmptyIndentString", {sxoAutoIndent}, "", "<r>\r\n<a>\r\n<b>\r\n<c>1</c>\r\n</b>\r\n<!DOCTYPE d>\r\n</a>\r\n</r>\r\n"},
    {"NoAutoIndent", {sxoAutoEncodeValue}, "  ",
     "<r>\r\n<a>\r\n<b>\r\n<c>1</c>\r\n</b>\r\n<!DOCTYPE d>\r\n</a>\r\n</r>\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, WriterIndent, ::testing::ValuesIn(kIndentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WriterDocument, ElementOutsideAnyDocumentIsNeitherEncodedNorIndented) {
  // With no document above it there are no options and no indent string to consult. The indent
  // passed in is still used, but nothing is added for the child: both lines start with the same
  // single space.
  TSimpleXMLElemClassic free(nullptr);
  free.SetName("a<");
  free.Children().Add("b", "&");
  EXPECT_EQ(WriteElement(free, " "), " <a<>\r\n <b>&</b>\r\n </a<>\r\n");
}

TEST(WriterDocument, ListWriterWritesEachElementWithTheSameIndent) {
  TSimpleXML doc;
  doc.Root().SetName("r");
  doc.Root().Children().Add("a", "1");
  doc.Root().Children().Add("b").Children().Add("c");
  TStringStream stream;
  // The list passes its indent unchanged to each of its elements and does not count as a level
  // itself. Only c, a child of b, gets the indent string added, which makes four spaces.
  doc.Root().Children().WriteToStream(stream, "  ", nullptr);
  EXPECT_EQ(stream.DataString(), "  <a>1</a>\r\n  <b>\r\n    <c/>\r\n  </b>\r\n");
}

TEST(WriterDocument, AttributeListWriterAndFormatAttribute) {
  TSimpleXML doc;
  doc.Root().SetName("r");
  TSimpleXMLProps& props = doc.Root().Props();
  TStringStream empty;
  // An attribute brings its own leading space, so an empty list must write nothing: a stray space
  // would otherwise stand before the closing bracket of the tag.
  props.WriteToStream(empty);
  EXPECT_EQ(empty.DataString(), "");

  props.Add("a", "\"q\"");
  props.Add("b", "1").SetPrefix("x");
  EXPECT_EQ(props.Item(0)->FormatAttribute(), " a=\"&quot;q&quot;\"");
  EXPECT_EQ(props.Item(1)->FormatAttribute(), " x:b=\"1\"");
  TStringStream stream;
  props.WriteToStream(stream);
  EXPECT_EQ(stream.DataString(), " a=\"&quot;q&quot;\" x:b=\"1\"");

  // Without a document the value stays as it is, in the quotes that keep it whole.
  TSimpleXMLElemClassic free(nullptr);
  EXPECT_EQ(free.Props().Add("a", "\"").FormatAttribute(), " a='\"'");
}

// --- Attribute quotes: every value reads back as it was written -----------------------------------

struct QuoteCase {
  const char* name;
  // Given to the writer and to the reader, since an encoded value comes back only when the reader
  // decodes it.
  TSimpleXMLOptions options;
  std::string value;
  std::string attribute;  // an element's attribute as written, after "a="
  bool sheet;             // whether the prolog holds a stylesheet instruction with the value
  std::string plain;      // its attribute as written (never encoded), after "href="
  bool readsBack;         // whether the element's attribute reads back with the same options
  bool plainReadsBack;
  std::string refusal;    // the writer's error when it refuses the document, else empty
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a row by name in its
// messages. It has to stay in the namespace of QuoteCase to be found.
void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.name; }

class WriterAttributeQuotes : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(WriterAttributeQuotes, QuoteTheReaderEndsTheValueAt) {
  const QuoteCase& c = GetParam();
  TSimpleXML doc;
  // The expected text is indented, so the writer needs sxoAutoIndent whatever the row asks for.
  // The reader below gets the row's options without it.
  doc.SetOptions(c.options + TSimpleXMLOptions{sxoAutoIndent});
  doc.Root().SetName("r");
  doc.Root().Props().Add("a", c.value);
  // The same value on a nested element under a prefix. It is written as "x:a" but looked up below
  // as "a", because the prefix is kept apart from the name.
  doc.Root().Children().Add("e").Props().Add("a", c.value).SetPrefix("x");
  const bool sheet = c.sheet;
  // This entry makes the prolog non-empty, so no declaration is added. That is why the expected
  // text begins with either the instruction or kDeclaration, never both.
  if (sheet) doc.Prolog().Add(std::make_unique<TSimpleXMLElemSheet>(nullptr)).Props().Add("href", c.value);
  // A refused document has no text to compare or read back. The row's attribute, plain and
  // readsBack fields are not looked at in that case.
  if (!c.refusal.empty()) {
    EXPECT_EQ(readertest::ErrorOf([&] { doc.WriteToString(); }), c.refusal);
    return;
  }
  const std::string text = doc.WriteToString();
  EXPECT_EQ(text, (sheet ? "<?xml-stylesheet href=" + c.plain + "?>\r\n" : kDeclaration) + "<r a=" + c.attribute +
                      ">\r\n  <e x:a=" + c.attribute + "/>\r\n</r>\r\n");
  EXPECT_EQ(doc.Root().Props().Item(0)->FormatAttribute(), " a=" + c.attribute);

  TSimpleXML back;
  back.SetOptions(c.options);
  // An assertion rather than an expectation: the lines after it index into the document that was
  // read, which needs a successful read.
  ASSERT_NO_THROW(back.ReadFromString(text)) << text;
  // Compares the outcome of the comparison with the row's flag, so a row can also state that a
  // value does not survive.
  EXPECT_EQ(back.Root().Props().ValueOf("a") == c.value, c.readsBack) << text;
  EXPECT_EQ(back.Root().Children().Item(0)->Props().ValueOf("a") == c.value, c.readsBack) << text;
  if (sheet) {
    EXPECT_EQ(back.Prolog().Item(0)->Props().ValueOf("href") == c.value, c.plainReadsBack) << text;
  }
}

// The quote is chosen from the text after encoding. Raw x"y holds a double quote and goes into
// apostrophes, while under sxoAutoEncodeEntity it has become x&quot;y and keeps the usual double
// quotes. In that same row the prolog's href is not encoded, so it still takes apostrophes.
const QuoteCase kQuoteCases[] = {
    {"NoQuote", {}, "x&y", "\"x&y\"", true, "\"x&y\"", true, true, ""},
    {"DoubleQuoteOnly", {}, "x\"y", "'x\"y'", true, "'x\"y'", true, true, ""},
    {"ApostropheOnly", {}, "x'y", "\"x'y\"", true, "\"x'y\"", true, true, ""},
    // No quote is left: without encoding no text reads back as the value, and the write is
    // refused. An encoded value reads back through the decoding; a prolog value never does.
    {"BothQuotes", {}, "\"x'", "", false, "", false, false,
     "Cannot write the attribute 'a' of 'r': its value holds both quote characters, which needs sxoAutoEncodeValue or "
     "sxoAutoEncodeEntity"},
    {"BothQuotesEncoded", {sxoAutoEncodeValue}, "\"x'", "\"&quot;x&apos;\"", false, "", true, false, ""},
    {"BothQuotesInProlog", {sxoAutoEncodeValue}, "\"x'", "", true, "", false, false,
     "Cannot write the attribute 'href' of the stylesheet instruction: its value holds both quote characters, and "
     "values outside a document's tree are never encoded"},
    {"DoubleQuoteEncoded", {sxoAutoEncodeEntity}, "x\"y", "\"x&quot;y\"", true, "'x\"y'", true, true, ""},
};

INSTANTIATE_TEST_SUITE_P(Table, WriterAttributeQuotes, ::testing::ValuesIn(kQuoteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A handler's text is quoted as it comes out of the handler.
TEST(WriterAttributeQuotes, HandlerOutputIsQuotedToo) {
  TSimpleXML doc;
  // The handler takes the place of the built-in encoding, so the quotes it adds are not turned
  // into entities. The attribute's text becomes "v" with double quotes around it and must go into
  // apostrophes. The name passes through the handler too, which is why the tag shows quotes as
  // well.
  doc.SetOnEncodeValue([](TSimpleXML&, std::string& value) { value = "\"" + value + "\""; });
  doc.Root().SetName("r");
  doc.Root().Props().Add("k", "v");
  EXPECT_EQ(doc.WriteToString(), kDeclaration + "<\"r\" k='\"v\"'/>\r\n");
}

// A declaration read from the file in apostrophes goes back in apostrophes.
TEST(WriterAttributeQuotes, DeclarationKeepsAValueWithADoubleQuote) {
  TSimpleXML doc;
  doc.ReadFromString("<?xml version='1\"0' encoding='a\"b'?><r/>");
  const std::string text = doc.WriteToString();
  EXPECT_EQ(text, "<?xml version='1\"0' encoding='a\"b'?>\r\n<r/>\r\n");
  TSimpleXML back;
  back.ReadFromString(text);
  const auto& header = static_cast<const TSimpleXMLElemHeader&>(*back.Prolog().Item(0));
  EXPECT_EQ(header.Version(), "1\"0");
  EXPECT_EQ(header.Encoding(), "a\"b");
}

// An element appended from elsewhere takes the list's parent, and so its document's encoding:
// its text cannot break the document it is written in.
TEST(WriterDocument, ChildMovedInFromElsewhereIsEncodedForItsNewDocument) {
  TSimpleXML doc;
  doc.Root().SetName("r");
  TSimpleXMLElemClassic free(nullptr);
  free.SetName("f");
  auto moved = std::make_unique<TSimpleXMLElemClassic>(&free);  // parent outside the document
  moved->SetName("m");
  moved->SetValue("<");
  doc.Root().Children().Append(std::move(moved));
  // Added in the ordinary way, as a measure for m: both must come out as "&lt;".
  doc.Root().Children().Add("n", "<");
  EXPECT_EQ(doc.WriteToString(), kDeclaration + "<r>\r\n  <m>&lt;</m>\r\n  <n>&lt;</n>\r\n</r>\r\n");
}

// Element classes of a user's own: one writes itself, one inherits a kind's writer.
class BadgeElement : public TSimpleXMLElemClassic {
public:
  using TSimpleXMLElemClassic::TSimpleXMLElemClassic;
  // An element that writes itself takes over the whole job: its indent, its line break and its
  // progress report. Document is null when the caller wants no reports, so it must be tested
  // first. Without the call to NotifySaveProgress the count expected below would be one short.
  void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) override {
    Stream.WriteText(Indent + "<badge/>\r\n");
    if (Document != nullptr) Document->NotifySaveProgress();
  }
};
// Overrides nothing, so the comment writer it inherits has to serve it although its class is not
// the library's own.
class NoteElement : public TSimpleXMLElemComment {
public:
  using TSimpleXMLElemComment::TSimpleXMLElemComment;
};

TEST(WriterDocument, ElementClassesOfTheirOwnAreAskedToWriteThemselves) {
  TSimpleXML doc;
  doc.Root().SetName("r");
  doc.Root().Children().Add("a", "1");
  doc.Root().Children().Append(std::make_unique<BadgeElement>(&doc.Root()));
  doc.Root().Children().Append(std::make_unique<NoteElement>(&doc.Root())).SetValue("n");
  doc.Root().Children().Add("b", "2");
  int reports = 0;
  doc.SetOnSaveProgress([&](TSimpleXML&, std::int32_t, std::int32_t) { ++reports; });
  EXPECT_EQ(doc.WriteToString(), kDeclaration + "<r>\r\n  <a>1</a>\r\n  <badge/>\r\n  <!--n-->\r\n  <b>2</b>\r\n</r>\r\n");
  EXPECT_EQ(reports, 1 + 1 + 4 + 1 + 1);  // start, the declaration, four children, the root, end
}

// --- Events -----------------------------------------------------------------------------------

TEST(WriterEvents, EncodeValueHandlerReplacesTheOptions) {
  TSimpleXML doc;
  std::vector<std::string> seen;
  doc.SetOnEncodeValue([&](TSimpleXML& sender, std::string& value) {
    EXPECT_EQ(&sender, &doc);
    seen.push_back(value);
    value = "[" + value + "]";
  });
  doc.Root().SetName("r");
  doc.Root().Props().Add("k", "<");
  // Prefix and name reach the handler joined, as the single text "p:a", so a handler sees the name
  // as it would stand in the tag.
  doc.Root().Children().Add("a", "&").SetPrefix("p");
  AppendKind<TSimpleXMLElemText>(doc.Root(), "t");
  AppendKind<TSimpleXMLElemComment>(doc.Root(), "c");
  // What the handler returns is final: the "<" inside "[<]" is not encoded afterwards. The
  // comment's "c" has no brackets because comments are not passed to the handler.
  EXPECT_EQ(doc.WriteToString(), kDeclaration + "<[r] k=\"[<]\">\r\n  <[p:a]>[&]</[p:a]>\r\n  [t]\r\n  <!--c-->\r\n</[r]>\r\n");
  // In output order: each name once (the end tag reuses it), attributes, then the value.
  EXPECT_EQ(seen, (std::vector<std::string>{"r", "<", "p:a", "&", "t"}));
}

TEST(WriterEvents, SaveProgressSequence) {
  TSimpleXML doc;
  doc.Root().SetName("r");
  doc.Root().Children().Add("a");
  doc.Root().Children().Add("b");
  std::vector<std::pair<int, int>> reports;
  doc.SetOnSaveProgress([&](TSimpleXML&, std::int32_t position, std::int32_t total) {
    reports.emplace_back(position, total);
    EXPECT_EQ(doc.SaveTotal(), total);
  });
  doc.WriteToString();
  // Four elements count here: the added declaration, a, b and the root. The first report, 0 of 4,
  // comes before any element, and the last repeats 4 of 4 at the end. The declaration is part of
  // the total from the start, so it has to be in the prolog before the counting.
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {4, 4}}));
  EXPECT_EQ(doc.SavePosition(), 4);
}

TEST(WriterEvents, SaveProgressIsPostOrderAndCountsSilentElements) {
  TSimpleXML doc;
  // Fills the prolog, so no declaration is added. The total of 6 is this comment, a1, the empty
  // text, a, b and the root.
  doc.Prolog().Add(std::make_unique<TSimpleXMLElemComment>(nullptr));
  doc.Root().SetName("r");
  auto& a = doc.Root().Children().Add("a");
  a.Children().Add("a1");
  AppendKind<TSimpleXMLElemText>(a);  // writes nothing, still reported
  doc.Root().Children().Add("b");
  std::vector<std::string> order;
  doc.SetOnSaveProgress([&](TSimpleXML&, std::int32_t position, std::int32_t total) {
    order.push_back(std::to_string(position) + "/" + std::to_string(total));
  });
  std::string text = doc.WriteToString();
  EXPECT_EQ(order, (std::vector<std::string>{"0/6", "1/6", "2/6", "3/6", "4/6", "5/6", "6/6", "6/6"}));
  // Without the event no counter moves.
  doc.SetOnSaveProgress(nullptr);
  EXPECT_EQ(doc.WriteToString(), text);
  // Still the final position of the write that had a handler; the write without one neither resets
  // it nor counts.
  EXPECT_EQ(doc.SavePosition(), 6);
}

TEST(WriterEvents, ElementWriterReportsOnlyWhenGivenTheDocument) {
  TSimpleXML doc;
  doc.Root().SetName("r");
  doc.Root().Children().Add("a");
  int calls = 0;
  doc.SetOnSaveProgress([&](TSimpleXML&, std::int32_t, std::int32_t) { ++calls; });
  TStringStream stream;
  doc.Root().WriteToStream(stream, "", nullptr);
  EXPECT_EQ(calls, 0);
  // Two reports, for a and for the root. The reports at the start and the end belong to the
  // writing of a whole document and do not occur here.
  doc.Root().WriteToStream(stream, "", &doc);
  EXPECT_EQ(calls, 2);
}

TEST(WriterEvents, EncodeStreamHandlerDecidesWhatArrives) {
  TSimpleXML doc;
  doc.Root().SetName("r");
  doc.Root().Children().Add("a", "1");
  const std::string plain = doc.WriteToString();

  // The handler gets the finished text in one stream, placed at its beginning, and whatever it
  // puts in the other is the result. Copying everything must therefore change nothing, and the
  // handler after it, which writes nothing, gives an empty result.
  doc.SetOnEncodeStream([](TSimpleXML&, TStream& in, TStream& out) {
    EXPECT_EQ(in.Position(), 0);
    out.CopyFrom(in);
  });
  EXPECT_EQ(doc.WriteToString(), plain);

  doc.SetOnEncodeStream([](TSimpleXML&, TStream&, TStream&) {});
  EXPECT_EQ(doc.WriteToString(), "");

  doc.SetOnEncodeStream([](TSimpleXML&, TStream& in, TStream& out) {
    std::string text(static_cast<std::size_t>(in.Size()), '\0');
    in.ReadBuffer(text.data(), text.size());
    // Flipping one bit keeps the length and can be checked byte by byte: 'r' (0x72) becomes 'R'
    // (0x52). The cast is needed because the operator works on int.
    for (char& c : text) c = static_cast<char>(c ^ 0x20);
    out.WriteText(text);
  });
  std::string scrambled = doc.WriteToString();
  // Asserted because the loop indexes both texts up to the length of the first.
  ASSERT_EQ(scrambled.size(), plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(scrambled[i], static_cast<char>(plain[i] ^ 0x20));
}

TEST(WriterEvents, HandlerErrorPropagatesAndKeepsWhatWasWritten) {
  TSimpleXML doc;
  doc.Root().SetName("r");
  doc.Root().Children().Add("a", "1");
  doc.Root().Children().Add("stop", "2");
  doc.SetOnEncodeValue([](TSimpleXML&, std::string& value) {
    if (value == "stop") throw EConvertError("handler refused");
  });
  TStringStream stream;
  EXPECT_THROW(doc.WriteToStream(stream), EConvertError);
  // Text written before the error stays in the stream and no end tag is added for the open root.
  // Not even the indent or the "<" of the refused element is there, so its name is encoded before
  // any part of its line goes out.
  EXPECT_EQ(stream.DataString(), kDeclaration + "<r>\r\n  <a>1</a>\r\n");
}

// --- Depth ------------------------------------------------------------------------------------

TEST(WriterDepth, MillionDeepChainWritesWithoutRecursion) {
  constexpr int kDepth = 1'000'000;
  TSimpleXML doc;
  // Indentation would make the text grow with the square of the depth.
  doc.SetOptions({sxoAutoEncodeValue});
  doc.Root().SetName("r");
  TSimpleXMLElem* at = &doc.Root();
  // Each step moves to the child just added, so the chain ends with at on the innermost element. A
  // writer that called itself once per level would need a million nested calls here.
  for (int i = 0; i < kDepth; ++i) at = &at->Children().Add("e");
  at->SetValue("x");
  int reports = 0;
  doc.SetOnSaveProgress([&](TSimpleXML&, std::int32_t, std::int32_t) { ++reports; });

  std::string text = doc.WriteToString();
  const std::string open = "<e>\r\n";
  const std::string close = "</e>\r\n";
  const std::string head = kDeclaration + "<r>\r\n";
  // The innermost element holds a value and stands on one line, so only kDepth - 1 elements have
  // separate start and end lines. Those take 5 + 6 bytes each, 10,999,989 in all; the leaf adds 10
  // and the root's end tag 6.
  ASSERT_EQ(text.size(), head.size() + (kDepth - 1) * (open.size() + close.size()) + std::string("<e>x</e>\r\n").size() +
                             std::string("</r>\r\n").size());
  EXPECT_EQ(text.compare(0, head.size() + open.size(), head + open), 0);
  // The 6 is the length of the root's end tag with its line break.
  EXPECT_EQ(text.compare(text.size() - close.size() - 6, close.size() + 6, close + "</r>\r\n"), 0);
  EXPECT_NE(text.find("<e>x</e>\r\n</e>\r\n"), std::string::npos);
  EXPECT_EQ(reports, kDepth + 2 + 2);  // start, the declaration, every element, end
}

}  // namespace
}  // namespace korvane
