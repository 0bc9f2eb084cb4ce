// Memory of the document model: elements moved between documents and outliving their own, texts
// around the in-place and piece limits, entry names under renaming, the arena's reuse and bounds.
#include "xml/SimpleXml.h"
#include "xml/TreeRelease.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace korvane {
namespace {

// length bytes that differ from those of another seed at every position, so that a stale byte
// left from an earlier text shows.
std::string Text(std::size_t length, int seed) {
  std::string text(length, ' ');
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + (i + 7 * seed) % 26);
  return text;
}

// Names, values, prefixes and attributes of a subtree, depth first.
std::string Describe(const TSimpleXMLElem& element) {
  std::string text = std::string(element.Prefix()) + ":" + std::string(element.Name()) + "=" +
                     std::string(element.Value());
  if (TSimpleXMLProps* props = element.PropsIfAny())
    for (int i = 0; i < props->Count(); ++i) text += " @" + props->Item(i)->Name() + "=" + props->Item(i)->Value();
  text += "(";
  for (int i = 0; i < element.ChildCount(); ++i) text += Describe(*element.ChildrenIfAny()->Item(i)) + ",";
  return text + ")";
}

// A subtree with texts in every place a text can live (in place, an arena record, the heap), an
// attribute, a prefix and a list long enough to be indexed.
TSimpleXMLElem& BuildSubtree(TSimpleXMLElems& list) {
  TSimpleXMLElem& top = list.Add("moved-subtree", Text(100, 1));
  top.SetPrefix("p");
  top.Props().Add("id", Text(2000, 2));
  top.Children().Add("s", "v");
  top.Children().Add(Text(40, 3), Text(600, 4));
  TSimpleXMLElem& wide = top.Children().Add("wide", "a<b&c");
  for (int i = 0; i < 12; ++i) wide.Children().Add("w" + std::to_string(i), Text(static_cast<std::size_t>(i * 9), i));
  EXPECT_EQ(wide.Children().IndexOf("w3"), 3);  // builds the index
  return top;
}

// The subtree after a move: read, renamed, grown and shrunk, the index used.
void UseMovedSubtree(TSimpleXMLElem& top, const std::string& before) {
  EXPECT_EQ(Describe(top), before);
  TSimpleXMLElem& wide = *top.Children().Lookup("wide");
  const int topCount = top.ChildCount();
  const int wideCount = wide.ChildCount();
  wide.Children().Item(5)->SetName("renamed-in-a-record");
  EXPECT_EQ(wide.Children().IndexOf("renamed-in-a-record"), 5);
  EXPECT_EQ(wide.Children().IndexOf("w5"), -1);
  top.Children().Item(1)->SetValue(Text(5000, 5));
  TSimpleXMLElem& added = top.Children().Add(Text(30, 6), Text(300, 7));
  added.Children().Add("leaf", Text(20, 8));
  EXPECT_EQ(top.Arena(), added.Arena()) << "children are made where their parent lives";
  wide.Children().Delete("w0");
  top.Children().Delete(0);
  EXPECT_EQ(top.ChildCount(), topCount);
  EXPECT_EQ(wide.ChildCount(), wideCount - 1);
  EXPECT_EQ(top.Props().Lookup("id")->Value(), Text(2000, 2));
}

TEST(ModelMemoryMove, SubtreeOutlivesEitherDocument) {
  for (bool sourceGoesFirst : {true, false}) {
    SCOPED_TRACE(sourceGoesFirst ? "source document goes first" : "target document goes first");
    auto source = std::make_unique<TSimpleXML>();
    auto target = std::make_unique<TSimpleXML>();
    source->Root().Children().Add("stays", Text(64, 9));
    TSimpleXMLElem& top = BuildSubtree(source->Root().Children());
    const std::string before = Describe(top);
    target->Root().Children().Add("first");
    target->Root().Children().Append(top);
    ASSERT_EQ(source->Root().ChildCount(), 1);
    ASSERT_EQ(target->Root().Children().Item(1), &top);
    EXPECT_EQ(top.Arena(), source->Root().Arena()) << "a moved element stays where it was made";

    if (sourceGoesFirst) source.reset();
    UseMovedSubtree(top, before);
    EXPECT_EQ(target->Root().Children().IndexOf("moved-subtree"), 1);
    target.reset();
    if (!sourceGoesFirst) {
      // Pieces given back by the target's release are the source's: it keeps working.
      BuildSubtree(source->Root().Children());
      EXPECT_EQ(source->Root().ChildCount(), 2);
    }
  }
}

