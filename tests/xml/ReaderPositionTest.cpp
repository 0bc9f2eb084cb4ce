// Each reader started on its own, in the middle of a stream: what it reads and where it leaves
// the stream (right after the last byte it consumed), so that readers compose by seeking.
#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <tuple>

namespace korvane {
namespace {

using readertest::Dump;
using readertest::StreamKind;

// Picks the reader that RunReader starts. A new value needs its own case there: without one the
// switch makes no element, and the shared call at the end would go through a null pointer.
enum class Reader { Classic, Text, Comment, CData, Header, DocType, Sheet, Props, Children, Prolog };

struct PositionCase {
  const char* name;
  Reader reader;
  std::string input;
  std::int64_t start;
  std::string expected;  // what was read, or "error: " and the message
  std::int64_t end;      // the stream's position afterwards (not checked after an error)
};

// Builds the text an error is compared as. The prefix has to match the one the test looks for when
// it decides whether to check the position.
std::string Error(const std::string& message) { return "error: " + message; }

// The end offsets follow from the input: in ClassicInMiddle the element starts at 2 and takes 14
// bytes, so the stream stands at 16, on the first "y". Text, attribute lists and the prolog stop
// in front of the byte that ends them, such as the "<" at 7 in TextStopsBeforeTag, while elements,
// comments and child lists consume their closing mark. A bad opening reports the first byte that
// differs, and letter case counts. Input that runs out is no error in these rows:
// ClassicUnfinished keeps its attribute but gets no name.
const PositionCase positionCases[] = {
    {"ClassicInMiddle", Reader::Classic, "xx<b c='1'>t</b>yy", 2, "b(c=1)=\"t\"", 16},
    {"ClassicSecondOfTwo", Reader::Classic, "<a/><b/>", 4, "b", 8},
    {"ClassicWithChildren", Reader::Classic, "..<a><b>1</b><c/></a>..", 2, "a[b=\"1\"; c]", 21},
    {"ClassicUnfinished", Reader::Classic, "<a b='1'", 0, "(b=1)", 8},
    {"ClassicNoTag", Reader::Classic, "x", 0, Error("Invalid XML Element: Expected beginning of tag but \"x\" found"),
     0},
    {"TextStopsBeforeTag", Reader::Text, "<a>x  y<b/>", 3, "#text\"x y\"", 7},
    {"TextToEnd", Reader::Text, "ab  ", 0, "#text\"ab \"", 4},
    {"Comment", Reader::Comment, "..<!-- c -->rest", 2, "#comment\" c \"", 12},
    {"CommentBadOpening", Reader::Comment, "<!-x", 0, Error("Invalid Comment: expected \"-\" but found \"x\""), 0},
    {"CData", Reader::CData, "z<![CDATA[a]]>b", 1, "#cdata\"a\"", 14},
    {"CDataBadOpening", Reader::CData, "<![CDATA(", 0, Error("Invalid CDATA: expected \"[\" but found \"(\""), 0},
    {"Header", Reader::Header, "  <?xml version='1.0'?><a/>", 2, "?xml(1.0,,no)", 23},
    {"HeaderBadOpening", Reader::Header, "<?xmL", 0, Error("Invalid Header: expected \"l\" but found \"L\""), 0},
    {"DocType", Reader::DocType, "<!DOCTYPE a [x]>z", 0, "!DOCTYPE\"a [x]\"", 16},
    {"DocTypeBadOpening", Reader::DocType, "<!DOCTYPo", 0, Error("Invalid Header: expected \"E\" but found \"o\""), 0},
    {"Sheet", Reader::Sheet, "<?xml-stylesheet href='a'?>x", 0, "?sheet(href=a)", 27},
    {"SheetBadOpening", Reader::Sheet, "<?xml-stylesheeT", 0,
     Error("Invalid Stylesheet: expected \"t\" but found \"T\""), 0},
    {"PropsStopBeforeSlash", Reader::Props, "<a x='1' y='2'/>", 2, "(x=1, y=2)", 14},
    {"PropsStopBeforeQuestionMark", Reader::Props, "x='1'?>", 0, "(x=1)", 5},
    {"PropsStopBeforeClose", Reader::Props, " x='1'>", 0, "(x=1)", 6},
    {"PropsUnclosedValueDropped", Reader::Props, "x='1' y='2", 0, "(x=1)", 10},
    {"PropsBadCharacter", Reader::Props, "x='1' !", 0,
     Error("Invalid XML Element: Unexpected character in property declaration (\"!\" found)"), 0},
    {"ChildrenToEndTag", Reader::Children, "<x/>text</p>rest", 0, "[x; #text\"text\"] -> p", 12},
    {"ChildrenPrefixedEndTag", Reader::Children, "a</n:p>", 0, "[#text\"a\"] -> n:p", 7},
    {"ChildrenToEndOfInput", Reader::Children, "<x/>", 0, "[x] -> ", 4},
    {"PrologStopsOnRoot", Reader::Prolog, "<?xml version='1.0'?> <!--c--> <root/>", 0, "?xml(1.0,,no); #comment\"c\"",
     31},
    {"PrologStopsOnCData", Reader::Prolog, "  <![CDATA[x", 0, "", 2},
};

// Reads one construct from c.start and returns it as text; an ESimpleXMLError from the reader
// passes through to the test. Cases that break have made an element for the shared read at the
// end, while those that return read a list and dump it themselves.
std::string RunReader(const PositionCase& c, TStream& stream) {
  stream.Seek(c.start);
  // Holds the list for the Props and Children cases. It never gets a name, so its dump starts
  // straight with the list, as in "(x=1)".
  TSimpleXMLElemClassic owner(nullptr);
  std::unique_ptr<TSimpleXMLElem> element;
  switch (c.reader) {
    case Reader::Classic: element = std::make_unique<TSimpleXMLElemClassic>(nullptr); break;
    case Reader::Text: element = std::make_unique<TSimpleXMLElemText>(nullptr); break;
    case Reader::Comment: element = std::make_unique<TSimpleXMLElemComment>(nullptr); break;
    case Reader::CData: element = std::make_unique<TSimpleXMLElemCData>(nullptr); break;
    case Reader::Header: element = std::make_unique<TSimpleXMLElemHeader>(nullptr); break;
    case Reader::DocType: element = std::make_unique<TSimpleXMLElemDocType>(nullptr); break;
    case Reader::Sheet: element = std::make_unique<TSimpleXMLElemSheet>(nullptr); break;
    case Reader::Props: owner.Props().ReadFromStream(stream); return Dump(owner);
    case Reader::Children: {
      // The reader returns the name in the end tag it consumed, prefix included ("n:p"), or an
      // empty string when the input ended first, which gives "[x] -> " with nothing after the
      // arrow.
      std::string endName = owner.Children().ReadFromStream(stream, nullptr);
      return Dump(owner) + " -> " + endName;
    }
    case Reader::Prolog: {
      TSimpleXMLElemsProlog prolog;
      prolog.ReadFromStream(stream, nullptr);
      return readertest::DumpProlog(prolog);
    }
  }
  element->ReadFromStream(stream, nullptr);
  return Dump(*element);
}

using PositionParam = std::tuple<PositionCase, StreamKind>;
class PositionTest : public ::testing::TestWithParam<PositionParam> {};

TEST_P(PositionTest, LeavesStreamAfterConstruct) {
  const auto& [c, kind] = GetParam();
  auto stream = readertest::MakeStream(kind, c.input);
  std::string got;
  try {
    got = RunReader(c, *stream);
  } catch (const ESimpleXMLError& e) {
    got = Error(e.Message());
  }
  EXPECT_EQ(got, c.expected) << "input: " << c.input;
  if (got.rfind("error: ", 0) != 0) {
    EXPECT_EQ(stream->Position(), c.end) << "input: " << c.input;
  }
}

INSTANTIATE_TEST_SUITE_P(Readers, PositionTest,
                         ::testing::Combine(::testing::ValuesIn(positionCases),
                                            ::testing::Values(StreamKind::InMemory, StreamKind::Opaque)),
                         [](const ::testing::TestParamInfo<PositionParam>& info) {
                           // Gives names such as ClassicInMiddle_Opaque. GoogleTest accepts only
                           // letters, digits and underscores here and wants each name once, so the
                           // names in the table must keep to that.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  readertest::StreamKindName(std::get<1>(info.param));
                         });

// Readers called one after another pick up where the previous one left the stream.
TEST(PositionComposeTest, SuccessiveReadersShareOneStream) {
  for (StreamKind kind : {StreamKind::InMemory, StreamKind::Opaque}) {
    std::string filler(9000, 'f');  // pushes the later constructs past the first window
    // The two short constructs take 8 bytes each and the filler 9000, so b starts at 9016. Nothing
    // seeks between the readers: a buffered one that read ahead has to put the stream back to the
    // end of its own construct, or the next would start in the wrong place.
    auto stream = readertest::MakeStream(kind, "<a>1</a><!--c-->" + filler + "<b x='2'/>");
    TSimpleXMLElemClassic a(nullptr);
    a.ReadFromStream(*stream, nullptr);
    TSimpleXMLElemComment comment(nullptr);
    comment.ReadFromStream(*stream, nullptr);
    TSimpleXMLElemText text(nullptr);
    text.ReadFromStream(*stream, nullptr);
    TSimpleXMLElemClassic b(nullptr);
    b.ReadFromStream(*stream, nullptr);
    EXPECT_EQ(Dump(a) + " " + Dump(comment) + " " + std::to_string(text.Value().size()) + " " + Dump(b),
              "a=\"1\" #comment\"c\" 9000 b(x=2)");
    EXPECT_EQ(stream->Position(), stream->Size());
  }
}

// A reader started on an element that was used before replaces its attribute list, its child
// list and its name.
TEST(PositionComposeTest, ReadingAgainReplacesListsAndName) {
  TSimpleXMLElemClassic element(nullptr);
  element.ReadFromStream(*readertest::MakeStream(StreamKind::InMemory, "<a x='1'><b/><c/></a>"), nullptr);
  // Anything kept from the first read would show in the dump as x=1 or as [b; c].
  element.ReadFromStream(*readertest::MakeStream(StreamKind::InMemory, "<d y='2'>v</d>"), nullptr);
  EXPECT_EQ(Dump(element), "d(y=2)=\"v\"");
}

}  // namespace
}  // namespace korvane
