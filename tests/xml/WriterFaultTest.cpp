// FindWriteFault answers for the writer: what it reports is what a write does (an attribute fault
// is refused, a "<" in an unencoded value or a tag name the reader ends early or takes for other
// markup does not read back, a document without a fault reads back as it was written), and the
// indentation it counts is the indentation the writer writes.
#include "xml/SimpleXml.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace korvane {
namespace {

const std::string kBoth = "say \"it's\"";
const TSimpleXMLOptions kPlain{};
const TSimpleXMLOptions kEncoded{sxoAutoEncodeValue};

// Writes itself as an ordinary element would, but is a class of its own.
class OwnClassic : public TSimpleXMLElemClassic {
public:
  using TSimpleXMLElemClassic::TSimpleXMLElemClassic;
};

struct FaultCase {
  const char* name;
  TSimpleXMLOptions options;
  std::function<void(TSimpleXML&)> build;
  TSimpleXMLWriteFault::TKind kind;
  const char* element;
  const char* attribute;
  bool inProlog;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// The prefix and name of every element of the tree, in the order of the text.
std::string TagNames(const TSimpleXMLElem& element) {
  std::string names = std::string(element.Prefix()) + "|" + std::string(element.Name()) + "\n";
  if (const TSimpleXMLElems* children = element.ChildrenIfAny())
    for (int i = 0; i < children->Count(); ++i) names += TagNames(*children->Item(i));
  return names;
}

class WriterFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(WriterFaultTest, ReportsWhatTheWriterDoes) {
  const FaultCase& c = GetParam();
  TSimpleXML doc;
  doc.Root().SetName("root");
  c.build(doc);
  doc.SetOptions(c.options);
  const TSimpleXMLWriteFault fault = doc.FindWriteFault();
  EXPECT_EQ(fault.Kind, c.kind);
  EXPECT_EQ(static_cast<bool>(fault), c.kind != TSimpleXMLWriteFault::wfNone);
  EXPECT_EQ(fault.ElementName, c.element);
  EXPECT_EQ(fault.AttributeName, c.attribute);
  EXPECT_EQ(fault.InProlog, c.inProlog);

  if (c.kind == TSimpleXMLWriteFault::wfQuotesInAttribute) {
    EXPECT_THROW(doc.WriteToString(), ESimpleXMLError);
    return;
  }
  const std::string written = doc.WriteToString();
  TSimpleXML again;
  again.SetOptions(c.options);
  if (c.kind == TSimpleXMLWriteFault::wfUnreadableName) {
    // Either the text no longer parses or some element comes back under another name: "a:b"
    // written as it stands is written again the same, as prefix "a" and name "b".
    try {
      again.ReadFromString(written);
      EXPECT_NE(TagNames(again.Root()), TagNames(doc.Root()));
    } catch (const ESimpleXMLError&) {
    }
    return;
  }
  if (c.kind == TSimpleXMLWriteFault::wfMarkupInValue) {
    // Either the text no longer parses or it parses as another document.
    try {
      again.ReadFromString(written);
      EXPECT_NE(again.WriteToString(), written);
    } catch (const ESimpleXMLError&) {
    }
  } else {
    again.ReadFromString(written);
    EXPECT_EQ(again.WriteToString(), written);
  }
}

const FaultCase kFaultCases[] = {
    {"Nothing", kPlain, [](TSimpleXML& d) { d.Root().Children().Add("a", "1").Props().Add("k", "it's"); },
     TSimpleXMLWriteFault::wfNone, "", "", false},
    {"BothQuotesUnencoded", kPlain,
     [](TSimpleXML& d) {
       TSimpleXMLProp& prop = d.Root().Children().Add("a").Props().Add("k", kBoth);
       prop.SetPrefix("p");
     },
     TSimpleXMLWriteFault::wfQuotesInAttribute, "a", "p:k", false},
    {"BothQuotesEncoded", kEncoded, [](TSimpleXML& d) { d.Root().Children().Add("a").Props().Add("k", kBoth); },
     TSimpleXMLWriteFault::wfNone, "", "", false},
    {"BothQuotesOnAnUnnamedElement", kPlain,
     [](TSimpleXML& d) {
       d.Root().Children().Add("").Props().Add("k", kBoth);  // writes no tag
       d.Root().Children().Add("b");
     },
     TSimpleXMLWriteFault::wfNone, "", "", false},
    {"MarkupInALeafValue", kPlain, [](TSimpleXML& d) { d.Root().Children().Add("a", "x<y"); },
     TSimpleXMLWriteFault::wfMarkupInValue, "a", "", false},
    {"MarkupInALeafValueEncoded", kEncoded, [](TSimpleXML& d) { d.Root().Children().Add("a", "x<y"); },
     TSimpleXMLWriteFault::wfNone, "", "", false},
    {"MarkupInTheValueOfAnElementWithChildren", kPlain,
     [](TSimpleXML& d) {
       TSimpleXMLElemClassic& a = d.Root().Children().Add("a", "x<y");
       a.Children().Add("b", "1");
     },
     TSimpleXMLWriteFault::wfNone, "", "", false},
    {"MarkupInAText", kPlain,
     [](TSimpleXML& d) {
       TSimpleXMLElemClassic& a = d.Root().Children().Add("a");
       a.Children().Add("b", "1");
       a.Children().Append(a.Children().MakeElement<TSimpleXMLElemText>()).SetValue("x<y");
     },
     TSimpleXMLWriteFault::wfMarkupInValue, "", "", false},
    {"MarkupInAClassOfItsOwn", kPlain,
     [](TSimpleXML& d) {
       auto own = std::make_unique<OwnClassic>(nullptr);
       own->SetName("own");
       own->SetValue("x<y");
       d.Root().Children().Append(std::move(own));
     },
     TSimpleXMLWriteFault::wfMarkupInValue, "own", "", false},
    {"TheFirstInTheTextWins", kPlain,
     [](TSimpleXML& d) {
       d.Root().Children().Add("a").Props().Add("k", kBoth);
       d.Root().Children().Add("b", "x<y");
     },
     TSimpleXMLWriteFault::wfQuotesInAttribute, "a", "k", false},
    {"DeclarationWhateverTheOptions", kEncoded,
     [](TSimpleXML& d) { d.Prolog().FindDeclaration()->SetEncoding(kBoth); },
     TSimpleXMLWriteFault::wfQuotesInAttribute, "", "encoding", true},
    {"PrologBeforeTree", kPlain,
     [](TSimpleXML& d) {
       d.Root().Children().Add("a", "x<y");
       d.Prolog().FindDeclaration()->SetVersion(kBoth);
     },
     TSimpleXMLWriteFault::wfQuotesInAttribute, "", "version", true},
    // Tag names, as they stand whatever the encoding: the root of a document whose start tag was
    // cut short keeps its former name with the prefix that was read.
    {"RootPrefixOpensMarkup", kPlain, [](TSimpleXML& d) { d.Root().SetPrefix("!"); },
     TSimpleXMLWriteFault::wfUnreadableName, "!:root", "", false},
    {"RootNameOpensAnInstruction", kEncoded, [](TSimpleXML& d) { d.Root().SetName("?root"); },
     TSimpleXMLWriteFault::wfUnreadableName, "?root", "", false},
    {"RootMarksInsideTheName", kPlain, [](TSimpleXML& d) { d.Root().SetName("r!?"); },
     TSimpleXMLWriteFault::wfNone, "", "", false},
    {"ChildNameOpensAComment", kPlain, [](TSimpleXML& d) { d.Root().Children().Add("!--a"); },
     TSimpleXMLWriteFault::wfUnreadableName, "!--a", "", false},
    {"ChildPrefixOpensACData", kEncoded,
     [](TSimpleXML& d) { d.Root().Children().Add("a").SetPrefix("![CDATA["); },
     TSimpleXMLWriteFault::wfUnreadableName, "![CDATA[:a", "", false},
    {"ChildMarksThatStayElements", kPlain,
     [](TSimpleXML& d) {
       d.Root().Children().Add("!a");
       d.Root().Children().Add("?b");
       d.Root().Children().Add("![CDATA");
       d.Root().Children().Add("c").SetPrefix("!-");
     },
     TSimpleXMLWriteFault::wfNone, "", "", false},
    {"NameEndsEarly", kPlain, [](TSimpleXML& d) { d.Root().Children().Add("a b"); },
     TSimpleXMLWriteFault::wfUnreadableName, "a b", "", false},
    {"NameHoldsAColon", kPlain, [](TSimpleXML& d) { d.Root().Children().Add("a:b"); },
     TSimpleXMLWriteFault::wfUnreadableName, "a:b", "", false},
    {"PrefixHoldsAColon", kPlain, [](TSimpleXML& d) { d.Root().Children().Add("c").SetPrefix("a:b"); },
     TSimpleXMLWriteFault::wfUnreadableName, "a:b:c", "", false},
    {"PrefixOnAnUnnamedElement", kPlain,
     [](TSimpleXML& d) {
       d.Root().Children().Add("").SetPrefix("!");  // writes no tag
       d.Root().Children().Add("b");
     },
     TSimpleXMLWriteFault::wfNone, "", "", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, WriterFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A chain of elements with a text at every level: the limit that is just reached passes, one
// byte less is a fault, and the bytes counted are the ones the writer's indent adds.
TEST(WriterFaultIndentation, CountsTheIndentTheWriterWrites) {
  TSimpleXML doc;
  doc.Root().SetName("root");
  TSimpleXMLElem* parent = &doc.Root();
  for (int depth = 0; depth < 12; ++depth) {
    TSimpleXMLElemClassic& child = parent->Children().Add("e");
    parent->Children().Append(parent->Children().MakeElement<TSimpleXMLElemText>()).SetValue("t");
    parent->Children().Append(parent->Children().MakeElement<TSimpleXMLElemText>());  // no line
    parent->Children().Add("", "");  // no tag
    parent = &child;
  }
  parent->Children().Add("leaf", "v");
  doc.SetIndentString("\t\t\t");
  const std::size_t indented = doc.WriteToString().size();
  doc.SetIndentString("");
  const std::size_t flat = doc.WriteToString().size();
  ASSERT_GT(indented, flat);
  const auto indentation = static_cast<std::int64_t>(indented - flat);

  doc.SetIndentString("\t\t\t");
  EXPECT_FALSE(doc.FindWriteFault(indentation));
  EXPECT_FALSE(doc.FindWriteFault());  // no limit
  const TSimpleXMLWriteFault fault = doc.FindWriteFault(indentation - 1);
  EXPECT_EQ(fault.Kind, TSimpleXMLWriteFault::wfIndentation);
  doc.SetOptions(doc.Options().Exclude(sxoAutoIndent));
  EXPECT_FALSE(doc.FindWriteFault(0)) << "no indent is written";
}

}  // namespace
}  // namespace korvane