TEST(ModelMemoryMove, SubtreeMovedBackAndForthMixesArenas) {
  for (bool sourceGoesFirst : {true, false}) {
    SCOPED_TRACE(sourceGoesFirst ? "source document goes first" : "target document goes first");
    auto a = std::make_unique<TSimpleXML>();
    auto b = std::make_unique<TSimpleXML>();
    TSimpleXMLElem& top = BuildSubtree(a->Root().Children());
    for (int round = 0; round < 4; ++round) {
      TSimpleXML& to = round % 2 == 0 ? *b : *a;
      to.Root().Children().Append(top);
      // An element of the document the subtree is now in joins it.
      TSimpleXMLElem& guest = to.Root().Children().Add("guest" + std::to_string(round), Text(200, round));
      guest.Children().Add(Text(50, round), Text(1000, round));
      top.Children().Append(guest);
    }
    ASSERT_EQ(top.OwnerList(), &a->Root().Children());
    ASSERT_EQ(top.ChildCount(), 7);
    EXPECT_EQ(top.Children().Item(3)->Arena(), b->Root().Arena());
    EXPECT_EQ(top.Children().Item(4)->Arena(), a->Root().Arena());
    b->Root().Children().Append(top);  // the mixed subtree ends in b
    const std::string before = Describe(top);

    (sourceGoesFirst ? a : b).reset();
    if (sourceGoesFirst) {
      UseMovedSubtree(top, before);
      ASSERT_EQ(b->Root().Children().Item(0), &top);
      b->Root().Children().Delete(0);  // the last pieces of a go while b lives on
      b->Root().Children().Add("x", Text(3000, 11));
      EXPECT_EQ(b->Root().ChildCount(), 1);
    } else {
      EXPECT_EQ(a->Root().ChildCount(), 0) << "the subtree went with b";
      a->Root().Children().Add("x", Text(3000, 11));
    }
  }
}

// Append makes the list's parent the moved element's; nothing it does afterwards reaches into
// the document it came from, once that has gone.
TEST(ModelMemoryMove, MovedElementIsUsableAfterItsSourceDocumentGoes) {
  auto source = std::make_unique<TSimpleXML>();
  TSimpleXML target;
  TSimpleXMLElem& top = BuildSubtree(source->Root().Children());
  target.Root().Children().Append(top);
  const std::string written = target.WriteToString();
  source.reset();
  EXPECT_EQ(target.WriteToString(), written);  // OwnerDocument walks the released parent
  top.SetName("renamed");                      // asks the released parent for its child list
  EXPECT_EQ(top.Name(), "renamed");
}

// Name texts keep 7 bytes in place, values 15; a record of 4 + length bytes is an arena piece up
// to MaxPiece (length 508) and a heap block beyond.
// Around the in-place limit, texts whose records share a piece (17 to 20; 1000 and 1003 on the
// heap), around the largest piece, and far beyond.
constexpr std::size_t kLengths[] = {0, 1, 6, 7, 8, 14, 15, 16, 17, 18, 20, 508, 509, 511, 512, 513, 1000, 1003, 100000};

