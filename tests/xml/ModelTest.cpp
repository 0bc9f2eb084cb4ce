// The document model: lists, name search, renaming, moving, typed values, release.
#include "xml/SimpleXml.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace korvane {
namespace {

// Reads the names the list holds for its entries, not the elements' own Name(), since the two can
// differ. Comparing the whole vector checks order, count and duplicates in one go.
std::vector<std::string> EntryNames(const TSimpleXMLElems& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.emplace_back(list.EntryName(i));
  return names;
}

// Each test gets a fresh document. Calling rootList() brings the root's child list into being, so
// a test that expects ChildrenIfAny() to be null must not call it first.
struct ModelTest : ::testing::Test {
  TSimpleXML doc;
  TSimpleXMLElems& rootList() { return doc.Root().Children(); }
};

TEST_F(ModelTest, NewDocumentState) {
  EXPECT_EQ(doc.Options().Bits(), 0x0Eu);
  EXPECT_EQ(doc.IndentString(), "  ");
  EXPECT_EQ(doc.Prolog().Count(), 0);
  EXPECT_EQ(doc.Root().Name(), "");
  EXPECT_EQ(doc.Root().Value(), "");
  EXPECT_EQ(doc.Root().Prefix(), "");
  // Asked through the IfAny accessors because Children() and Props() would create the very lists
  // whose absence is checked here.
  EXPECT_EQ(doc.Root().ChildrenIfAny(), nullptr);
  EXPECT_EQ(doc.Root().PropsIfAny(), nullptr);
  EXPECT_EQ(doc.Root().Document(), &doc);
  EXPECT_EQ(doc.Root().OwnerDocument(), &doc);
  EXPECT_EQ(doc.SaveTotal(), 0);
  EXPECT_EQ(doc.SavePosition(), 0);
  EXPECT_FALSE(doc.OnTagParsed());
  EXPECT_FALSE(doc.OnEncodeStream());
}

TEST_F(ModelTest, SearchIgnoresCaseAndFindsTheLastOfEqualNames) {
  TSimpleXMLElems& list = rootList();
  TSimpleXMLElem& a = list.Add("a", "1");
  list.Add("b", "2");
  TSimpleXMLElem& upperA = list.Add("A", "3");
  list.Add("NAME", "4");
  // The entries stand as a, b, A, NAME at positions 0 to 3, so "a" in either case resolves to
  // position 2, the later of the two.
  EXPECT_EQ(list.Lookup("name")->Value(), "4");
  EXPECT_EQ(list.Lookup("a"), &upperA);
  EXPECT_EQ(list.IndexOf("A"), 2);

  list.Delete("a");  // removes the third entry, the last "a"
  EXPECT_EQ(EntryNames(list), (std::vector<std::string>{"a", "b", "NAME"}));
  // With the later duplicate gone, the search must fall back to the earlier one, so deleting an
  // entry may not simply drop its name from the index.
  EXPECT_EQ(list.Lookup("A"), &a);
  list.Delete(0);
  EXPECT_EQ(list.Lookup("a"), nullptr);
}

TEST_F(ModelTest, LookupCreatesOnlyUnderAutoCreate) {
  TSimpleXMLElems& list = rootList();
  EXPECT_EQ(list.Lookup("x", "1"), nullptr);
  EXPECT_EQ(list.Count(), 0);

  doc.SetOptions(doc.Options() + TSimpleXMLOptions{sxoAutoCreate});
  TSimpleXMLElem* created = list.Lookup("x", "1");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->Name(), "x");
  EXPECT_EQ(created->Value(), "1");
  EXPECT_EQ(created->Parent(), &doc.Root());
  EXPECT_EQ(created->OwnerList(), &list);
  // The entry made for "x" also answers to "X", and the second default "2" is ignored: a default
  // value counts only when an element is created, never for one already there.
  EXPECT_EQ(list.Lookup("X", "2"), created);
  EXPECT_EQ(created->Value(), "1");
  EXPECT_EQ(list.Count(), 1);
}

