// The entity encoders and the document's encoding hook.
#include "xml/SimpleXml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace korvane {
namespace {

using namespace std::string_literals;

// One input with the results of both encoders. They agree on the five markup characters and differ
// from 0x80 up: EncodeEntities keeps 0xE9 as a byte, EncodeXmlText writes "&#xE9;".
struct ByteCase {
  std::string input;
  std::string entities;  // EncodeEntities
  std::string xmlText;   // EncodeXmlText
};

class EncoderBytes : public ::testing::TestWithParam<ByteCase> {};

TEST_P(EncoderBytes, Table) {
  EXPECT_EQ(EncodeEntities(GetParam().input), GetParam().entities);
  EXPECT_EQ(EncodeXmlText(GetParam().input), GetParam().xmlText);
}

// The row with the zero byte needs the s suffix, since a plain literal would end at that byte and
// give an empty string. An ampersand is encoded even where it already starts an entity, so "&amp;"
// becomes "&amp;amp;". A hex escape takes in every hex digit that follows it, which matters when a
// row is extended.
const ByteCase kByteCases[] = {
    {"", "", ""},
    {"\"", "&quot;", "&quot;"},
    {"&", "&amp;", "&amp;"},
    {"'", "&apos;", "&apos;"},
    {"<", "&lt;", "&lt;"},
    {">", "&gt;", "&gt;"},
    {"\x80", "\x80", "&#x80;"},
    {"\xE9", "\xE9", "&#xE9;"},
    {"\xFF", "\xFF", "&#xFF;"},
    {"\x7F", "\x7F", "\x7F"},
    {"\0\t\r\n\x01\x1F"s, "\0\t\r\n\x01\x1F"s, "\0\t\r\n\x01\x1F"s},
    {"=?;#x", "=?;#x", "=?;#x"},
    {"&amp;", "&amp;amp;", "&amp;amp;"},
    {"a<b & 'c' \"d\"", "a&lt;b &amp; &apos;c&apos; &quot;d&quot;", "a&lt;b &amp; &apos;c&apos; &quot;d&quot;"},
    {"caf\xE9 \xC0<", "caf\xE9 \xC0&lt;", "caf&#xE9; &#xC0;&lt;"},
    {"<<<>>>", "&lt;&lt;&lt;&gt;&gt;&gt;", "&lt;&lt;&lt;&gt;&gt;&gt;"},
};

INSTANTIATE_TEST_SUITE_P(Bytes, EncoderBytes, ::testing::ValuesIn(kByteCases));

TEST(Encoders, EveryByteOnItsOwn) {
  for (int c = 0; c < 256; ++c) {
    const std::string byte(1, static_cast<char>(c));
    std::string named;
    switch (c) {
      case '"': named = "&quot;"; break;
      case '&': named = "&amp;"; break;
      case '\'': named = "&apos;"; break;
      case '<': named = "&lt;"; break;
      case '>': named = "&gt;"; break;
      default: named = byte;
    }
    EXPECT_EQ(EncodeEntities(byte), named) << c;
    if (c >= 0x80) {
      char expected[8];
      // Two upper-case hex digits: 0xE9 gives "&#xE9;", six characters and the closing zero, which
      // fit the eight bytes.
      std::snprintf(expected, sizeof expected, "&#x%02X;", c);
      EXPECT_EQ(EncodeXmlText(byte), expected) << c;
    } else {
      EXPECT_EQ(EncodeXmlText(byte), named) << c;
    }
  }
}

TEST(Encoders, LongMixedTextKeepsOrder) {
  std::string input, expected;
  for (int i = 0; i < 20000; ++i) {
    // Four bytes become twelve on each round, so 80000 bytes grow to 240000, and a lost or
    // misplaced piece breaks the comparison.
    input += "ab<\xE9";
    expected += "ab&lt;&#xE9;";
  }
  EXPECT_EQ(EncodeXmlText(input), expected);
}

struct HookCase {
  const char* name;
  TSimpleXMLOptions options;
  std::string expected;
};

class EncodeValueOptions : public ::testing::TestWithParam<HookCase> {};

TEST_P(EncodeValueOptions, ChoosesTheEncoder) {
  TSimpleXML doc;
  doc.SetOptions(GetParam().options);
  std::string value = "a<b & 'c' \"d\" \xE9";
  doc.EncodeValue(value);
  EXPECT_EQ(value, GetParam().expected);

  // The writer applies the same choice to element values.
  doc.Root().SetName("r");
  // The same text as above, because both checks use one expected string.
  doc.Root().SetValue("a<b & 'c' \"d\" \xE9");
  std::string text = doc.WriteToString();
  EXPECT_NE(text.find("<r>" + GetParam().expected + "</r>\r\n"), std::string::npos) << text;
}

// sxoAutoEncodeValue wins when both encoding options are set: Default gives "&#xE9;" like
// ValueOnly, while EntityOnly leaves that byte alone. With neither, the value is not touched.
const HookCase kHookCases[] = {
    {"Default", {sxoAutoIndent, sxoAutoEncodeValue, sxoAutoEncodeEntity},
     "a&lt;b &amp; &apos;c&apos; &quot;d&quot; &#xE9;"},
    {"ValueOnly", {sxoAutoEncodeValue}, "a&lt;b &amp; &apos;c&apos; &quot;d&quot; &#xE9;"},
    {"EntityOnly", {sxoAutoEncodeEntity}, "a&lt;b &amp; &apos;c&apos; &quot;d&quot; \xE9"},
    {"Neither", {sxoAutoIndent}, "a<b & 'c' \"d\" \xE9"},
};

INSTANTIATE_TEST_SUITE_P(Options, EncodeValueOptions, ::testing::ValuesIn(kHookCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EncodeValue, HandlerAloneDecides) {
  TSimpleXML doc;
  // The handler takes the place of the built-in encoding: "<" and 0xE9 stay as they are and only
  // the "!" is added.
  doc.SetOnEncodeValue([](TSimpleXML&, std::string& value) { value += "!"; });
  std::string value = "<\xE9";
  doc.EncodeValue(value);
  EXPECT_EQ(value, "<\xE9!");
}

// A document class with its own encoding: the writer must go through the override.
class UpperCaseDocument : public TSimpleXML {
public:
  // Does not call the base version, so markup characters stay unencoded.
  void EncodeValue(std::string& Value) override {
    for (char& c : Value)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
};

TEST(EncodeValue, OverrideInADocumentClassIsUsedByTheWriter) {
  UpperCaseDocument doc;
  doc.Root().SetName("r");
  doc.Root().Props().Add("k", "v<");
  doc.Root().Children().Add("a", "x&");
  // Element names, the element value and the attribute value come out in upper case, so the writer
  // passes them through EncodeValue; the attribute name k and the declaration stay as they are.
  EXPECT_EQ(doc.WriteToString(),
            "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<R k=\"V<\">\r\n  <A>X&</A>\r\n</R>\r\n");
}

}  // namespace
}  // namespace korvane
