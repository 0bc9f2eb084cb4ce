// The decoding functions: named entities without regard to case, numeric references in
// decimal and hexadecimal, and everything else copied.
#include "xml/SimpleXml.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

struct DecodeCase {
  std::string input;
  std::string xmlText;   // DecodeXmlText
  std::string entities;  // DecodeEntities
};

const DecodeCase decodeCases[] = {
    {"", "", ""},
    {"plain", "plain", "plain"},
    {"&amp;&lt;&gt;&apos;&quot;", "&<>'\"", "&<>'\""},
    {"&AMP;&Lt;&gT;&APOS;&Quot;", "&<>'\"", "&<>'\""},
    {"&amp;lt;", "&lt;", "&lt;"},
    {"&#65;&#x42;&#X43;", "ABC", "&#65;&#x42;&#X43;"},
    {"&#321;", "A", "&#321;"},
    {"&#xE9;", "\xE9", "&#xE9;"},
    {"&#0;", "&#0;", "&#0;"},
    {"&#x;&#;", "&#x;&#;", "&#x;&#;"},
    {"&#-65;&#+65;", "&#-65;&#+65;", "&#-65;&#+65;"},
    {"&#65", "&#65", "&#65"},
    {"&#65 x;", "&#65 x;", "&#65 x;"},
    {"&#6&#65;", "&#6A", "&#6&#65;"},
    {"&#99999999999;", "&#99999999999;", "&#99999999999;"},
    {"&foo; & &am", "&foo; & &am", "&foo; & &am"},
    {"a&&amp;b", "a&&b", "a&&b"},
    {"&#38;amp;", "&amp;", "&#38;amp;"},
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, XmlText) {
  std::string text = GetParam().input;
  DecodeXmlText(text);
  EXPECT_EQ(text, GetParam().xmlText);
}

TEST_P(DecodeTest, Entities) { EXPECT_EQ(DecodeEntities(GetParam().input), GetParam().entities); }

INSTANTIATE_TEST_SUITE_P(Texts, DecodeTest, ::testing::ValuesIn(decodeCases));

// A reference looks for its ';' wherever it is; text without one must not cost a search per '&'.
TEST(DecodeLinearTest, ManyReferencesWithoutSemicolon) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "&#1";
  std::string expected = text;
  DecodeXmlText(text);
  EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace korvane