// Creation depends on an option held by the document. An element that reaches no document has no
// option to consult, so Lookup returns null and adds nothing, even while doc itself has the option
// set.
TEST_F(ModelTest, NoCreationOutsideTheRootTree) {
  doc.SetOptions(TSimpleXMLOptions::FromBits(0x0F));
  TSimpleXMLElemComment prologElement(nullptr);  // like a prolog entry: no parent, no document
  EXPECT_EQ(prologElement.Children().Lookup("x", "1"), nullptr);
  EXPECT_EQ(prologElement.Props().Lookup("x", "1"), nullptr);
  EXPECT_EQ(prologElement.Children().Count(), 0);
  EXPECT_EQ(prologElement.Props().Count(), 0);

  TSimpleXMLElemClassic loose(nullptr);
  // Add works without a document, unlike the creation inside Lookup, so a loose tree can still be
  // built by hand.
  TSimpleXMLElem& child = loose.Children().Add("c");
  EXPECT_EQ(child.Children().Lookup("x"), nullptr);
  EXPECT_EQ(child.OwnerDocument(), nullptr);
}

TEST_F(ModelTest, ValueOfCreatesTheAttributeOnlyUnderAutoCreate) {
  TSimpleXMLElem& e = rootList().Add("e");
  // ValueOf returns the default whether or not it creates the attribute, so the count is what
  // tells the two cases apart.
  EXPECT_EQ(e.Props().ValueOf("y", "d"), "d");
  EXPECT_EQ(e.Props().Count(), 0);

  doc.SetOptions(doc.Options() + TSimpleXMLOptions{sxoAutoCreate});
  EXPECT_EQ(e.Props().ValueOf("y", "d"), "d");
  ASSERT_EQ(e.Props().Count(), 1);
  EXPECT_EQ(e.Props().Item(0)->Name(), "y");
  EXPECT_EQ(e.Props().Item(0)->Value(), "d");
  EXPECT_EQ(e.Props().Item(0)->OwnerDocument(), &doc);
}

TEST_F(ModelTest, AttributesKeepOrderAndDuplicates) {
  TSimpleXMLProps& props = doc.Root().Props();
  props.Add("a", "1");
  props.Add("b", "2");
  props.Add("A", "3");
  ASSERT_EQ(props.Count(), 3);
  EXPECT_EQ(props.Lookup("a")->Value(), "3");
  EXPECT_EQ(props.ValueOf("B"), "2");
  EXPECT_EQ(props.ValueOf("missing", "dflt"), "dflt");
  // An attribute's parent is the attribute list, not the element that carries it.
  EXPECT_EQ(props.Item(1)->Parent(), &props);
  EXPECT_EQ(props.Item(0)->Prefix(), "");
}

struct IndexCase {
  const char* list;  // which list
  int index;
  bool fails;        // list index error, else none
};

// The lists treat a bad index differently. Children give null past the end and raise an error
// below zero; attributes and the prolog raise an error on both sides. With two children, index 2
// is the first that gives null; with one attribute, index 1 is the first that fails.
TEST_F(ModelTest, PositionalAccessOutOfRange) {
  TSimpleXMLElems& children = rootList();
  children.Add("a");
  children.Add("b");
  TSimpleXMLProps& props = doc.Root().Props();
  TSimpleXMLElemClassic other(nullptr);
  // Must run on an element whose attributes were never filled: after the first Add the same call
  // on an empty list raises an error, as the end of this test shows with Clear.
  EXPECT_EQ(other.Props().Item(0), nullptr) << "an attribute list that never held an entry gives none";
  props.Add("p", "1");

  const IndexCase cases[] = {
      {"children", 2, false}, {"children", 7, false}, {"children", -1, true},
      {"props", 1, true},     {"props", -1, true},    {"props", 5, true},
      {"prolog", 0, true},    {"prolog", -1, true},
  };
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " " + std::to_string(c.index));
    // The three Item calls return different pointer types, so each is cast to const void* to give
    // the lambda one return type. The list is picked inside the lambda so that the error arises
    // within the try block.
    auto access = [&] {
      std::string which = c.list;
      if (which == "children") return static_cast<const void*>(children.Item(c.index));
      if (which == "props") return static_cast<const void*>(props.Item(c.index));
      return static_cast<const void*>(doc.Prolog().Item(c.index));
    };
    if (c.fails) {
      try {
        access();
        FAIL() << "no error";
      } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(c.index) + ")");
        EXPECT_STREQ(e.ClassName(), "EListError");
      }
    } else {
      EXPECT_EQ(access(), nullptr);
    }
  }
  EXPECT_EQ(EntryNames(children), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(props.Count(), 1);

  props.Clear();
  EXPECT_THROW(props.Item(0), EListError) << "once created, the entry list stays";
}