TEST(ModelMemoryText, LengthsAroundTheInPlaceAndPieceLimits) {
  TSimpleXML doc;
  TSimpleXMLElems& list = doc.Root().Children();
  TSimpleXMLElem& listed = list.Add("listed");
  TSimpleXMLElemClassic loose(nullptr);
  xmldetail::TXmlArena* arena = doc.Root().Arena();
  ASSERT_NE(arena, nullptr);
  ASSERT_EQ(listed.Arena(), arena);
  ASSERT_EQ(loose.Arena(), nullptr);
  const std::size_t baseline = arena->PiecesInUse();

  struct {
    const char* what;
    TSimpleXMLElem* element;
  } const holders[] = {{"root", &doc.Root()}, {"listed", &listed}, {"loose", &loose}};
  for (const auto& holder : holders) {
    TSimpleXMLElem& e = *holder.element;
    for (std::size_t from : kLengths) {
      for (std::size_t to : kLengths) {
        SCOPED_TRACE(std::string(holder.what) + " " + std::to_string(from) + " -> " + std::to_string(to));
        const std::string first = Text(from, 0);
        const std::string second = Text(to, 1);
        e.SetValue(first);
        EXPECT_TRUE(e.Value() == first) << e.Value().size();
        e.SetValue(second);
        EXPECT_TRUE(e.Value() == second) << e.Value().size();
        e.SetName(first);
        const std::string kept(e.Name());
        EXPECT_TRUE(from == 0 || e.Name() == first) << e.Name().size();
        e.SetName(second);  // the empty name changes nothing
        EXPECT_TRUE(e.Name() == (to == 0 ? kept : second)) << e.Name().size();
        EXPECT_TRUE(&e != &listed || list.EntryName(0) == e.Name()) << "the entry follows the name";
      }
    }
    for (std::size_t length : kLengths) {
      SCOPED_TRACE(std::string(holder.what) + " self-assignment " + std::to_string(length));
      const std::string text = Text(length, 2);
      e.SetValue(text);
      e.SetValue(e.Value());
      EXPECT_TRUE(e.Value() == text);
      e.SetValue(e.Value().substr(length / 2));
      EXPECT_TRUE(e.Value() == text.substr(length / 2));
      const std::size_t start = length == 0 ? 0 : 1;
      e.SetValue(text);
      e.SetValue(e.Value().substr(start, length / 2));
      EXPECT_TRUE(e.Value() == text.substr(start, length / 2));
      e.SetValue(text);
      e.SetValue(e.Value().substr(start));  // often the same record, the bytes moved within it
      EXPECT_TRUE(e.Value() == text.substr(start));
      if (length > 1) {
        e.SetName(text);
        e.SetName(e.Name().substr(1));
        EXPECT_TRUE(e.Name() == text.substr(1));
      }
    }
    e.SetValue("");
    e.SetName("n");
  }
  EXPECT_EQ(arena->PiecesInUse(), baseline) << "every record went back";
}

// A value and a child list share room in the element: every length of value must survive the
// list coming and going, the extras coming, and changes while the list is there.
TEST(ModelMemoryText, ValueBesideChildren) {
  TSimpleXML doc;
  TSimpleXMLElem& listed = doc.Root().Children().Add("listed");
  TSimpleXMLElemClassic loose(nullptr);
  xmldetail::TXmlArena* arena = doc.Root().Arena();
  ASSERT_NE(arena, nullptr);
  const std::size_t baseline = arena->PiecesInUse();

  struct {
    const char* what;
    TSimpleXMLElem* element;
  } const holders[] = {{"listed", &listed}, {"loose", &loose}};
  for (const auto& holder : holders) {
    TSimpleXMLElem& e = *holder.element;
    for (std::size_t from : kLengths) {
      for (std::size_t to : kLengths) {
        SCOPED_TRACE(std::string(holder.what) + " " + std::to_string(from) + " -> " + std::to_string(to));
        const std::string first = Text(from, 0);
        const std::string second = Text(to, 1);
        e.SetValue(first);
        e.Children().Add("child", Text(to, 2));
        EXPECT_TRUE(e.Value() == first) << "the list came";
        e.SetValue(second);
        EXPECT_TRUE(e.Value() == second) << "changed beside the list";
        e.SetValue(e.Value().substr(to / 3));
        EXPECT_TRUE(e.Value() == second.substr(to / 3)) << "a part of itself";
        e.SetPrefix("p");
        EXPECT_TRUE(e.Value() == second.substr(to / 3)) << "the extras came";
        EXPECT_EQ(e.Prefix(), "p");
        ASSERT_EQ(e.ChildCount(), 1);
        EXPECT_TRUE(e.ChildrenIfAny()->Item(0)->Value() == Text(to, 2));
        e.SetValue(first);
        e.Clear();
        EXPECT_TRUE(e.Value() == first) << "the children went";
        e.SetPrefix("");
        e.SetValue(second);
        EXPECT_TRUE(e.Value() == second);
      }
    }
    // A value set before the list, then the list alone released with the element.
    e.SetValue(Text(30, 3));
    e.Children().Add("last");
  }
  doc.Root().Children().Delete("listed");
  EXPECT_EQ(arena->PiecesInUse(), baseline - 1) << "every record and list went back with the element";
}

