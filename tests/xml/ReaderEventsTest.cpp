// The load's events and hooks: progress once per window fetched by the prolog reader, the
// root's reader and the root's child list; parse events for the root only; the decode hooks.
#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

using readertest::Dump;
using readertest::StreamKind;

std::string Progress(std::int32_t position, std::int32_t total) {
  return std::to_string(position) + "/" + std::to_string(total);
}

struct EventsTest : ::testing::Test {
  TSimpleXML doc;
  std::vector<std::string> log;

  void RecordAll() {
    doc.SetOnLoadProgress([this](TSimpleXML& sender, std::int32_t position, std::int32_t total) {
      EXPECT_EQ(&sender, &doc);
      log.push_back(Progress(position, total));
    });
    RecordParseEvents();
  }
  void RecordParseEvents() {
    doc.SetOnTagParsed([this](TSimpleXML& sender, const std::string& name) {
      EXPECT_EQ(&sender, &doc);
      log.push_back("tag " + name);
    });
    doc.SetOnValueParsed([this](TSimpleXML& sender, const std::string& name, const std::string& value) {
      EXPECT_EQ(&sender, &doc);
      log.push_back("value " + name + "=" + value);
    });
  }
};

// Before the load, after each window, after each return from a nested construct to a reader
// with the document, and after the load.
TEST_F(EventsTest, ProgressPerWindowAndAfterNestedConstructs) {
  RecordAll();
  for (StreamKind kind : {StreamKind::InMemory, StreamKind::Opaque}) {
    log.clear();
    doc.ReadFromStream(*readertest::MakeStream(kind, "<a>x</a>"));
    EXPECT_EQ(log, (std::vector<std::string>{"0/8", "8/8", "8/8", "8/8", "8/8", "tag a", "value a=x", "8/8"}))
        << readertest::StreamKindName(kind);
  }
}

TEST_F(EventsTest, ProgressWindowsOfLargeInput) {
  doc.SetOnLoadProgress(
      [this](TSimpleXML&, std::int32_t position, std::int32_t total) { log.push_back(Progress(position, total)); });
  std::string input = "<r>" + std::string(9000, ' ') + "</r>";
  std::string n = std::to_string(input.size());
  for (StreamKind kind : {StreamKind::InMemory, StreamKind::Opaque}) {
    log.clear();
    doc.ReadFromStream(*readertest::MakeStream(kind, input));
    // prolog: one window; root: one window; its children: the window from the ">", then the rest.
    EXPECT_EQ(log, (std::vector<std::string>{"0/" + n, "8192/" + n, "8192/" + n, "8195/" + n, n + "/" + n,
                                             n + "/" + n}))
        << readertest::StreamKindName(kind);
  }
}

// Elements below the root's children report nothing themselves, but each return from one to the
// root's child list does, also after one that spans several windows.
TEST_F(EventsTest, ProgressAfterEachChildOfTheRootWhateverLiesBelowIt) {
  doc.SetOnLoadProgress(
      [this](TSimpleXML&, std::int32_t position, std::int32_t total) { log.push_back(Progress(position, total)); });
  const std::string large = "<r><a>" + std::string(9000, ' ') + "<b>x</b></a><c/></r>";
  const std::string l = std::to_string(large.size());
  struct Case {
    std::string input;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // before; prolog; root; its children; after <a>; after <c/>; after the load
      {"<r><a><b>x</b></a><c/></r>", {"0/26", "26/26", "26/26", "26/26", "26/26", "26/26", "26/26"}},
      {large, {"0/" + l, "8192/" + l, "8192/" + l, "8195/" + l, l + "/" + l, l + "/" + l, l + "/" + l}},
  };
  for (const Case& c : cases) {
    for (StreamKind kind : {StreamKind::InMemory, StreamKind::Opaque}) {
      log.clear();
      doc.ReadFromStream(*readertest::MakeStream(kind, c.input));
      EXPECT_EQ(log, c.expected) << readertest::StreamKindName(kind) << " " << c.input.size();
    }
  }
}

TEST_F(EventsTest, PrologElementsReportNothingThemselves) {
  RecordAll();
  doc.ReadFromString("<!--c--><a/>");
  EXPECT_EQ(log, (std::vector<std::string>{"0/12", "12/12", "12/12", "12/12", "tag a", "value a=", "12/12"}));
}

// Parse events come from the root's reader only, after its end tag.
TEST_F(EventsTest, ParseEventsForTheRootOnly) {
  RecordParseEvents();
  doc.ReadFromString("<?xml version='1.0'?><!DOCTYPE r><r a='1'><b>2</b><!--c-->t<![CDATA[d]]></r>");
  EXPECT_EQ(log, (std::vector<std::string>{"tag r", "value r="}));
  log.clear();
  doc.ReadFromString("<r>v</r>");
  EXPECT_EQ(log, (std::vector<std::string>{"tag r", "value r=v"}));
}

