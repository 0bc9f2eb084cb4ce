// Constructs that straddle the edge of the bytes at hand: a stream that hides its bytes is read
// into a buffer, a few bytes at a time or in large reads, and every construct must come out as
// it does from memory, wherever the edges fall.
#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

using readertest::Dump;

std::string Outcome(const std::string& input, TStream& stream) {
  TSimpleXML doc;
  doc.SetOptions({sxoAutoEncodeValue});
  std::string error = readertest::ErrorOf([&] { doc.ReadFromStream(stream); });
  return error + " | " + Dump(doc) + " | at " + std::to_string(stream.Position()) + " of " +
         std::to_string(input.size());
}

TEST(ReaderRefillTest, ConstructsAcrossEdgesReadAsFromMemory) {
  const std::string longText(70000, 'x');
  const std::string longName(40000, 'n');
  const std::string blanks(50000, '\t');
  const struct {
    const char* name;
    std::string input;
  } cases[] = {
      {"LongText", "<r><a>" + longText + "  y</a></r>"},
      {"LongName", "<r><" + longName + ">v</" + longName + "></r>"},
      {"LongPrefixedEndTag", "<r><p:" + longName + "/></p:" + longName + "></r>"},
      {"LongAttribute", "<r a='" + longText + "' b=\"&lt;\"/>"},
      {"TabEndedNameWithFarStop", "<r><a" + blanks + " b='1'/></r>"},
      {"TabEndedNameWithoutStop", "<r><a" + blanks},
      {"LongComment", "<r><!--" + longText + "- -></r>-->t</r>"},
      {"LongCData", "<r><![CDATA[" + longText + "]]]></r>"},
      {"LongDocType", "<!DOCTYPE r [" + longText + "]><r/>"},
      {"ErrorFarIn", "<r>" + blanks + "<a></b></r>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TStringStream memory(c.input);
    const std::string expected = Outcome(c.input, memory);
    for (std::size_t maxRead : {std::size_t{1}, std::size_t{7}, std::size_t{8192}, std::size_t{1} << 20}) {
      readertest::TOpaqueStream trickle(c.input, maxRead);
      EXPECT_EQ(Outcome(c.input, trickle), expected) << "reads of " << maxRead;
    }
  }
}

}  // namespace
}  // namespace korvane