// The name index of a list is kept by the element whose child list it is: a list made for an
// element but not its child list is searched without one, and leaves the element's own alone.
TEST(ModelMemoryEntryNames, ListThatIsNotItsParentsChildList) {
  TSimpleXML doc;
  TSimpleXMLElem& owner = doc.Root().Children().Add("owner");
  for (int i = 0; i < 12; ++i) owner.Children().Add("c" + std::to_string(i));
  ASSERT_EQ(owner.Children().IndexOf("c7"), 7);  // the owner's list is indexed

  TSimpleXMLElems side(&owner);
  for (int i = 0; i < 12; ++i) {
    auto element = std::make_unique<TSimpleXMLElemClassic>(nullptr);
    element->SetName("s" + std::to_string(i % 6));
    side.Append(std::move(element));
  }
  EXPECT_EQ(side.IndexOf("s2"), 8) << "the last of that name";
  EXPECT_EQ(side.IndexOf("c7"), -1);
  side.Delete(8);
  EXPECT_EQ(side.IndexOf("s2"), 2);
  EXPECT_EQ(side.IndexOf("s3"), 8);

  EXPECT_EQ(owner.Children().IndexOf("c7"), 7);
  EXPECT_EQ(owner.Children().IndexOf("s2"), -1);
  owner.Children().Delete("c3");
  EXPECT_EQ(owner.Children().IndexOf("c7"), 6);
  EXPECT_EQ(side.IndexOf("s3"), 8);
}

struct RenameCase {
  const char* names;  // the list's entries, separated by blanks
  int target;
  const char* newName;
  int newAt;  // IndexOf(newName) afterwards
  int oldAt;  // IndexOf(the old name) afterwards
};

