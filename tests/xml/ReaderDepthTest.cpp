// Nesting depth: the readers recurse once per element level, so loading refuses input nested
// deeper than the bound instead of running out of stack, also on a thread with a small stack.
#include "ReaderTestSupport.h"
#include "xml/ReaderFrame.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>

namespace korvane {
namespace {

std::string Nested(int levels) {
  std::string text;
  text.reserve(static_cast<std::size_t>(levels) * 9);
  for (int i = 0; i < levels; ++i) text += "<e>";
  text += "x";
  for (int i = 0; i < levels; ++i) text += "</e>";
  return text;
}

const std::string tooDeep =
    "Invalid XML Element: elements nested deeper than " + std::to_string(xmlread::MaxDepth) + " levels";

int Depth(const TSimpleXMLElem& root) {
  int depth = 1;
  for (const TSimpleXMLElem* e = &root; e->ChildCount() > 0; e = e->ChildrenIfAny()->Item(0)) ++depth;
  return depth;
}

TEST(DepthTest, BoundIsAtLeastAThousand) { EXPECT_GE(xmlread::MaxDepth, 1000); }

TEST(DepthTest, DeepestAllowedLoads) {
  TSimpleXML doc;
  doc.ReadFromString(Nested(xmlread::MaxDepth));
  EXPECT_EQ(Depth(doc.Root()), xmlread::MaxDepth);
}

TEST(DepthTest, OneLevelMoreIsRefused) {
  TSimpleXML doc;
  EXPECT_EQ(readertest::ErrorOf([&] { doc.ReadFromString(Nested(xmlread::MaxDepth + 1)); }), tooDeep);
  EXPECT_EQ(doc.Root().ChildCount(), 0);  // the enclosing elements were still being read
  // The count of active readers is back to zero after the error.
  doc.ReadFromString(Nested(xmlread::MaxDepth));
  EXPECT_EQ(Depth(doc.Root()), xmlread::MaxDepth);
}

TEST(DepthTest, FarTooDeepIsRefused) {
  TSimpleXML doc;
  std::string open;
  for (int i = 0; i < 1000000; ++i) open += "<e>";
  EXPECT_EQ(readertest::ErrorOf([&] { doc.ReadFromString(open); }), tooDeep);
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

TEST(DepthTest, OneMegabyteStackHoldsTheDeepestLoad) {
  int depth = 0;
  std::string deeper;
  std::string deep = Nested(xmlread::MaxDepth);
  std::string tooDeepInput = Nested(xmlread::MaxDepth + 1);
  OnSmallStack(1 << 20, [&] {
    {
      TSimpleXML doc;
      doc.ReadFromString(deep);
      depth = Depth(doc.Root());
    }
    TSimpleXML doc;
    deeper = readertest::ErrorOf([&] { doc.ReadFromString(tooDeepInput); });
  });
  EXPECT_EQ(depth, xmlread::MaxDepth);
  EXPECT_EQ(deeper, tooDeep);
}

TEST(DepthTest, BoundHoldsForReadersStartedDirectly) {
  TSimpleXMLElemClassic element(nullptr);
  TStringStream stream(Nested(xmlread::MaxDepth + 1));
  EXPECT_EQ(readertest::ErrorOf([&] { element.ReadFromStream(stream, nullptr); }), tooDeep);
}

}  // namespace
}  // namespace korvane
