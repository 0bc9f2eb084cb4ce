// Loading whole documents: what each input gives, as a tree or as the exact error message.
// Every case runs on a stream that shows its bytes and on one that hides them, and shifted by
// leading whitespace so that its constructs straddle the boundary of the readers' windows.
#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <tuple>

namespace korvane {
namespace {

using readertest::Dump;
using readertest::StreamKind;

// One document and what loading it must give. The test adds the stream kind and the padding
// itself, so an expected result must not depend on where in the stream the input begins.
struct LoadCase {
  // Becomes the first part of a googletest name, so it has to be unique in the table and made of
  // letters, digits and underscores; a blank or a hyphen would stop the suite from registering.
  const char* name;
  std::string input;
  // Compared to the letter, including quotes, line breaks and the two blanks that the message for
  // an unquoted attribute value has before "found".
  std::string expected;  // Dump of the document, or "error: " and the message
};

// Builds the expected text in the table and the actual text in the test's handler, so both carry
// the same mark. The dumps expected here begin with " | " or with a prolog entry starting with
// "?", "#" or "!", so a tree cannot pass for an error.
std::string Error(const std::string& message) { return "error: " + message; }

const LoadCase loadCases[] = {
    // The prolog
    {"Empty", "", " | "},
    {"WhitespaceOnly", "  \r\n\t ", " | "},
    {"TextInProlog", "hello", Error("Invalid Document: Unexpected text in file prolog")},
    {"ByteOrderMark", "\xEF\xBB\xBF<a/>", Error("Invalid Document: Unexpected text in file prolog")},
    {"Declaration", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a/>", "?xml(1.0,iso-8859-1,no) | a"},
    {"DeclarationWithoutEncoding", "<?xml version=\"1.0\"?><a/>", "?xml(1.0,,no) | a"},
    {"StandaloneUpperCase", "<?xml version='1.0' standalone='YES'?><a/>", "?xml(1.0,,no) | a"},
    {"StandaloneYes", "<?xml version='1.0' standalone='yes'?><a/>", "?xml(1.0,,yes) | a"},
    {"DeclarationAfterTab", "<?xml\tversion='1.1'?>\r\n<a/>", "?xml(1.1,,no) | a"},
    {"DeclarationAfterLineBreak", "<?xml\r\nversion='1.1'?><a/>", "?xml(1.1,,no) | a"},
    {"DeclarationMissingQuestionMark", "<?xml version='1.0'/><a/>",
     Error("Invalid Header: expected \"?\" but found \"/\"")},
    {"DeclarationMissingClose", "<?xml version='1.0'?x<a/>", Error("Invalid Header: expected \">\" but found \"x\"")},
    {"DeclarationUnterminated", "<?xml version='1.0'", Error("Invalid Comment: Unexpected end of data")},
    {"PrologInOrder", "<?xml version='1.0'?>\r\n<!-- c -->\r\n<!DOCTYPE a>\r\n<?xml-stylesheet href='s'?>\r\n<a/>",
     "?xml(1.0,,no); #comment\" c \"; !DOCTYPE\"a\"; ?sheet(href=s) | a"},
    {"DocType", "<!DOCTYPE note [ <!ENTITY x \"y\"> ]><note/>", "!DOCTYPE\"note [ <!ENTITY x \"y\"> ]\" | note"},
    {"DocTypeUnterminated", "<!DOCTYPE a [ <!ENTITY x 'y'> ", Error("Invalid Comment: Unexpected end of data")},
    {"Stylesheet", "<?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\"?><a/>", "?sheet(type=text/xsl, href=s.xsl) | a"},
    {"StylesheetMissingQuestionMark", "<?xml-stylesheet href='a'><a/>",
     Error("Invalid Stylesheet: expected \"?\" but found \">\"")},
    {"StylesheetUnterminated", "<?xml-stylesheet href='a'", Error("Invalid Stylesheet: Unexpected end of data")},
    {"PrologComment", "<!-- c --><a/>", "#comment\" c \" | a"},
    {"PrologCommentUnterminated", "<!-- c", Error("Invalid Comment: Unexpected end of data")},
    // Markup the prolog does not keep is skipped (processing instructions) or refused, never
    // read over to the end.
    {"ProcessingInstructionSkipped", "<?pi a?b ?\?><a/>", " | a"},
    {"EmptyProcessingInstruction", "<?\?><a/>", " | a"},
    {"ProcessingInstructionUnterminated", "<?pi data <a/>",
     Error("Invalid Document: Unexpected end of data in file prolog")},
    {"QuestionMarkOpensNotCloses", "<?><a/>", Error("Invalid Document: Unexpected end of data in file prolog")},
    {"XmlNamedInstruction", "<?xmlfoo x?><a/>", " | a"},
    {"ElementDeclarationRefused", "<!ELEMENT a ANY><a/>",
     Error("Invalid Document: Unsupported markup in file prolog (\"<!E\" found)")},
    {"LowerCaseDocTypeRefused", "<!doctype a><a/>",
     Error("Invalid Document: Unsupported markup in file prolog (\"<!d\" found)")},
    {"PrologEndsInMarkup", "<!DOC", Error("Invalid Document: Unexpected end of data in file prolog")},
    {"PrologEndsAfterOpening", "<?", Error("Invalid Document: Unexpected end of data in file prolog")},
    {"LoneAngleBracket", "<", " | "},
    {"CDataBeforeRoot", "<![CDATA[x]]><a/>",
     Error("Invalid XML Element: Erroneous end of tag, expecting </![CDATA[x]]> but </> found")},
    // Ordinary elements
    {"TextValue", "<a>text</a>", " | a=\"text\""},
    {"SpacesCollapsed", "<a>  x   y  </a>", " | a=\"x y \""},
    {"OnlySpacesCollapse", "<a>\t x\t\ty\r\n</a>", " | a=\"x\t\ty\r\n\""},
    {"MixedContent", "<a>x<b/>y</a>", " | a[#text\"x\"; b; #text\"y\"]"},
    {"EndTagIgnoresCase", "<a></A>", " | a"},
    {"EndTagDiffers", "<a></b>", Error("Invalid XML Element: Erroneous end of tag, expecting </a> but </b> found")},
    // End tags of the lengths at which the comparison of names changes its steps (3, 4 to 7, 8 to
    // 16, longer), differing at either end or inside.
    {"EndTagOfThreeDiffersInMiddle", "<r><abc/><abc></axc></r>",
     Error("Invalid XML Element: Erroneous end of tag, expecting </abc> but </axc> found")},
    {"EndTagOfFourDiffersInLast", "<abcd></abce>",
     Error("Invalid XML Element: Erroneous end of tag, expecting </abcd> but </abce> found")},
    {"EndTagOfSevenDiffersInFirst", "<r><abcdefg></xbcdefg></r>",
     Error("Invalid XML Element: Erroneous end of tag, expecting </abcdefg> but </xbcdefg> found")},
    {"EndTagOfEightInOtherCase", "<r><abcdefgh>1</ABCDEFGH></r>", " | r[abcdefgh=\"1\"]"},
    {"EndTagOfTwelveDiffersInMiddle", "<r><abcdefghijkl></abcdef-hijkl></r>",
     Error("Invalid XML Element: Erroneous end of tag, expecting </abcdefghijkl> but </abcdef-hijkl> found")},
    {"EndTagOfSixteenDiffersInLast", "<abcdefghijklmnop></abcdefghijklmnoq>",
     Error("Invalid XML Element: Erroneous end of tag, expecting </abcdefghijklmnop> but </abcdefghijklmnoq> found")},
    {"EndTagOfSeventeen", "<r><abcdefghijklmnopq>1</abcdefghijklmnopq><abcdefghijklmnopq></abcdefghijklmnopr></r>",
     Error("Invalid XML Element: Erroneous end of tag, expecting </abcdefghijklmnopq> but </abcdefghijklmnopr> found")},
    {"EndTagWithBlank", "<a>x</a >",
     Error("Invalid XML Element: Erroneous end of tag, expecting </a> but </a > found")},
    {"Prefix", "<x:a></x:a>", " | x:a"},
    {"PrefixMissingInEndTag", "<x:a></a>",
     Error("Invalid XML Element: Erroneous end of tag, expecting </x:a> but </a> found")},
    {"LastColonMakesPrefix", "<x:y:z/>", " | y:z"},
    {"NameCharacters", "<a-b.c$>1</a-b.c$>", " | a-b.c$=\"1\""},
    {"Attributes", "<a b='1' c=\"2\"/>", " | a(b=1, c=2)"},
    {"AttributeBlanksAroundEquals", "<a b = '1'\r\n\tc\t=\"2\" />", " | a(b=1, c=2)"},
    {"AttributeRepeated", "<a b='1' b='2'/>", " | a(b=1, b=2)"},
    {"AttributePrefix", "<a xml:lang='en'/>", " | a(xml:lang=en)"},
    {"AttributeValueKeepsMarkup", "<a b='x>y\r\n<z\"'/>", " | a(b=x>y\r\n<z\")"},
    {"AttributeValueDecoded", "<a b='&lt;&#x41;&amp;'/>", " | a(b=<A&)"},
    {"AttributeUnquoted", "<a b=1/>",
     Error("Invalid XML Element: Unexpected character in property declaration. Expecting \" or ' but \"1\"  "
           "found")},
    {"AttributeWithoutValue", "<a b/>",
     Error("Invalid XML Element: Unexpected character in property declaration (\"/\" found)")},
    {"AttributeNameWithDot", "<a b.c='1'/>",
     Error("Invalid XML Element: Unexpected character in property declaration (\".\" found)")},
    {"AttributeAfterName", "<a b c='1'/>",
     Error("Invalid XML Element: Unexpected character in property declaration (\"c\" found)")},
    {"BlankAfterOpening", "< a/>", Error("Invalid XML Element: malformed tag found (no valid name)")},
    {"BlankInSelfClosing", "<a/ >", Error("Invalid XML Element: Expected end of tag but \" \" found")},
    {"TabInChildTag", "<r><a\tb='1'/><c\r\n/></r>", " | r[a(b=1); c]"},
    {"NestedList",
     "<Filters>\r\n  <Count>2</Count>\r\n  <0>\r\n    <Name>n</Name>\r\n    <Include></Include>\r\n  </0>\r\n"
     "</Filters>\r\n",
     " | Filters[Count=\"2\"; 0[Name=\"n\"; Include]]"},
    {"UnclosedChild", "<a><b>", Error("Invalid XML Element: Erroneous end of tag, expecting </b> but </> found")},
    {"UnfinishedRootStartTag", "<a", " | "},
    {"UnfinishedAttributeValue", "<a b='1", " | "},
    {"UnfinishedAfterAttribute", "<a b='1' ", " | (b=1)"},
    // A start tag cut off after its prefix keeps the prefix; the name was never complete.
    {"UnfinishedPrefixedStartTag", "<p:x a=\"1\"", " | p:(a=1)"},
    {"UnfinishedPrefixedName", "<p:x", " | p:"},
    {"UnfinishedPrefixedChild", "<a><p:x b=\"1\"",
     Error("Invalid XML Element: Erroneous end of tag, expecting </a> but </> found")},
    // Markup in content: a comment or a CDATA section by its opening; any other markup is an
    // ordinary element, whose name begins with its '!' or '?'.
    {"MarkupInContent", "<r><!--c--><![CDATA[d]]><!DOCTYPE/><?pi/><!x/><?xml-stylesheet/></r>",
     " | r[#comment\"c\"; #cdata\"d\"; !DOCTYPE; ?pi; !x; ?xml-stylesheet]"},
    {"TrailingTextIgnored", "<a/>trailing <junk", " | a"},
    {"TrailingCommentIgnored", "<a/><!-- x", " | a"},
    // Entities
    {"EntitiesDecoded", "<a>&lt;&#65;&#x42;&foo;</a>", " | a=\"<AB&foo;\""},
    {"DecodedOnce", "<a>&amp;lt;</a>", " | a=\"&lt;\""},
    {"ZeroReferenceKept", "<a>&#0;</a>", " | a=\"&#0;\""},
    {"LowByteOfReference", "<a>&#321;</a>", " | a=\"A\""},
    {"NamesNotDecoded", "<a&amp;b/>", " | a&amp;b"},
    // Comments and CDATA sections
    {"Comment", "<a><!-- x --></a>", " | a[#comment\" x \"]"},
    {"CommentNotDecoded", "<a><!--&lt;--></a>", " | a[#comment\"&lt;\"]"},
    {"CommentDoubleHyphen", "<a><!-- x -- y --></a>", Error("Invalid Comment: \"--\" not allowed inside comments")},
    {"CommentDoubleHyphenBeforeClose", "<a><!-- x --y></a>",
     Error("Invalid Comment: \"--\" not allowed inside comments")},
    {"CommentEndingInHyphen", "<a><!--x---></a>", " | a[#comment\"x-\"]"},
    {"CommentOnlyHyphen", "<a><!-----></a>", " | a[#comment\"-\"]"},
    {"CommentEmpty", "<a><!----></a>", " | a[#comment\"\"]"},
    {"CommentSingleHyphens", "<a><!---a-b--></a>", " | a[#comment\"-a-b\"]"},
    {"CommentFourHyphens", "<a><!--x---->", Error("Invalid Comment: \"--\" not allowed inside comments")},
    {"CommentUnterminated", "<a><!-- x", Error("Invalid Comment: Unexpected end of data")},
    {"CommentBetweenTexts", "<a>x<!--c-->y</a>", " | a[#text\"x\"; #comment\"c\"; #text\"y\"]"},
    {"CData", "<a><![CDATA[x<y]]]></a>", " | a[#cdata\"x<y]\"]"},
    {"CDataEmpty", "<a><![CDATA[]]></a>", " | a[#cdata\"\"]"},
    {"CDataNotDecoded", "<a><![CDATA[&lt;]>]]></a>", " | a[#cdata\"&lt;]>\"]"},
    {"CDataUnterminated", "<a><![CDATA[x]]", Error("Invalid CDATA: Unexpected end of data")},
};

using LoadParam = std::tuple<LoadCase, StreamKind, int>;

// The fixture holds no state of its own; everything a run depends on comes from its parameter
// tuple, so the combinations can run in any order or alone.
class LoadTest : public ::testing::TestWithParam<LoadParam> {};

// Success and failure are both turned into one string, so a single comparison covers a wrong tree,
// a wrong message, a missing error and an unexpected one. An exception of another type is not
// caught and fails the test by itself.
TEST_P(LoadTest, GivesTreeOrError) {
  // The names are bound by reference to the elements of the stored tuple, so the strings of the
  // case are not copied.
  const auto& [c, kind, padding] = GetParam();
  // The blanks go in front of the input and are skipped by the prolog reader, so they move the
  // markup without changing the result. The case Empty turns into a document of 8189 or 8191
  // blanks, which must load as an empty one too.
  auto stream = readertest::MakeStream(kind, std::string(static_cast<std::size_t>(padding), ' ') + c.input);
  // A new document for each run matters: input that ends inside the root's start tag leaves the
  // root's earlier name in place, so UnfinishedRootStartTag gives " | " only because the root had
  // no name before.
  TSimpleXML doc;
  std::string got;
  try {
    doc.ReadFromStream(*stream);
    // Reached only when the load returns normally. After an error the partly filled document is
    // not looked at here; FailureTest covers what it holds.
    got = Dump(doc);
  } catch (const ESimpleXMLError& e) {
    // Only the message is compared. The offset that the error also carries would differ with the
    // padding, while the message stays the same.
    got = Error(e.Message());
  }
  // The input is printed without its padding, which can be read from the last part of the test's
  // name.
  EXPECT_EQ(got, c.expected) << "input: " << c.input;
}

// Each case runs six times, on two stream kinds with three paddings. The windows are 8192 bytes
// long, so after 8189 blanks the first window ends with three bytes of the input and after 8191
// blanks with one. An opening such as <!-- is thus cut after "<!-" or after "<", and the reader
// has to join the parts. Without padding the inputs fit into one window.
INSTANTIATE_TEST_SUITE_P(Inputs, LoadTest,
                         ::testing::Combine(::testing::ValuesIn(loadCases),
                                            ::testing::Values(StreamKind::InMemory, StreamKind::Opaque),
                                            ::testing::Values(0, 8189, 8191)),
                         [](const ::testing::TestParamInfo<LoadParam>& info) {
                           // Case name, stream kind and padding together make the name unique;
                           // leaving one of them out would give several runs the same name, which
                           // googletest refuses.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  readertest::StreamKindName(std::get<1>(info.param)) + "_" +
                                  std::to_string(std::get<2>(info.param));
                         });

// A load starts from scratch: root and prolog are cleared, the root's name stays until its
// reader completes.
TEST(LoadStateTest, LoadClearsRootAndPrologFirst) {
  // One document serves all the loads below on purpose, since each of them must get rid of what
  // the one before left.
  TSimpleXML doc;
  // Leaves a declaration, an attribute and a child, none of which the next input has, so anything
  // not cleared would show in the dump.
  doc.ReadFromString("<?xml version='1.0'?><old a='1'><x/></old>");
  doc.ReadFromString("<new>v</new>");
  EXPECT_EQ(Dump(doc), " | new=\"v\"");
  // Input that ends before a start tag is complete keeps the name; value and prefix are what
  // the reader found: nothing.
  doc.Root().SetPrefix("p");
  doc.ReadFromString("   ");
  // Without a start tag the value "v" and the prefix "p" are both gone, while the name "new" is
  // still that of the load before.
  EXPECT_EQ(Dump(doc), " | new");
  doc.ReadFromString("<a b='1'");
  // The attribute was complete before the input ended and is kept; the name "a" was read as well,
  // but is not taken over because the start tag never closed.
  EXPECT_EQ(Dump(doc), " | new(b=1)");
  // Cut off after a prefix: the name stays, the prefix is the one read.
  doc.ReadFromString("<p:x a=\"1\"");
  EXPECT_EQ(Dump(doc), " | p:new(a=1)");
}

// DecodeXmlText changes the string it is given, so a reader that decoded directly in the caller's
// buffer would be caught here. The input has a reference in an attribute and one in the value, to
// cover both places.
TEST(LoadStateTest, ReadFromStringKeepsTheCallersText) {
  TSimpleXML doc;
  const std::string text = "<a b='&lt;'>&amp;</a>";
  doc.ReadFromString(text);
  // Compared with a second literal, because the constant itself is what might have been changed.
  EXPECT_EQ(text, "<a b='&lt;'>&amp;</a>");
  EXPECT_EQ(Dump(doc), " | a(b=<)=\"&\"");
}

// The caller may have read part of the stream already and may want to read on after the document,
// so both the start and the end position count.
TEST(LoadStateTest, ReadFromStreamStartsAtTheStreamsPosition) {
  TStringStream stream("garbage<a>1</a>tail");
  // Skips the seven bytes of "garbage", which would otherwise be refused as text in the prolog.
  stream.Seek(7);
  TSimpleXML doc;
  doc.ReadFromStream(stream);
  EXPECT_EQ(Dump(doc), " | a=\"1\"");
  // The root takes 8 bytes from offset 7, so the position is 7 + 8 = 15 and not 19, the end of the
  // stream, although one window covers all of it. The caller finds "tail" next.
  EXPECT_EQ(stream.Position(), 15);  // right after the root's end tag
}

}  // namespace
}  // namespace korvane