TEST_F(ModelTest, DeleteOutOfRangeChangesNothing) {
  TSimpleXMLElems& list = rootList();
  list.Add("a");
  list.Add("b");
  list.Delete(-1);
  // Index 2 equals the count, one past the last valid position, which is the nearest miss on that
  // side.
  list.Delete(2);
  list.Delete("missing");
  EXPECT_EQ(EntryNames(list), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ModelTest, RenamingMovesTheEntryName) {
  TSimpleXMLElems& list = rootList();
  TSimpleXMLElem& a = list.Add("a");
  a.SetName("b");
  EXPECT_EQ(list.Lookup("b"), &a);
  EXPECT_EQ(list.Lookup("a"), nullptr);
  // An empty new name is ignored, so the element and its entry both stay "b".
  a.SetName("");
  EXPECT_EQ(a.Name(), "b");
  a.SetName("B");  // differs in case: a rename
  EXPECT_EQ(list.EntryName(0), "B");

  // First named while its name was empty: the entry keeps the empty name.
  TSimpleXMLElem& unnamed = list.Add("");
  unnamed.SetName("x");
  EXPECT_EQ(unnamed.Name(), "x");
  // The element is now "x" but its entry still has the empty name, and searches go by the entry.
  // That is why Lookup("x") finds nothing until RenameEntry gives the entry a name.
  EXPECT_EQ(list.EntryName(1), "");
  EXPECT_EQ(list.Lookup("x"), nullptr);

  list.RenameEntry(&unnamed, "y");
  EXPECT_EQ(list.Lookup("y"), &unnamed);
  TSimpleXMLElemClassic stranger(nullptr);
  // The entry is sought by the element's identity. An element that is not in the list matches
  // none, so no entry changes.
  list.RenameEntry(&stranger, "z");
  EXPECT_EQ(EntryNames(list), (std::vector<std::string>{"B", "y"}));
}

TEST_F(ModelTest, AppendMovesAnElementBetweenLists) {
  TSimpleXMLElem& source = rootList().Add("source");
  TSimpleXMLElem& target = rootList().Add("target");
  TSimpleXMLElem& x1 = source.Children().Add("x", "1");
  TSimpleXMLElem& moved = source.Children().Add("m", "2");
  target.Children().Add("m", "0");
  TSimpleXMLElem& x2 = target.Children().Add("x", "3");

  // Before the move, source holds x, m and target holds m, x. The moved "m" lands at the end of
  // target, where it also becomes the one a search for "m" finds.
  target.Children().Append(moved);
  EXPECT_EQ(source.Children().Count(), 1);
  EXPECT_EQ(source.Children().Lookup("m"), nullptr);
  EXPECT_EQ(EntryNames(target.Children()), (std::vector<std::string>{"m", "x", "m"}));
  EXPECT_EQ(target.Children().Lookup("m"), &moved);
  EXPECT_EQ(moved.OwnerList(), &target.Children());
  EXPECT_EQ(moved.Parent(), &target) << "the list's parent becomes the element's, so the source may go";
  EXPECT_EQ(moved.Value(), "2");

  // Appending to the list that holds it moves it to the end.
  target.Children().Append(x2);
  // Taking x2 out of position 1 closes the gap before it is put back at the end, so the count
  // stays three.
  EXPECT_EQ(EntryNames(target.Children()), (std::vector<std::string>{"m", "m", "x"}));
  EXPECT_EQ(source.Children().Lookup("x"), &x1);

  // A free element made by the caller.
  auto free = std::make_unique<TSimpleXMLElemComment>(&target);
  free->SetValue("c");
  // This overload takes ownership through the unique_ptr and returns a reference of the element's
  // own type, so the caller can go on using it after giving it away.
  TSimpleXMLElemComment& taken = target.Children().Append(std::move(free));
  EXPECT_EQ(target.Children().Item(3), &taken);
  EXPECT_EQ(taken.OwnerList(), &target.Children());
}

TEST_F(ModelTest, AppendRefusesWhatWouldOwnItself) {
  TSimpleXMLElem& a = rootList().Add("a");
  TSimpleXMLElem& b = a.Children().Add("b");
  // Here b lies below a, so the move would make a its own descendant and cut the pair off from the
  // root. The next two lines try the shorter loops: an element put into its own list, and the root
  // put into its own list.
  EXPECT_THROW(b.Children().Append(a), ESimpleXMLError);
  EXPECT_THROW(a.Children().Append(a), ESimpleXMLError);
  EXPECT_THROW(rootList().Append(doc.Root()), ESimpleXMLError);
  EXPECT_EQ(rootList().Item(0), &a);
  EXPECT_EQ(a.Children().Item(0), &b);

  auto loose = std::make_unique<TSimpleXMLElemClassic>(nullptr);
  // The list belongs to a child of loose, so accepting loose would leave the tree owning itself
  // with nobody outside to release it.
  TSimpleXMLElems& inner = loose->Children().Add("inner").Children();
  EXPECT_THROW(inner.Append(std::move(loose)), ESimpleXMLError);
  // Reading loose after std::move is deliberate: the refusal must come before the pointer is taken
  // over.
  ASSERT_NE(loose, nullptr) << "a refused element stays with the caller";
}

TEST_F(ModelTest, CountElementsAndFullName) {
  TSimpleXMLElem& a = rootList().Add("a");
  TSimpleXMLElem& b = rootList().Add("b");
  a.Children().Add("a1");
  b.Children().Add("b1");
  // The element itself is counted: the root, a, b, a1 and b1 make 5.
  EXPECT_EQ(doc.Root().CountElements(), 5);

  struct {
    const char* prefix;
    const char* name;
    const char* full;
  } const cases[] = {{"x", "a", "x:a"}, {"", "a", "a"}, {"x", "", "x:"}};
  for (const auto& c : cases) {
    TSimpleXMLElemClassic e(nullptr);
    e.SetName(c.name);
    e.SetPrefix(c.prefix);
    EXPECT_EQ(e.FullName(), c.full);
  }
}

// Text is true when it is "true" in any case or reads as a number other than zero, with blanks
// around it allowed. Other text is false, including "yes", "1,5" with its comma, and "inf".
TEST(ModelValues, BoolValue) {
  struct {
    const char* text;
    bool flag;
  } const cases[] = {{"-1", true},   {"1", true},    {"2", true},      {"true", true}, {"TRUE", true},
                     {"0.5", true},  {" 3 ", true},  {"0", false},     {"", false},    {"yes", false},
                     {"False", false}, {"0.0", false}, {"1,5", false}, {"inf", false}};
  for (const auto& c : cases) {
    TSimpleXMLElemClassic e(nullptr);
    e.SetValue(c.text);
    EXPECT_EQ(e.BoolValue(), c.flag) << '"' << c.text << '"';
  }
  TSimpleXMLElemClassic e(nullptr);
  e.SetBoolValue(true);
  // True is written as -1, which reads back as true because it is not zero.
  EXPECT_EQ(e.Value(), "-1");
  e.SetBoolValue(false);
  EXPECT_EQ(e.Value(), "0");
}

// Text that is not a whole number in the signed 64-bit range gives -1, so a result of -1 alone
// does not tell a failure from a stored "-1". Leading blanks are skipped but a trailing one fails;
// hexadecimal takes "$" or "0x" after an optional sign.
TEST(ModelValues, IntValue) {
  struct {
    const char* text;
    std::int64_t number;
  } const cases[] = {
      {"12", 12},       {"  12", 12},        {"+7", 7},         {"-5", -5},
      {"$1F", 31},      {"0x1f", 31},        {"-$10", -16},     {"0X10", 16},
      {"", -1},         {"abc", -1},         {"12 ", -1},       {"1.5", -1},
      {"$", -1},        {"-", -1},           {"9223372036854775807", 9223372036854775807LL},
      {"9223372036854775808", -1},           {"-9223372036854775808", INT64_MIN},
      {"$FFFFFFFFFFFFFFFF", -1},             {"$10000000000000000", -1},
  };
  for (const auto& c : cases) {
    TSimpleXMLElemClassic e(nullptr);
    e.SetValue(c.text);
    EXPECT_EQ(e.IntValue(), c.number) << '"' << c.text << '"';
  }
  TSimpleXMLElemClassic e(nullptr);
  e.SetIntValue(-5);
  EXPECT_EQ(e.Value(), "-5");
  // The smallest value has no positive counterpart in 64 bits, so it cannot be written by negating
  // it first.
  e.SetIntValue(INT64_MIN);
  EXPECT_EQ(e.Value(), "-9223372036854775808");
}

TEST(ModelDocument, IndentStringTakesOnlyBlanksAndTabs) {
  struct {
    const char* text;
    bool accepted;
  } const cases[] = {{"\t", true}, {"", true}, {"    ", true}, {" \t ", true},
                     {"ab", false}, {" x", false}, {"\n", false}};
  for (const auto& c : cases) {
    TSimpleXML doc;
    // A known indent is set first so that a refusal shows: a rejected string must leave the two
    // tabs in place, while an accepted empty string replaces them.
    doc.SetIndentString("\t\t");
    doc.SetIndentString(c.text);
    EXPECT_EQ(doc.IndentString(), c.accepted ? std::string(c.text) : std::string("\t\t")) << '"' << c.text << '"';
  }
}

TEST_F(ModelTest, ClearReleasesListsButKeepsNameAndValue) {
  TSimpleXMLElem& e = rootList().Add("e", "v");
  e.SetPrefix("p");
  e.Children().Add("c");
  e.Props().Add("a", "1");
  e.Clear();
  EXPECT_EQ(e.ChildCount(), 0);
  EXPECT_EQ(e.Props().Count(), 0);
  EXPECT_EQ(e.Name(), "e");
  EXPECT_EQ(e.Value(), "v");
  EXPECT_EQ(e.Prefix(), "p");
}

TEST_F(ModelTest, ListsComeIntoBeingOnFirstAccess) {
  TSimpleXMLElem& leaf = rootList().Add("leaf", "v");
  EXPECT_EQ(leaf.ChildrenIfAny(), nullptr);
  EXPECT_EQ(leaf.PropsIfAny(), nullptr);
  EXPECT_EQ(leaf.ChildCount(), 0);
  // This first call to Children() creates the list, which is why the null checks stand above it.
  EXPECT_EQ(leaf.Children().Parent(), &leaf);
  EXPECT_NE(leaf.ChildrenIfAny(), nullptr);
  EXPECT_EQ(leaf.Props().Parent(), &leaf);
}

TEST_F(ModelTest, AnyBytesAsNamesAndValues) {
  std::string allBytes;
  // The counter is an int because a char could not reach 256 and the loop would not end.
  for (int c = 0; c < 256; ++c) allBytes += static_cast<char>(c);
  std::string huge(1 << 20, '\xFF');
  TSimpleXMLElems& list = rootList();
  // The length is passed for the last name because a plain literal would stop at its first zero
  // byte and give an empty string.
  const std::string names[] = {"", allBytes, huge, std::string("\0\0", 2)};
  for (const std::string& name : names) {
    TSimpleXMLElem& e = list.Add(name, name);
    e.Props().Add(name, name);
    EXPECT_EQ(e.Value(), name);
    // For elements, a search by the empty name is left unasserted, while the attribute search
    // below covers the empty name too.
    if (!name.empty()) {
      EXPECT_EQ(list.Lookup(name), &e);
    }
    EXPECT_EQ(e.Props().Lookup(name)->Value(), name);
  }
  // Position 1 holds allBytes, the second name added. Its upper-case form must find the same
  // entry, so case folding has to cope with zero bytes and bytes above 127.
  EXPECT_EQ(list.Lookup(UpperCase(allBytes)), list.Item(1));
}

// The index must give exactly what a scan from the end would give, whatever happened before.
TEST(ModelIndex, AgreesWithAScanFromTheEndUnderRandomChanges) {
  TSimpleXML doc;
  TSimpleXMLElems& list = doc.Root().Children().Add("L").Children();
  TSimpleXMLElems& other = doc.Root().Children().Add("O").Children();
  // The seed is fixed and this generator's sequence is set by the C++ standard, so a failing step
  // number can be reproduced.
  std::mt19937 random(20261215);
  const char* pool[] = {"a", "A", "b", "B", "c", "item", "ITEM", "x"};
  auto scan = [&](const std::string& name) {
    for (int i = list.Count() - 1; i >= 0; --i)
      if (SameText(list.EntryName(i), name)) return i;
    return -1;
  };
  for (int step = 0; step < 10000; ++step) {
    std::string name = pool[random() % 8];
    switch (random() % 7) {
      case 0:
      case 1: list.Add(name); break;
      // The range runs to Count() inclusive, so some deletes miss on purpose, and the modulus is
      // never zero when the list is empty.
      case 2: list.Delete(static_cast<int>(random() % (list.Count() + 1))); break;
      case 3:
        if (list.Count() > 1) list.Item(static_cast<int>(random() % list.Count()))->SetName(name);
        break;
      case 4:
        if (list.Count() > 1) {
          // Append moves the element, so list loses an entry here and may get it back in case 5.
          // This exercises the index on removals and arrivals that do not go through Delete and
          // Add.
          other.Append(*list.Item(static_cast<int>(random() % list.Count())));
        }
        break;
      case 5:
        if (other.Count() > 0) list.Append(*other.Item(static_cast<int>(random() % other.Count())));
        break;
      default: break;
    }
    // Runs on steps that changed nothing as well, so the index is also checked when it is searched
    // repeatedly without a change between.
    ASSERT_EQ(list.IndexOf(name), scan(name)) << "step " << step;
  }
}

// With a million nested levels, one stack frame per level would be likely to exhaust the stack, so
// both release and CountElements have to cope with such depth. The count is 1000001 because the
// root is included.
TEST(ModelRelease, DeepChainIsReleasedWithoutRecursion) {
  auto doc = std::make_unique<TSimpleXML>();
  TSimpleXMLElem* e = &doc->Root();
  for (int i = 0; i < 1000000; ++i) e = &e->Children().Add("n");
  EXPECT_EQ(doc->Root().CountElements(), 1000001);
  doc.reset();

  // A deep subtree dropped from the middle of a list.
  TSimpleXML doc2;
  TSimpleXMLElem& top = doc2.Root().Children().Add("top");
  e = &top;
  for (int i = 0; i < 1000000; ++i) e = &e->Children().Add("n");
  // From here on top and e refer to released elements and must not be used.
  doc2.Root().Children().Delete(0);
  EXPECT_EQ(doc2.Root().ChildCount(), 0);
}

TEST(ModelDocument, OwnedByAComponent) {
  TComponent owner;
  TSimpleXML& doc = owner.Create<TSimpleXML>();
  EXPECT_EQ(doc.Owner(), &owner);
  doc.Root().Children().Add("a");
  // The document counts as one component of its owner; the elements inside it add nothing.
  EXPECT_EQ(owner.ComponentCount(), 1);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// A hint only saves a search: with or without it, and wherever it points, the position found is
// that of the last entry of the name.
TEST(ElemsIndexOfHint, FindsWhatASearchFinds) {
  TSimpleXML document;
  TSimpleXMLElems& list = document.Root().Children();
  for (int i = 0; i < 20; ++i) list.Add(std::to_string(i));
  struct Case {
    const char* name;
    int hint;
  };
  // The hints cover an exact hit, a neighbour, a negative index, one past the end (20 of 20
  // entries), a far miss, both ends of the list, and a name that is absent.
  const Case cases[] = {{"5", 5}, {"5", 6}, {"5", -1}, {"5", 20}, {"5", 1000}, {"19", 19}, {"x", 3}, {"0", 0}};
  auto check = [&](const char* stage) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(stage) + " " + c.name + " at " + std::to_string(c.hint));
      EXPECT_EQ(list.IndexOf(c.name, c.hint), list.IndexOf(c.name));
    }
  };
  check("distinct names");
  list.Add("5");  // now the later "5" is the one
  // The hint points at an entry that does bear the name, yet the answer is 20. A matching name at
  // the hint is not enough; the hinted entry must also be the last of that name.
  EXPECT_EQ(list.IndexOf("5", 5), 20);
  check("a name twice");
  list.Delete(20);
  EXPECT_EQ(list.IndexOf("5", 5), 5);
  list.RenameEntry(list.Item(7), "5");
  // Renaming entry 7 to "5" puts a later duplicate behind position 5, so a rename has to affect
  // hinted searches just as an added entry does.
  EXPECT_EQ(list.IndexOf("5", 5), 7);
  check("an entry renamed");

  int position = 3;
  // The position is both hint and result: it goes in as 3, a near miss, and comes back as 4. When
  // nothing is found, as with "new" below, it keeps its old value.
  EXPECT_EQ(list.LookupNear("4", position), list.Item(4));
  EXPECT_EQ(position, 4);
  EXPECT_EQ(list.LookupNear("new", position), nullptr);
  EXPECT_EQ(position, 4);
  // As Lookup does, a missing entry is made where the document says so.
  document.SetOptions(TSimpleXMLOptions{sxoAutoCreate});
  TSimpleXMLElem* made = list.LookupNear("new", position);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Name(), "new");
  // A created entry also updates the position, so the caller can use it as the next hint.
  EXPECT_EQ(list.Item(position), made);
}