std::vector<std::string> Split(const char* names) {
  std::istringstream in(names);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

TEST(ModelMemoryEntryNames, RenameInShortAndIndexedLists) {
  const char* wide = "a b c d e f g h i j k l";  // 12: past the scan limit, indexed
  const RenameCase cases[] = {
      {"a b c", 1, "x", 1, -1},           {wide, 5, "x", 5, -1},
      {"a b c", 0, "c", 2, -1},           {wide, 0, "l", 11, -1},  // the new name is a duplicate
      {"a b a", 2, "z", 2, 0},            {"a b c d e f g h i j k a", 11, "z", 11, 0},  // the old one too
      {"a b a", 0, "z", 0, 2},            {wide, 11, "a", 11, -1},
      {"a b c", 1, "", -1, 1},            {wide, 4, "", -1, 4},    // the empty name changes nothing
      {"a b c", 1, "B", 1, 1},            {wide, 3, "D", 3, 3},    // only the case changes
      {"a b c", 2, "a-long-name", 2, -1}, {wide, 7, "a-name-in-a-record", 7, -1},
  };
  for (const RenameCase& c : cases) {
    SCOPED_TRACE(std::string(c.names) + " [" + std::to_string(c.target) + "] -> '" + c.newName + "'");
    TSimpleXML doc;
    TSimpleXMLElems& list = doc.Root().Children().Add("list").Children();
    const std::vector<std::string> names = Split(c.names);
    for (const std::string& name : names) list.Add(name);
    for (const std::string& name : names) ASSERT_GE(list.IndexOf(name), 0);  // the index is built
    TSimpleXMLElem& element = *list.Item(c.target);

    element.SetName(c.newName);
    const std::string expected = *c.newName != '\0' ? c.newName : names[c.target];
    EXPECT_EQ(element.Name(), expected);
    EXPECT_EQ(list.EntryName(c.target), expected);
    EXPECT_EQ(list.IndexOf(c.newName), c.newAt);
    EXPECT_EQ(list.IndexOf(names[c.target]), c.oldAt);
    EXPECT_EQ(list.Lookup(c.newName), c.newAt >= 0 ? list.Item(c.newAt) : nullptr);
    // The other entries are found where a scan from the end finds them.
    for (const std::string& name : names) {
      int last = -1;
      for (int i = 0; i < list.Count(); ++i)
        if (SameText(list.EntryName(i), name)) last = i;
      EXPECT_EQ(list.IndexOf(name), last) << name;
    }
  }
}

TEST(ModelMemoryEntryNames, RenameOutsideTheParentsList) {
  TSimpleXML doc;
  TSimpleXMLElems& list = doc.Root().Children();
  for (int i = 0; i < 10; ++i) list.Add("e" + std::to_string(i));
  ASSERT_EQ(list.IndexOf("e9"), 9);

  // Made for the list but not yet in it: its name is its own until it is taken in.
  auto fresh = list.MakeElement<TSimpleXMLElemClassic>();
  fresh->SetName("fresh-before");
  fresh->SetName("fresh-after");
  TSimpleXMLElemClassic& taken = list.Append(std::move(fresh));
  EXPECT_EQ(list.IndexOf("fresh-after"), 10);
  EXPECT_EQ(list.IndexOf("fresh-before"), -1);

  // The root is in no list.
  doc.Root().SetName("root-name-in-a-record");
  EXPECT_EQ(doc.Root().Name(), "root-name-in-a-record");

  // Moved into another element's list: that element becomes its parent, and the entry follows.
  TSimpleXMLElem& otherParent = list.Add("other");
  TSimpleXMLElems& other = otherParent.Children();
  for (int i = 0; i < 10; ++i) other.Add("o" + std::to_string(i));
  ASSERT_EQ(other.IndexOf("o0"), 0);
  other.Append(taken);
  EXPECT_EQ(taken.Parent(), &otherParent);
  taken.SetName("moved-renamed");
  EXPECT_EQ(taken.Name(), "moved-renamed");
  EXPECT_EQ(other.IndexOf("moved-renamed"), 10);
  EXPECT_EQ(other.IndexOf("fresh-after"), -1);
  EXPECT_EQ(list.IndexOf("fresh-after"), -1);
}

// A rename to a view of the element's own name: the entry must take the new name, not whatever
// the view shows once the old name is replaced.
TEST(ModelMemoryEntryNames, RenameToAPartOfItsOwnName) {
  for (const char* names : {"a b abcdef", "a b c d e f g h i j k abcdef", "a b a-name-in-a-record"}) {
    SCOPED_TRACE(names);
    TSimpleXML doc;
    TSimpleXMLElems& list = doc.Root().Children();
    for (const std::string& name : Split(names)) list.Add(name);
    TSimpleXMLElem& element = *list.Item(list.Count() - 1);
    const std::string expected(element.Name().substr(1));
    element.SetName(element.Name().substr(1));
    EXPECT_EQ(element.Name(), expected);
    EXPECT_EQ(list.EntryName(list.Count() - 1), expected);
    EXPECT_EQ(list.IndexOf(expected), list.Count() - 1);
  }
}

TEST(ModelMemoryArena, FreedPiecesAreReusedAndNameTheirArena) {
  xmldetail::TXmlArena::Handle handle = xmldetail::TXmlArena::Create();
  xmldetail::TXmlArena* arena = handle.get();
  const std::size_t sizes[] = {1, 8, 24, 64, 200, xmldetail::TXmlArena::MaxPiece};
  std::vector<std::pair<void*, std::size_t>> pieces;
  std::size_t slabBytes = 0;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 150; ++i)
      for (std::size_t size : sizes) pieces.emplace_back(arena->Allocate(size), size);
    ASSERT_EQ(arena->PiecesInUse(), pieces.size());
    if (round == 0) slabBytes = arena->SlabBytes();
    EXPECT_GT(slabBytes, xmldetail::TXmlArena::ChunkSize) << "the pieces span several chunks";
    EXPECT_EQ(arena->SlabBytes(), slabBytes) << "round " << round << " reuses the freed pieces";
    for (auto [piece, size] : pieces) {
      EXPECT_EQ(&xmldetail::TXmlArena::Of(piece), arena);
      std::memset(piece, 0xAB, size);
    }
    for (auto [piece, size] : pieces) arena->Deallocate(piece, size);
    pieces.clear();
    EXPECT_EQ(arena->PiecesInUse(), 0u);
  }

  // At MaxPiece a piece of the arena, past it a heap block; no arena, always the heap.
  void* atLimit = xmldetail::TXmlArena::AllocateFrom(arena, xmldetail::TXmlArena::MaxPiece);
  EXPECT_EQ(arena->PiecesInUse(), 1u);
  EXPECT_EQ(&xmldetail::TXmlArena::Of(atLimit), arena);
  void* pastLimit = xmldetail::TXmlArena::AllocateFrom(arena, xmldetail::TXmlArena::MaxPiece + 1);
  void* heap = xmldetail::TXmlArena::AllocateFrom(nullptr, 16);
  EXPECT_EQ(arena->PiecesInUse(), 1u);
  std::memset(atLimit, 1, xmldetail::TXmlArena::MaxPiece);
  std::memset(pastLimit, 2, xmldetail::TXmlArena::MaxPiece + 1);
  std::memset(heap, 3, 16);
  xmldetail::TXmlArena::Free(arena, pastLimit, xmldetail::TXmlArena::MaxPiece + 1);
  xmldetail::TXmlArena::Free(nullptr, heap, 16);
  EXPECT_EQ(arena->PiecesInUse(), 1u);

  // Abandoned with a piece in use, the arena stays until that piece comes back.
  handle.reset();
  EXPECT_EQ(arena->PiecesInUse(), 1u);
  xmldetail::TXmlArena::Free(arena, atLimit, xmldetail::TXmlArena::MaxPiece);
}

