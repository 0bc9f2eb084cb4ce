// Where a fault lies: every error of the reader carries the byte offset of the fault and its
// line and column, from either kind of stream; the message itself stays as it is.
#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using readertest::StreamKind;

struct PlaceCase {
  const char* name;
  std::string input;
  std::string message;
  std::int64_t offset, line, column;
};

const PlaceCase placeCases[] = {
    {"TextBeforeTheRoot", "hello", "Invalid Document: Unexpected text in file prolog", 0, 1, 1},
    {"WrongEndTagOnLineTwo", "<a>\r\n  <b></c>\r\n</a>",
     "Invalid XML Element: Erroneous end of tag, expecting </b> but </c> found", 10, 2, 6},
    {"InputEndsInsideContent", "<a>\n<b>", "Invalid XML Element: Erroneous end of tag, expecting </b> but </> found", 7,
     2, 4},
    {"UnquotedValue", "<a b=1/>",
     "Invalid XML Element: Unexpected character in property declaration. Expecting \" or ' but \"1\"  found", 5, 1, 6},
    {"DoubleHyphen", "<a><!-- x -- y --></a>", "Invalid Comment: \"--\" not allowed inside comments", 12, 1, 13},
    {"UnendedCData", "<a>\n\n<![CDATA[x", "Invalid CDATA: Unexpected end of data", 15, 3, 11},
    {"UnsupportedPrologMarkup", "<?xml version='1.0'?>\n<!ELEMENT x>",
     "Invalid Document: Unsupported markup in file prolog (\"<!E\" found)", 22, 2, 1},
    {"NoTagName", "<r>\n\t< a/></r>", "Invalid XML Element: malformed tag found (no valid name)", 6, 2, 3},
    // Input that ends inside the markup of a child: markup that can still open a comment ends the
    // content at its "<", any other at the end of the input.
    {"InputEndsInsideCommentOpening", "<r>\n<!-",
     "Invalid XML Element: Erroneous end of tag, expecting </r> but </> found", 4, 2, 1},
    {"InputEndsInsideOtherMarkup", "<r>\n<!DOC",
     "Invalid XML Element: Erroneous end of tag, expecting </r> but </> found", 9, 2, 6},
};

class ErrorPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ErrorPlaceTest, OffsetLineAndColumn) {
  const PlaceCase& c = GetParam();
  for (StreamKind kind : {StreamKind::InMemory, StreamKind::Opaque}) {
    SCOPED_TRACE(readertest::StreamKindName(kind));
    TSimpleXML doc;
    try {
      doc.ReadFromStream(*readertest::MakeStream(kind, c.input));
      ADD_FAILURE() << "no error";
    } catch (const ESimpleXMLError& e) {
      EXPECT_EQ(e.Message(), c.message);
      EXPECT_EQ(e.Offset(), c.offset);
      EXPECT_EQ(e.Line(), c.line);
      EXPECT_EQ(e.Column(), c.column);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, ErrorPlaceTest, ::testing::ValuesIn(placeCases),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// A reader started in the middle of a stream counts offsets and lines from the stream's start.
TEST(ErrorPlace, OffsetsCountFromTheStartOfTheStream) {
  TStringStream stream("line one\nline two <x b=?>");
  stream.Seek(18);
  TSimpleXMLElemClassic element(nullptr);
  try {
    element.ReadFromStream(stream, nullptr);
    ADD_FAILURE() << "no error";
  } catch (const ESimpleXMLError& e) {
    EXPECT_EQ(e.Offset(), 23);
    EXPECT_EQ(e.Line(), 2);
    EXPECT_EQ(e.Column(), 15);
  }
}

TEST(ErrorPlace, ErrorsOfTheModelHaveNoPlace) {
  TSimpleXML doc;
  try {
    doc.Root().Children().Append(doc.Root());
    ADD_FAILURE() << "no error";
  } catch (const ESimpleXMLError& e) {
    EXPECT_EQ(e.Offset(), -1);
    EXPECT_EQ(e.Line(), 0);
    EXPECT_EQ(e.Column(), 0);
  }
}

}  // namespace
}  // namespace korvane