// Caches of elements found by name check XmlTreeChangeCount: every change that can alter what a
// walk by names finds must advance it, including a load into a document that already had a tree.
TEST(ModelChangeCount, AdvancesOnEveryChangeAWalkCanSee) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing and work on the
    // document passed in.
    void (*change)(TSimpleXML&);
  };
  const Case cases[] = {
      {"add", [](TSimpleXML& d) { d.Root().Children().Add("c"); }},
      {"delete", [](TSimpleXML& d) { d.Root().Children().Delete("a"); }},
      {"rename an entry", [](TSimpleXML& d) { d.Root().Children().Item(0)->SetName("z"); }},
      {"rename the root", [](TSimpleXML& d) { d.Root().SetName("other"); }},
      {"clear a list", [](TSimpleXML& d) { d.Root().Children().Item(0)->Children().Clear(); }},
      {"append from elsewhere",
       [](TSimpleXML& d) { d.Root().Children().Append(*d.Root().Children().Item(0)->Children().Item(0)); }},
      {"load over the tree", [](TSimpleXML& d) { d.ReadFromString("<r><a><b/></a></r>"); }},
      {"load a deeper tree", [](TSimpleXML& d) { d.ReadFromString("<r><a><b><c><d/></c></b></a></r>"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSimpleXML doc;
    doc.ReadFromString("<r><a><b/><b2/></a><a2/></r>");
    // Read after the first load, since that load may itself advance the counter and would hide a
    // change that fails to.
    const std::uint64_t before = XmlTreeChangeCount();
    c.change(doc);
    // Tests for a difference rather than a step of one, because a single change such as a load may
    // advance the counter several times.
    EXPECT_NE(XmlTreeChangeCount(), before);
  }
}

}  // namespace
}  // namespace korvane