TEST(ModelMemoryArena, CachedMemoryCanBeReleased) {
  {
    TSimpleXML doc;
    std::string xml = "<r>";
    for (int i = 0; i < 20000; ++i) xml += "<e>" + std::to_string(i) + "</e>";
    doc.ReadFromString(xml + "</r>");
  }
  EXPECT_GT(xmldetail::TXmlArena::CachedSlabBytes(), 0u);
  TSimpleXML::ReleaseCachedMemory();
  EXPECT_EQ(xmldetail::TXmlArena::CachedSlabBytes(), 0u);
  // Documents go on working with a fresh cache.
  TSimpleXML doc;
  doc.ReadFromString("<r><e>1</e></r>");
  EXPECT_EQ(doc.Root().Value(), "");
  EXPECT_EQ(doc.Root().Children().Item(0)->Value(), "1");
}

TEST(ModelMemoryArena, ReloadingADocumentStaysBounded) {
  std::string xml = "<root a=\"" + Text(600, 1) + "\">";
  for (int i = 0; i < 40; ++i) {
    xml += "<item n=\"" + std::to_string(i) + "\"><" + Text(20, i) + ">" + Text(i * 13, i) + "</" + Text(20, i) +
           ">text<b/><!--c-->" + Text(700, i) + "</item>";
  }
  xml += "</root>";

  TSimpleXML doc;
  xmldetail::TXmlArena* arena = doc.Root().Arena();
  ASSERT_NE(arena, nullptr);
  doc.ReadFromString(xml);
  const std::size_t pieces = arena->PiecesInUse();
  const std::size_t slabBytes = arena->SlabBytes();
  const std::int64_t elements = doc.Root().CountElements();
  ASSERT_GT(elements, 40);
  for (int load = 1; load < 50; ++load) {
    doc.ReadFromString(xml);
    ASSERT_EQ(doc.Root().Arena(), arena) << "load " << load;
    ASSERT_EQ(doc.Root().CountElements(), elements) << "load " << load;
    ASSERT_EQ(arena->PiecesInUse(), pieces) << "load " << load;
    ASSERT_EQ(arena->SlabBytes(), slabBytes) << "load " << load;
  }
  doc.ReadFromString("<root/>");
  EXPECT_LT(arena->PiecesInUse(), pieces / 10);
  EXPECT_EQ(arena->SlabBytes(), slabBytes);
}

// A tree goes with its arena at once only when it holds every piece the arena has handed out
// and nothing but the model's own kinds made there; what it holds outside the arena (heap texts
// and slot arrays, name indexes, attributes, prefixes) is given back on the way, which the
// sanitizer build checks for leaks.
class CustomElement : public TSimpleXMLElemClassic {
public:
  using TSimpleXMLElemClassic::TSimpleXMLElemClassic;
};

