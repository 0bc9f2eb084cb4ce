// The writer's copies of names and values: texts of every length around the places the model
// keeps them (in the element itself, or in a record of their own), a byte to encode at every
// place of a text, and texts that meet the end of the writer's block at every offset.
#include "xml/SimpleXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n";

// A text of that length whose bytes all differ from their neighbours, so that a byte copied
// from the wrong place shows.
std::string Pattern(std::size_t length, char first) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(first + static_cast<char>(i % 26));
  return text;
}

// Both ways a document's text comes out: into a string, and into a caller's stream.
void ExpectWritten(TSimpleXML& doc, const std::string& expected, const std::string& what) {
  EXPECT_EQ(doc.WriteToString(), expected) << what;
  TStringStream stream;
  doc.WriteToStream(stream);
  EXPECT_EQ(stream.DataString(), expected) << what << " (stream)";
}

struct OptionsCase {
  const char* name;
  TSimpleXMLOptions options;
};

const OptionsCase kOptions[] = {
    {"indent only", {sxoAutoIndent}},
    {"encoded values", {sxoAutoIndent, sxoAutoEncodeValue}},
    {"encoded entities", {sxoAutoIndent, sxoAutoEncodeEntity}},
};

class WriterLengths : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(WriterLengths, NamesAndValuesOfEveryLengthComeOutWhole) {
  // Names up to 7 bytes and values up to 15 (7 beside children) are kept in the element; longer
  // ones in records. Lengths on both sides of each limit, and well past them.
  std::vector<std::size_t> nameLengths, valueLengths;
  for (std::size_t n = 1; n <= 18; ++n) nameLengths.push_back(n);
  for (std::size_t v = 0; v <= 34; ++v) valueLengths.push_back(v);
  valueLengths.push_back(100);
  valueLengths.push_back(1000);

  TSimpleXML doc;
  doc.SetOptions(GetParam().options);
  doc.Root().SetName("r");
  std::string expected = kDeclaration + "<r>\r\n";
  for (std::size_t n : nameLengths) {
    const std::string name = Pattern(n, 'a');
    for (std::size_t v : valueLengths) {
      const std::string value = Pattern(v, 'A');
      doc.Root().Children().Add(name, value);
      expected += "  <" + name + (value.empty() ? "/>\r\n" : ">" + value + "</" + name + ">\r\n");
      // The same beside children: the value then is not written at all.
      auto& parent = doc.Root().Children().Add(name, value);
      parent.Children().Add(name, value);
      const std::string child = value.empty() ? "/>\r\n" : ">" + value + "</" + name + ">\r\n";
      expected += "  <" + name + ">\r\n    <" + name + child + "  </" + name + ">\r\n";
    }
  }
  expected += "</r>\r\n";
  ExpectWritten(doc, expected, GetParam().name);
}

TEST_P(WriterLengths, ByteToEncodeAtEveryPlaceOfAText) {
  const TSimpleXMLOptions options = GetParam().options;
  const bool named = options.Contains(sxoAutoEncodeValue) || options.Contains(sxoAutoEncodeEntity);
  const bool high = options.Contains(sxoAutoEncodeValue);
  struct Special {
    char byte;
    std::string encoded;  // under sxoAutoEncodeValue
    bool namedEntity;     // replaced under sxoAutoEncodeEntity too
  };
  const Special kSpecials[] = {{'&', "&amp;", true}, {'<', "&lt;", true}, {'>', "&gt;", true}, {'"', "&quot;", true},
                               {'\'', "&apos;", true}, {'\xE9', "&#xE9;", false}};
  TSimpleXML doc;
  doc.SetOptions(options);
  doc.Root().SetName("r");
  std::string expected = kDeclaration + "<r>\r\n";
  for (const Special& special : kSpecials) {
    const bool replaced = special.namedEntity ? named : high;
    for (std::size_t length = 1; length <= 40; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        std::string value = Pattern(length, 'a');
        value[at] = special.byte;
        doc.Root().Children().Add("v", value);
        std::string written = value;
        if (replaced) written = value.substr(0, at) + special.encoded + value.substr(at + 1);
        expected += "  <v>" + written + "</v>\r\n";
      }
    }
  }
  expected += "</r>\r\n";
  ExpectWritten(doc, expected, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Table, WriterLengths, ::testing::ValuesIn(kOptions),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(WriterBlocks, TextMeetsTheEndOfTheBlockAtEveryOffset) {
  // The writer gathers its text in blocks of 64 KiB. A first value one byte longer each time
  // moves every later element one byte further, so that each kind of line (a leaf, a start tag,
  // an end tag, an empty element) meets the end of a block at each of its offsets.
  for (std::size_t shift = 0; shift < 48; ++shift) {
    TSimpleXML doc;
    doc.SetOptions({sxoAutoIndent});
    doc.Root().SetName("r");
    const std::string first = Pattern(shift, 'A');
    doc.Root().Children().Add("first", first);
    std::string expected =
        kDeclaration + "<r>\r\n" + (first.empty() ? "  <first/>\r\n" : "  <first>" + first + "</first>\r\n");
    for (int i = 0; i < 2000; ++i) {
      const std::string name = "entry" + std::to_string(i);
      const std::string value = Pattern(static_cast<std::size_t>(i % 40), 'a');
      auto& entry = doc.Root().Children().Add(name);
      entry.Children().Add("Value", value);
      entry.Children().Add("Empty");
      expected += "  <" + name + ">\r\n    " + (value.empty() ? "<Value/>" : "<Value>" + value + "</Value>") +
                  "\r\n    <Empty/>\r\n  </" + name + ">\r\n";
    }
    expected += "</r>\r\n";
    ASSERT_GT(expected.size(), 2u * 64 * 1024);
    ExpectWritten(doc, expected, "shift " + std::to_string(shift));
    if (::testing::Test::HasFailure()) return;  // one shift shows the fault; the rest repeat it
  }
}

}  // namespace
}  // namespace korvane
