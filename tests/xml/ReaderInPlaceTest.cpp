// The reader scans a stream that holds its bytes in memory where they lie, and fetches the bytes
// of any other stream into a buffer. Each input here sits near an edge of the grammar (plain
// leaves, names, end tags, spaces, decoding); read from memory it must give what the buffered
// reading gives: the same tree, the same error, the same position.
#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

using readertest::Dump;
using readertest::StreamKind;

struct ShapeCase {
  const char* name;
  std::string content;   // read as the child list of a root "r"
  std::string expected;  // Dump of the document, or "error: " and the message
};

const ShapeCase shapeCases[] = {
    {"Leaf", "<a>x</a>", "r[a=\"x\"]"},
    {"LeafTextSpacing", "\r\n  <a>  x   y \t z </a>\r\n", "r[a=\"x y \t z \"]"},
    {"LeafTextLineBreaksKept", "<a>\r\n x\r\ny</a>", "r[a=\"x\r\ny\"]"},
    {"EmptyAndSelfClosedLeaves", "<a></a><b/><c>  \r\n </c>", "r[a; b; c]"},
    {"EndTagInOtherCase", "<a>x</A>", "r[a=\"x\"]"},
    {"EndTagWithPrefix", "<p:a>x</p:a>", "r[p:a=\"x\"]"},
    {"EndTagWithTwoColons", "<p:q:a>x</p:q:a>", "r[q:a=\"x\"]"},
    {"LeafWithAttribute", "<a k=\"v\">x</a>", "r[a(k=v)=\"x\"]"},
    {"LeafThenMore", "<a>x<!--c-->y</a><b>1<c/>2</b>", "r[a[#text\"x\"; #comment\"c\"; #text\"y\"]; b[#text\"1\"; c; #text\"2\"]]"},
    {"LeavesThenText", "<e><a>1</a>t</e><f><b/> u <c>2</c></f>", "r[e[a=\"1\"; #text\"t\"]; f[b; #text\"u \"; c=\"2\"]]"},
    {"EmptyName", "<>x</>", "r[=\"x\"]"},
    {"TextAtRootLevel", "  t  u <a/> v", "r[#text\"t u \"; a; #text\"v\"]"},
    {"MismatchedEndTag", "<a>x</b>",
     "error: Invalid XML Element: Erroneous end of tag, expecting </a> but </b> found"},
    {"EndTagWithSpace", "<a>x</a >",
     "error: Invalid XML Element: Erroneous end of tag, expecting </a> but </a > found"},
    {"SlashNotClosing", "<a/ >", "error: Invalid XML Element: Expected end of tag but \" \" found"},
};

// The document "<r>" content "</r>", read from a stream of the given kind; its Dump without the
// empty prolog, or the error.
std::string Load(StreamKind kind, const std::string& content, TSimpleXMLOptions options = {}) {
  TSimpleXML doc;
  doc.SetOptions(options);
  auto stream = readertest::MakeStream(kind, "<r>" + content + "</r>");
  std::string error = readertest::ErrorOf([&] { doc.ReadFromStream(*stream); });
  std::string dump = Dump(doc);
  if (dump.rfind(" | ", 0) == 0) dump.erase(0, 3);
  return error == "(no error)" ? dump : "error: " + error;
}

TEST(ReaderInPlaceTest, ChildShapesReadAsOnTheBufferedPath) {
  for (const ShapeCase& c : shapeCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Load(StreamKind::InMemory, c.content), c.expected);
    EXPECT_EQ(Load(StreamKind::Opaque, c.content), c.expected);
  }
}

// Unfinished input: whatever the buffered path makes of it, reading from memory makes the same.
TEST(ReaderInPlaceTest, UnfinishedInputEndsAsOnTheBufferedPath) {
  for (std::string input : {"<r><", "<r><a", "<r><a>", "<r><a>x", "<r><a>x<", "<r><a>x</", "<r><a>x</a",
                            "<r><a/", "<r></", "<r></r", "<r>\r\n ", "<r><!", "<r><a>x</a><b>"}) {
    SCOPED_TRACE(input);
    auto read = [&](StreamKind kind) {
      TSimpleXML doc;
      auto stream = readertest::MakeStream(kind, input);
      std::string error = readertest::ErrorOf([&] { doc.ReadFromStream(*stream); });
      return Dump(doc) + " / " + error;
    };
    EXPECT_EQ(read(StreamKind::InMemory), read(StreamKind::Opaque));
  }
}

TEST(ReaderInPlaceTest, LeafTextsAreDecodedForTheDocument) {
  const std::string content = "<a>&lt;b&gt; &amp;amp; &#65;</a>";
  for (StreamKind kind : {StreamKind::InMemory, StreamKind::Opaque}) {
    EXPECT_EQ(Load(kind, content), "r[a=\"&lt;b&gt; &amp;amp; &#65;\"]");
    EXPECT_EQ(Load(kind, content, TSimpleXMLOptions{sxoAutoEncodeValue}), "r[a=\"<b> &amp; A\"]");
  }
}

// A child list read from the middle of a stream stops right after its end tag on either path,
// and a decoding handler that fails leaves the stream where the element reader leaves it.
TEST(ReaderInPlaceTest, ChildListLeavesTheStreamAsOnTheBufferedPath) {
  const std::string input = "head <a>1</a>\r\n <b>two  words</b></list>tail";
  for (StreamKind kind : {StreamKind::InMemory, StreamKind::Opaque}) {
    SCOPED_TRACE(readertest::StreamKindName(kind));
    TSimpleXMLElemClassic list(nullptr);
    auto stream = readertest::MakeStream(kind, input);
    stream->Seek(5);
    EXPECT_EQ(list.Children().ReadFromStream(*stream, nullptr), "list");
    EXPECT_EQ(Dump(list), "[a=\"1\"; b=\"two words\"]");
    EXPECT_EQ(stream->Position(), static_cast<std::int64_t>(input.find("tail")));

    TSimpleXML doc;
    doc.SetOnDecodeValue([](TSimpleXML&, std::string& value) {
      if (value == "bad") throw ESimpleXMLError("refused");
    });
    auto failing = readertest::MakeStream(kind, "<r><a>ok</a><b>bad</b></r>");
    EXPECT_EQ(readertest::ErrorOf([&] { doc.ReadFromStream(*failing); }), "refused");
    EXPECT_EQ(failing->Position(), 18);  // after the text of b, before its end tag
  }
}

}  // namespace
}  // namespace korvane