TEST(ModelMemoryArena, TreeGoesWithItsArenaOnlyWhenItHoldsEveryPiece) {
  struct Case {
    const char* name;
    bool whole;
    std::function<void(TSimpleXMLElem& root, std::vector<std::unique_ptr<TSimpleXMLElem>>& kept)> build;
  };
  TSimpleXML other;
  const Case cases[] = {
      {"every holding outside the arena", true,
       [](TSimpleXMLElem& root, auto&) {
         BuildSubtree(root.Children());
         TSimpleXMLElem& wide = root.Children().Add("wide");
         for (int i = 0; i < 200; ++i) wide.Children().Add("e" + std::to_string(i), Text(520, i));  // heap slots
         EXPECT_EQ(wide.Children().IndexOf("e7"), 7);
         wide.Children().Append(root.Children().MakeElement<TSimpleXMLElemComment>());
         wide.Children().Append(root.Children().MakeElement<TSimpleXMLElemCData>());
         wide.Children().Append(root.Children().MakeElement<TSimpleXMLElemText>());
         root.SetName(Text(600, 1));
       }},
      {"an element of the arena kept outside the tree", false,
       [](TSimpleXMLElem& root, auto& kept) {
         root.Children().Add("a", "b");
         kept.push_back(root.Children().MakeElement<TSimpleXMLElemClassic>());
       }},
      {"an element made on the heap", false,
       [](TSimpleXMLElem& root, auto&) {
         root.Children().Add("a").Children().Append(std::make_unique<TSimpleXMLElemClassic>(nullptr));
       }},
      {"an element of another arena", false,
       [&other](TSimpleXMLElem& root, auto&) { root.Children().Append(other.Root().Children().Add("guest")); }},
      {"an element of a kind of its own", false,
       [](TSimpleXMLElem& root, auto&) { root.Children().Append(root.Children().MakeElement<CustomElement>()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xmldetail::TXmlArena::Handle handle = xmldetail::TXmlArena::Create();
    xmldetail::TXmlArena* arena = handle.get();
    std::unique_ptr<TSimpleXMLElemClassic> root = TSimpleXMLElem::Make<TSimpleXMLElemClassic>(arena, nullptr);
    std::vector<std::unique_ptr<TSimpleXMLElem>> kept;
    c.build(*root, kept);
    const std::string before = Describe(*root);
    const std::size_t pieces = arena->PiecesInUse();
    const std::uint64_t changes = XmlTreeChangeCount();
    const bool whole = xmldetail::TTreeRelease::ReleaseWithArena(*root, *arena);
    ASSERT_EQ(whole, c.whole);
    if (whole) {
      EXPECT_EQ(arena->PiecesInUse(), 0u);
      EXPECT_GT(XmlTreeChangeCount(), changes) << "the tree left every walk's reach";
      static_cast<void>(root.release());
    } else {
      EXPECT_EQ(arena->PiecesInUse(), pieces) << "nothing changed";
      EXPECT_EQ(Describe(*root), before);
      root.reset();
      kept.clear();
      EXPECT_EQ(arena->PiecesInUse(), 0u);
    }
  }
  // Cached slabs would still point at anything left behind, hiding it from the leak check.
  TSimpleXML::ReleaseCachedMemory();
}

// The tree of a document holds every piece of its arena until an element is made for a caller
// to keep or moved between lists: only then may a release need the walk that proves it.
TEST(ModelMemoryArena, AnArenaIsMixedOnlyOnceAnElementMayLeaveOrJoinItsTree) {
  struct Case {
    const char* name;
    bool mixed;
    std::function<void(TSimpleXML& doc, TSimpleXML& other, std::vector<std::unique_ptr<TSimpleXMLElem>>& kept)> act;
  };
  const Case cases[] = {
      {"loaded, added to, changed and pruned", false,
       [](TSimpleXML& doc, TSimpleXML&, auto&) {
         TSimpleXMLElems& list = doc.Root().Children();
         list.Add("a", Text(700, 1)).Props().Add("x", "y");
         list.Add("b").SetPrefix("p");
         list.Item(0)->SetName(Text(600, 2));
         list.Lookup("c");
         list.Delete(1);
         doc.Root().Children().Item(0)->Children().Add("c").Children().Clear();
         doc.ReadFromString("<r><e>1</e><e>2</e></r>");
       }},
      {"made for the caller", true,
       [](TSimpleXML& doc, TSimpleXML&, auto& kept) {
         kept.push_back(doc.Root().Children().MakeElement<TSimpleXMLElemClassic>());
       }},
      {"made by the caller and appended", true,
       [](TSimpleXML& doc, TSimpleXML&, auto&) {
         doc.Root().Children().Append(std::make_unique<TSimpleXMLElemClassic>(nullptr));
       }},
      {"moved within its own tree", true,
       [](TSimpleXML& doc, TSimpleXML&, auto&) {
         TSimpleXMLElems& list = doc.Root().Children();
         list.Item(1)->Children().Append(*list.Item(0));
       }},
      {"moved out to another document", true,
       [](TSimpleXML& doc, TSimpleXML& other, auto&) {
         other.Root().Children().Append(*doc.Root().Children().Item(0));
       }},
      {"moved in from another document", true,
       [](TSimpleXML& doc, TSimpleXML& other, auto&) { doc.Root().Children().Append(other.Root().Children().Add("g")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSimpleXML other;
    std::vector<std::unique_ptr<TSimpleXMLElem>> kept;
    auto doc = std::make_unique<TSimpleXML>();
    doc->ReadFromString("<r><e a=\"1\">1</e><f:e>" + Text(600, 3) + "</f:e></r>");
    ASSERT_FALSE(doc->Root().Arena()->Mixed());
    c.act(*doc, other, kept);
    EXPECT_EQ(doc->Root().Arena()->Mixed(), c.mixed);
    // Either way the document goes with all it holds (the sanitizer build checks for leaks),
    // and what left it lives on.
    const std::string otherBefore = Describe(other.Root());
    doc.reset();
    EXPECT_EQ(Describe(other.Root()), otherBefore);
    kept.clear();
  }
  TSimpleXML::ReleaseCachedMemory();
}

// An unmixed tree goes at once, and with it all it holds on the heap, found without a walk: texts
// too long for a piece, slot arrays that grew on the heap (moved by each growth), attributes,
// prefixes, entry names and name indexes, at any depth.
TEST(ModelMemoryArena, AnUnmixedTreeGoesWithAllItHoldsOnTheHeap) {
  std::string xml = "<r>";
  for (int i = 0; i < 300; ++i)
    xml += "<p:e n=\"" + std::to_string(i) + "\"><v>" + Text(static_cast<std::size_t>(i * 3), i) + "</v></p:e>";
  xml += "</r>";
  TSimpleXML::ReleaseCachedMemory();
  for (int round = 0; round < 3; ++round) {
    auto doc = std::make_unique<TSimpleXML>();
    doc->ReadFromString(xml);
    TSimpleXMLElems& list = doc->Root().Children();
    ASSERT_EQ(list.Count(), 300);
    // The long list grows on the heap, a deep one beside it, with long texts in between.
    TSimpleXMLElem& deep = list.Add("deep");
    for (int i = 0; i < 500; ++i) {
      list.Add("x" + std::to_string(i), Text(520 + static_cast<std::size_t>(i), i));
      deep.Children().Add("y" + std::to_string(i)).Children().Add("z", Text(530, i));
    }
    EXPECT_EQ(list.IndexOf("x7"), 308);
    EXPECT_EQ(deep.Children().IndexOf("y9"), 9);
    list.RenameEntry(list.Item(3), "renamed");
    for (int i = 0; i < 100; ++i) list.Delete(list.Count() - 1);
    list.ShrinkToFit();
    ASSERT_FALSE(doc->Root().Arena()->Mixed());
    EXPECT_EQ(list.Item(0)->Prefix(), "p");
    EXPECT_EQ(list.Item(299)->Children().Item(0)->Value(), Text(897, 299));
    doc.reset();
  }
  EXPECT_GT(xmldetail::TXmlArena::CachedSlabBytes(), 0u) << "the slabs went back to the cache";
  // Cached slabs would still point at anything left behind, hiding it from the leak check.
  TSimpleXML::ReleaseCachedMemory();
}

// A document that goes takes its tree at once where it can; elements moved out of it keep it
// piece by piece (see the moves above).
TEST(ModelMemoryArena, DocumentsGoWholeAndTheirMemoryIsReused) {
  std::string xml = "<r>";
  for (int i = 0; i < 3000; ++i) xml += "<e a=\"1\">" + Text(static_cast<std::size_t>(i % 700), i) + "<f/></e>";
  xml += "</r>";
  TSimpleXML::ReleaseCachedMemory();
  for (int round = 0; round < 3; ++round) {
    TSimpleXML doc;
    doc.ReadFromString(xml);
    ASSERT_EQ(doc.Root().ChildCount(), 3000);
    TSimpleXMLElem& last = *doc.Root().Children().Item(2999);
    EXPECT_EQ(last.Children().Item(0)->Value(), Text(2999 % 700, 2999));
    EXPECT_EQ(last.Props().Item(0)->Value(), "1");
  }
  EXPECT_GT(xmldetail::TXmlArena::CachedSlabBytes(), 0u) << "the slabs went back to the cache";
}

}  // namespace
}  // namespace korvane