TEST_F(EventsTest, NoParseEventsWhenTheRootFails) {
  RecordParseEvents();
  EXPECT_THROW(doc.ReadFromString("<r><b/></x>"), ESimpleXMLError);
  EXPECT_TRUE(log.empty());
}

TEST_F(EventsTest, ValueParsedAloneStillFires) {
  doc.SetOnValueParsed([this](TSimpleXML&, const std::string& name, const std::string& value) {
    log.push_back(name + "=" + value);
  });
  doc.ReadFromString("<r>&lt;</r>");
  EXPECT_EQ(log, (std::vector<std::string>{"r=<"}));
}

TEST_F(EventsTest, ErrorOfAHandlerPropagatesUnchanged) {
  doc.SetOnTagParsed([](TSimpleXML&, const std::string&) { throw EConvertError("from the handler"); });
  try {
    doc.ReadFromString("<r/>");
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "from the handler");
  }
}

TEST_F(EventsTest, DecodeStreamGivesTheSource) {
  doc.SetOnDecodeStream([](TSimpleXML& sender, TStream& in, TStream& out) {
    EXPECT_EQ(in.Position(), 3);
    // A trivial transport encoding: square brackets stand for angle brackets.
    std::string text(static_cast<std::size_t>(in.Size() - in.Position()), '\0');
    in.ReadBuffer(text.data(), text.size());
    for (char& c : text) c = c == '[' ? '<' : c == ']' ? '>' : c;
    out.WriteText(text);
    EXPECT_EQ(&sender.Root(), &sender.Root());
  });
  TStringStream input("###[r][a/][/r]");
  input.Seek(3);
  doc.ReadFromStream(input);
  EXPECT_EQ(Dump(doc), " | r[a]");
}

TEST_F(EventsTest, DecodeStreamFailureReleasesTheCopy) {
  doc.SetOnDecodeStream([](TSimpleXML&, TStream&, TStream& out) { out.WriteText("<r><a></r>"); });
  EXPECT_THROW(doc.ReadFromString("ignored"), ESimpleXMLError);  // the sanitizer build checks the release
  EXPECT_EQ(Dump(doc), " | ");
}

TEST_F(EventsTest, DecodeValueHandlerReplacesTheOptions) {
  doc.SetOnDecodeValue([](TSimpleXML&, std::string& value) { value = "[" + value + "]"; });
  doc.ReadFromString("<r a='&lt;'><b>&amp;</b><!--&gt;--></r>");
  EXPECT_EQ(Dump(doc), " | r(a=[&lt;])[b=\"[&amp;]\"; #comment\"&gt;\"]");
}

// Decoding follows the element's document, not whether the reader was given one: readers of
// elements outside any document leave values as they are.
TEST(DecodeOwnerTest, ElementsOutsideADocumentAreNotDecoded) {
  TSimpleXMLElemClassic loose(nullptr);
  loose.ReadFromStream(*readertest::MakeStream(StreamKind::InMemory, "<a b='&lt;'>&amp;</a>"), nullptr);
  EXPECT_EQ(Dump(loose), "a(b=&lt;)=\"&amp;\"");
  TSimpleXML doc;
  TSimpleXMLElemClassic& child = doc.Root().Children().Add("x");
  child.ReadFromStream(*readertest::MakeStream(StreamKind::InMemory, "<a b='&lt;'>&amp;</a>"), nullptr);
  EXPECT_EQ(Dump(child), "a(b=<)=\"&\"");
}

struct OptionsCase {
  const char* name;
  TSimpleXMLOptions options;
  std::string expected;
};

class DecodeOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(DecodeOptionsTest, ValuesAndAttributesDecodedByTheOptions) {
  TSimpleXML doc;
  doc.SetOptions(GetParam().options);
  doc.ReadFromString("<a b='&lt;&#65;&#x42;&foo;'>&lt;&#65;&#x42;&foo;</a>");
  EXPECT_EQ(doc.Root().Value(), GetParam().expected);
  EXPECT_EQ(doc.Root().Props().Item(0)->Value(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Options, DecodeOptionsTest,
    ::testing::Values(OptionsCase{"Default", TSimpleXMLOptions{sxoAutoIndent, sxoAutoEncodeValue, sxoAutoEncodeEntity},
                                  "<AB&foo;"},
                      OptionsCase{"ValueOnly", TSimpleXMLOptions{sxoAutoEncodeValue}, "<AB&foo;"},
                      OptionsCase{"EntityOnly", TSimpleXMLOptions{sxoAutoEncodeEntity}, "<&#65;&#x42;&foo;"},
                      OptionsCase{"Neither", TSimpleXMLOptions{sxoAutoIndent}, "&lt;&#65;&#x42;&foo;"}),
    [](const ::testing::TestParamInfo<OptionsCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane
