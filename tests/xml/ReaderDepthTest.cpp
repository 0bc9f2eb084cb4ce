// Nesting depth: the reader keeps the open elements on a stack of its own, so what the model
// holds and the writer writes loads back at any depth, also on a thread with a small stack.
#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>

namespace korvane {
namespace {

// levels elements named e, one inside the other, the innermost holding the text x.
std::string Nested(int levels) {
  std::string text;
  text.reserve(static_cast<std::size_t>(levels) * 7 + 1);
  for (int i = 0; i < levels; ++i) text += "<e>";
  text += "x";
  for (int i = 0; i < levels; ++i) text += "</e>";
  return text;
}

// The depth of the chain below root and the value at its end.
std::pair<int, std::string> Chain(const TSimpleXMLElem& root) {
  int depth = 1;
  const TSimpleXMLElem* e = &root;
  for (; e->ChildCount() > 0; e = e->ChildrenIfAny()->Item(0)) ++depth;
  return {depth, std::string(e->Value())};
}

// Runs body on a thread whose stack is stackBytes long.
void OnSmallStack(std::size_t stackBytes, const std::function<void()>& body) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// A million levels built in the model and written without indentation (indented text grows with
// the square of the depth) load back into the same tree, on a thread with a 1 MB stack.
TEST(DepthTest, MillionLevelsWrittenByTheWriterLoadBackOnASmallStack) {
  constexpr int kLevels = 1000000;
  std::string text;
  {
    TSimpleXML doc;
    doc.SetOptions({});
    doc.Root().SetName("e");
    TSimpleXMLElem* e = &doc.Root();
    for (int i = 1; i < kLevels; ++i) e = &e->Children().Add("e");
    e->SetValue("leaf & <end>");
    doc.SetOptions({sxoAutoEncodeValue});
    text = doc.WriteToString();
  }
  std::pair<int, std::string> chain;
  std::string error = "(not run)";
  OnSmallStack(1 << 20, [&] {
    TSimpleXML doc;
    doc.SetOptions({sxoAutoEncodeValue});
    error = readertest::ErrorOf([&] { doc.ReadFromString(text); });
    chain = Chain(doc.Root());
    EXPECT_EQ(doc.WriteToString(), text);
  });
  EXPECT_EQ(error, "(no error)");
  EXPECT_EQ(chain.first, kLevels);
  EXPECT_EQ(chain.second, "leaf & <end>");
}

TEST(DepthTest, DeepNestingLoadsFromEveryKindOfStream) {
  const std::string input = Nested(5000);
  for (auto kind : {readertest::StreamKind::InMemory, readertest::StreamKind::Opaque}) {
    TSimpleXML doc;
    doc.ReadFromStream(*readertest::MakeStream(kind, input));
    EXPECT_EQ(Chain(doc.Root()), std::make_pair(5000, std::string("x"))) << readertest::StreamKindName(kind);
  }
}

// An input that ends a million levels deep fails at the innermost open element, and none of the
// elements still being read is attached; the stack is released.
TEST(DepthTest, UnclosedMillionLevelsFailWithNothingAttached) {
  std::string open;
  for (int i = 0; i < 1000000; ++i) open += "<e>";
  TSimpleXML doc;
  EXPECT_EQ(readertest::ErrorOf([&] { doc.ReadFromString(open); }),
            "Invalid XML Element: Erroneous end of tag, expecting </e> but </> found");
  EXPECT_EQ(doc.Root().ChildCount(), 0);
  TSimpleXMLElemClassic element(nullptr);
  TStringStream stream(open + "</e>");
  EXPECT_EQ(readertest::ErrorOf([&] { element.ReadFromStream(stream, nullptr); }),
            "Invalid XML Element: Erroneous end of tag, expecting </e> but </> found");
}

}  // namespace
}  // namespace korvane
