// Round trip: reading back what the writer wrote gives the same tree, for every document the
// writer can represent. Random documents from a fixed seed.
#include "xml/SimpleXml.h"

#include "WriterRoundTripSupport.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace korvane {
namespace {

using roundtrip::DocumentDifference;
using roundtrip::IsRepresentable;

// Draws from the engine directly, so the documents are the same with every standard library.
class RandomDocuments {
public:
  // All draws come from this one engine, so successive Fill calls continue a single sequence.
  // Adding or removing a draw anywhere changes the documents that follow.
  explicit RandomDocuments(std::uint32_t seed) : random_(seed) {}

  // Expects a fresh document, since prolog entries and children are added to what is already
  // there.
  void Fill(TSimpleXML& doc) {
    FillProlog(doc.Prolog());
    doc.Root().SetName(ElementName());
    if (Chance(4)) doc.Root().SetPrefix(ElementName());
    FillElement(doc.Root(), 0);
  }

private:
  // Gives 0 to n - 1. n must not be 0, because it is the divisor.
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }
  bool Chance(std::uint32_t oneIn) { return Below(oneIn) == 0; }

  // Both lengths are inclusive, and maxLength must not be below minLength or the unsigned
  // difference wraps. A character that is repeated in the alphabet is drawn more often.
  std::string From(std::string_view alphabet, std::size_t minLength, std::size_t maxLength) {
    std::string text(minLength + Below(static_cast<std::uint32_t>(maxLength - minLength + 1)), ' ');
    for (char& c : text) c = alphabet[Below(static_cast<std::uint32_t>(alphabet.size()))];
    return text;
  }
  std::string AnyBytes(std::size_t maxLength) {
    std::string text(Below(static_cast<std::uint32_t>(maxLength + 1)), ' ');
    for (char& c : text) c = static_cast<char>(Below(256));
    return text;
  }
  // Mostly printable text with the characters that need encoding, sometimes any byte at all.
  std::string ValueBytes(std::size_t maxLength) {
    if (Chance(3)) return AnyBytes(maxLength);
    // With &, #, x, ; and digits in the alphabet, a raw value can look like a character reference,
    // for example &#x9;. It has to come back as those very characters, not decoded.
    return From("abc XYZ 019 <>&\"'=;#x\t\r\n\xE9\x80\xFF", 0, maxLength);
  }

  std::string ElementName() {
    static constexpr std::string_view kFirst = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
    // Both alphabets stay within what IsRepresentableElementName accepts. A character such as / or
    // : added here would make the predicate reject the document.
    static constexpr std::string_view kRest = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789.-=;#";
    return From(kFirst, 1, 1) + From(kRest, 0, 8);
  }
  // The first character may be a digit or a hyphen too, since the predicate checks all characters
  // of an attribute name alike.
  std::string AttributeName() { return From("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-", 1, 8); }

  // A value the reader keeps as it is: no white space in front, no run of blanks.
  std::string ElementValue() {
    std::string value = ValueBytes(20);
    // Works from left to right on the changed text, so three blanks between a and b become blank,
    // underscore, blank, which no longer holds a pair.
    for (std::size_t i = 1; i < value.size(); ++i)
      if (value[i] == ' ' && value[i - 1] == ' ') value[i] = '_';
    if (!value.empty() && roundtrip::IsWhitespace(static_cast<unsigned char>(value[0]))) value[0] = 'v';
    return value;
  }
  std::string CommentValue() {
    std::string value = ValueBytes(20);
    // Three hyphens become -+- because the third one already follows a plus. The last hyphen would
    // then run into the end of the comment, so the next step makes it -+-c.
    for (std::size_t i = 1; i < value.size(); ++i)
      if (value[i] == '-' && value[i - 1] == '-') value[i] = '+';
    if (!value.empty() && value.back() == '-') value += 'c';
    return value;
  }
  std::string CDataValue() {
    // Brackets and > are repeated to make the end mark ]]> likely. Each replacement turns one into
    // ]]}, which removes a > and so brings the loop to its end.
    std::string value = From("ab]]]>><<&\r\n ", 0, 20);
    for (std::size_t at; (at = value.find("]]>")) != std::string::npos;) value[at + 2] = '}';
    return value;
  }
  // Either quote character, never both: a prolog text is not encoded, so one with both cannot be
  // enclosed in quotes.
  std::string UnquotedAttribute() {
    std::string value = From("abc 1.0-_=?<>&'\"", 0, 10);
    // One character is picked for the whole value and replaces quotes of both kinds, so a"b'
    // becomes either a"b" or a'b'.
    const char other = Chance(2) ? '"' : '\'';
    for (char& c : value)
      if (c == '"' || c == '\'') c = other;
    return value;
  }

  // Adds 0 to 3 attributes. Values in the tree may hold anything because they are encoded, while
  // prolog values have to fit between quotes as they are.
  void AddAttributes(TSimpleXMLElem& element, bool encoded) {
    for (std::uint32_t n = Below(4); n > 0; --n) {
      TSimpleXMLProp& prop = element.Props().Add(AttributeName(), encoded ? ValueBytes(12) : UnquotedAttribute());
      if (Chance(4)) prop.SetPrefix(AttributeName());
    }
  }

  void FillProlog(TSimpleXMLElemsProlog& prolog) {
    for (std::uint32_t n = Below(4); n > 0; --n) {
      switch (Below(4)) {
        case 0: {
          auto& header = static_cast<TSimpleXMLElemHeader&>(prolog.Add(std::make_unique<TSimpleXMLElemHeader>(nullptr)));
          // Two times in three the version stays as the constructor set it, so default and changed
          // declarations both occur.
          if (Chance(3)) header.SetVersion(UnquotedAttribute());
          if (Chance(3)) header.SetEncoding(Chance(2) ? std::string() : UnquotedAttribute());
          header.SetStandalone(Chance(2));
          break;
        }
        case 1: prolog.Add(std::make_unique<TSimpleXMLElemComment>(nullptr)).SetValue(CommentValue()); break;
        // The first draw gives a character that is not blank and the d closes the text, because
        // IsRepresentableDocType rejects a blank at either end. Both quote characters may occur
        // together here.
        case 2: prolog.Add(std::make_unique<TSimpleXMLElemDocType>(nullptr)).SetValue(From("abc\"'", 1, 1) + From("abc \"'!", 0, 10) + "d"); break;
        default: AddAttributes(prolog.Add(std::make_unique<TSimpleXMLElemSheet>(nullptr)), false); break;
      }
    }
  }

  void FillElement(TSimpleXMLElem& element, int depth) {
    AddAttributes(element, true);
    // The root gets 0 to 5 children and deeper elements 0 to 3. Depth 5 gets none, which bounds
    // the recursion. Only an element without children gets a value, since the predicate rejects
    // one that has both.
    const std::uint32_t children = depth >= 5 ? 0 : Below(depth == 0 ? 6 : 4);
    if (children == 0) {
      element.SetValue(ElementValue());
      return;
    }
    for (std::uint32_t i = 0; i < children; ++i) {
      switch (Below(8)) {
        // The parent passed to the constructor must be the element whose list takes the node,
        // because IsRepresentable compares the two.
        case 0: element.Children().Append(std::make_unique<TSimpleXMLElemComment>(&element)).SetValue(CommentValue()); break;
        case 1: element.Children().Append(std::make_unique<TSimpleXMLElemCData>(&element)).SetValue(CDataValue()); break;
        default: {
          auto& child = element.Children().Add(ElementName());
          if (Chance(5)) child.SetPrefix(ElementName());
          FillElement(child, depth + 1);
        }
      }
    }
  }

  std::mt19937 random_;
};

TEST(WriterRoundTrip, RandomRepresentableDocumentsReadBackTheSame) {
  RandomDocuments generate(20261215);
  for (int round = 0; round < 400; ++round) {
    TSimpleXML doc;
    generate.Fill(doc);
    // Checks the generator against the predicate first, so that a document outside the rules is
    // not mistaken for a writer or reader error. It also relies on the default options including
    // sxoAutoEncodeValue.
    ASSERT_TRUE(IsRepresentable(doc)) << "round " << round;
    const std::string text = doc.WriteToString();

    TSimpleXML back;
    ASSERT_NO_THROW(back.ReadFromString(text)) << "round " << round << "\n" << text;
    EXPECT_EQ(DocumentDifference(doc, back), "") << "round " << round << "\n" << text;
    // Written again, the tree that was read gives the same text.
    EXPECT_EQ(back.WriteToString(), text) << "round " << round;
  }
}

TEST(WriterRoundTrip, FileRoundTripOfAFilterList) {
  TSimpleXML doc;
  doc.SetOptions({sxoAutoIndent, sxoAutoEncodeValue});
  doc.Root().SetName("Filters");
  doc.Root().Children().Add("Count", "2");
  for (int i = 0; i < 2; ++i) {
    auto& entry = doc.Root().Children().Add(std::to_string(i));
    // Holds a byte above 0x7F as well as &, < and >, so the file has to carry encoded text and
    // bring it back unchanged.
    entry.Children().Add("Name", "Caf\xE9 & <docs> " + std::to_string(i));
    entry.Children().Add("Include", "C:\\Data\\*.doc");
    entry.Children().Add("Exclude", "");
  }
  testing::TempFolder folder("roundtrip");
  const std::string file = folder.File("list.xml");
  doc.WriteToFile(file);
  TSimpleXML back;
  // The reader gets the options the file was written with, so that it decodes what the writer
  // encoded.
  back.SetOptions(doc.Options());
  back.ReadFromFile(file);
  EXPECT_EQ(DocumentDifference(doc, back), "");
}

// Documents outside the representable set: the predicate says so, and the round trip indeed
// changes them, so the predicate is no stricter than it must be in these cases.
struct Unrepresentable {
  const char* name;
  // Runs on a document that has default options and a root already named r, so a row only adds
  // what breaks a rule.
  std::function<void(TSimpleXML&)> build;
  bool refused = false;  // the writer refuses it rather than write a text that changes it
};

class WriterRoundTripLimits : public ::testing::TestWithParam<Unrepresentable> {};

TEST_P(WriterRoundTripLimits, PredicateRejectsWhatDoesNotComeBack) {
  TSimpleXML doc;
  doc.Root().SetName("r");
  GetParam().build(doc);
  EXPECT_FALSE(IsRepresentable(doc));
  if (GetParam().refused) {
    // A refused document produces no text, so there is nothing to read back and compare.
    EXPECT_THROW(doc.WriteToString(), ESimpleXMLError);
    return;
  }
  const std::string text = doc.WriteToString();
  TSimpleXML back;
  try {
    back.ReadFromString(text);
    // Either outcome proves the limit: a tree that differs or an ESimpleXMLError. An exception of
    // another type still fails the test.
    EXPECT_NE(DocumentDifference(doc, back), "") << text;
  } catch (const ESimpleXMLError&) {
    // Not even readable: just as unrepresentable.
  }
}

// Each row breaks a rule that IsRepresentable checks. If the writer or reader learns to keep such
// a document, its row fails and the predicate can be widened.
const Unrepresentable kUnrepresentable[] = {
    {"ValueWithLeadingBlank", [](TSimpleXML& d) { d.Root().SetValue(" x"); }},
    {"ValueWithRunOfBlanks", [](TSimpleXML& d) { d.Root().SetValue("a  b"); }},
    {"ValueBesideChildren", [](TSimpleXML& d) {
       d.Root().SetValue("v");
       d.Root().Children().Add("a");
     }},
    {"TextChild", [](TSimpleXML& d) {
       d.Root().Children().Add("a");
       // The sibling in front matters: the text is written on a line of its own, and the break and
       // indent around it come back as part of the text.
       d.Root().Children().Append(std::make_unique<TSimpleXMLElemText>(&d.Root())).SetValue("t");
     }},
    {"NameNeedingEncoding", [](TSimpleXML& d) { d.Root().Children().Add("a&b"); }},
    {"NameWithHighByte", [](TSimpleXML& d) { d.Root().Children().Add("caf\xE9"); }},
    {"NameStartingWithBang", [](TSimpleXML& d) { d.Root().Children().Add("!--x"); }},
    {"NameWithBlank", [](TSimpleXML& d) { d.Root().Children().Add("a b"); }},
    {"AttributeNameWithDot", [](TSimpleXML& d) { d.Root().Props().Add("a.b", "1"); }},
    {"CommentWithDoubleHyphen", [](TSimpleXML& d) {
       d.Root().Children().Append(std::make_unique<TSimpleXMLElemComment>(&d.Root())).SetValue("a--b");
     }},
    {"CDataWithItsEnd", [](TSimpleXML& d) {
       d.Root().Children().Append(std::make_unique<TSimpleXMLElemCData>(&d.Root())).SetValue("a]]>b");
     }},
    {"DeclarationWithBothQuotes", [](TSimpleXML& d) {
       d.Prolog().Add(std::make_unique<TSimpleXMLElemHeader>(nullptr));
       static_cast<TSimpleXMLElemHeader*>(d.Prolog().Item(0))->SetVersion("1\"0'");
     },
     true},
    {"StylesheetWithBothQuotes", [](TSimpleXML& d) {
       d.Prolog().Add(std::make_unique<TSimpleXMLElemSheet>(nullptr)).Props().Add("href", "'\"");
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Table, WriterRoundTripLimits, ::testing::ValuesIn(kUnrepresentable),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane
