// Contract of the seven element kinds' virtual operations, Clear, ReadFromStream and
// WriteToStream: a caller's class derived from any kind is written through its own WriteToStream,
// whatever writes it (the document to a string, a stream or a file, with or without progress, in
// its tree or its prolog; its parent element's writer; its list's writer), although the writers
// handle the library's own kinds themselves. Releasing it runs its own destructor, although a
// document's tree of the library's own kinds goes with its memory at once.
#include "ContractSupport.h"

#include <gtest/gtest.h>

#include "ReaderTestSupport.h"
#include "support/TempFolder.h"

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace korvane::contract {
namespace {

// How a logged element acts; shared by the kinds so that a test can set it on any of them.
struct ElemActs {
  virtual ~ElemActs() = default;
  Act clear = Act::Delegate;
  Act read = Act::Delegate;
  Act write = Act::Delegate;
};

template <class Kind>
class Logged : public Kind, public ElemActs {
public:
  Logged(TSimpleXMLElem* parent, const char* kind) : Kind(parent), kind_(kind) {}
  ~Logged() override { Note(std::string(kind_) + ".~"); }

  void Clear() override {
    Note(std::string(kind_) + ".Clear");
    if (clear == Act::Raise) throw Planted(std::string(kind_) + ".Clear");
    if (clear == Act::Plant) return;  // keeps its lists
    Kind::Clear();
  }
  void ReadFromStream(TStream& Stream, TSimpleXML* Document) override {
    Note(std::string(kind_) + ".Read(" + (Document != nullptr ? "doc" : "none") + ")");
    if (read == Act::Raise) throw Planted(std::string(kind_) + ".Read");
    if (read == Act::Plant) {
      this->SetValue("planted");
      return;
    }
    Kind::ReadFromStream(Stream, Document);
  }
  void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) override {
    Note(std::string(kind_) + ".Write('" + Indent + "', " + (Document != nullptr ? "doc" : "none") + ")");
    if (write == Act::Raise) throw Planted(std::string(kind_) + ".Write");
    if (write == Act::Plant) {
      Stream.WriteText("PLANTED\r\n");
      return;
    }
    Kind::WriteToStream(Stream, Indent, Document);
  }

private:
  const char* kind_;
};

struct KindInfo {
  const char* name;
  std::function<std::unique_ptr<TSimpleXMLElem>(TSimpleXMLElem*)> make;  // with its content set
  std::string written;  // what the kind's own writer writes for it, after the indent
  bool inProlog;        // the model keeps this kind in a prolog
  std::string input;    // a construct of the kind, for its reader
  std::string read;     // Dump of the element after reading it
};

template <class Kind>
std::unique_ptr<TSimpleXMLElem> MakeLogged(TSimpleXMLElem* parent, const char* name) {
  return std::make_unique<Logged<Kind>>(parent, name);
}

const KindInfo kKinds[] = {
    {"Classic",
     [](TSimpleXMLElem* p) {
       auto e = MakeLogged<TSimpleXMLElemClassic>(p, "Classic");
       e->SetName("k");
       e->SetValue("v");
       return e;
     },
     "<k>v</k>\r\n", false, "<k a='1'>v</k>", "k(a=1)=\"v\""},
    {"Text",
     [](TSimpleXMLElem* p) {
       auto e = MakeLogged<TSimpleXMLElemText>(p, "Text");
       e->SetValue("v");
       return e;
     },
     "v\r\n", false, "v  w<", "#text\"v w\""},
    {"Comment",
     [](TSimpleXMLElem* p) {
       auto e = MakeLogged<TSimpleXMLElemComment>(p, "Comment");
       e->SetValue("v");
       return e;
     },
     "<!--v-->\r\n", true, "<!--v-->", "#comment\"v\""},
    {"CData",
     [](TSimpleXMLElem* p) {
       auto e = MakeLogged<TSimpleXMLElemCData>(p, "CData");
       e->SetValue("v");
       return e;
     },
     "<![CDATA[v]]>\r\n", false, "<![CDATA[v]]>", "#cdata\"v\""},
    {"Header", [](TSimpleXMLElem* p) { return MakeLogged<TSimpleXMLElemHeader>(p, "Header"); },
     "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n", true, "<?xml version='2.0' standalone='yes'?>",
     "?xml(2.0,,yes)"},
    {"DocType",
     [](TSimpleXMLElem* p) {
       auto e = MakeLogged<TSimpleXMLElemDocType>(p, "DocType");
       e->SetValue("v");
       return e;
     },
     "<!DOCTYPE v>\r\n", true, "<!DOCTYPE v [ <!ENTITY x '>'> ]>", "!DOCTYPE\"v [ <!ENTITY x '>'> ]\""},
    {"Sheet",
     [](TSimpleXMLElem* p) {
       auto e = MakeLogged<TSimpleXMLElemSheet>(p, "Sheet");
       e->Props().Add("href", "v");
       return e;
     },
     "<?xml-stylesheet href=\"v\"?>\r\n", true, "<?xml-stylesheet href='v'?>", "?sheet(href=v)"},
};

void PrintTo(const KindInfo& k, std::ostream* os) { *os << k.name; }

ElemActs& ActsOf(TSimpleXMLElem& element) { return dynamic_cast<ElemActs&>(element); }

// --- WriteToStream ----------------------------------------------------------------------------

// The document: root r, below it p, whose children are a, the caller's element, b. Roads in the
// prolog put the caller's element after a comment instead, before a root r without children.
struct Fixture {
  TSimpleXML doc;
  TSimpleXMLElem* element = nullptr;
  TSimpleXMLElemClassic* p = nullptr;
  Fixture(const KindInfo& kind, bool prolog) {
    doc.Root().SetName("r");
    if (prolog) {
      doc.Prolog().Add(std::make_unique<TSimpleXMLElemComment>(nullptr)).SetValue("c");
      element = &doc.Prolog().Add(kind.make(nullptr));
      return;
    }
    p = &doc.Root().Children().Add("p");
    p->Children().Add("a");
    element = &p->Children().Append(kind.make(p));
    p->Children().Add("b");
  }
};

struct WriteRoad {
  const char* name;
  bool prolog;
  std::string call;  // the call the caller's element gets, after "<kind>."
  // Writes and returns the text; Text stands for what the element writes.
  std::function<std::string(Fixture&)> write;
  std::function<std::string(const std::string& element)> expected;
};

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n";

const WriteRoad kWriteRoads[] = {
    {"DocumentToString", false, "Write('    ', none)", [](Fixture& f) { return f.doc.WriteToString(); },
     [](const std::string& e) {
       return kDecl + "<r>\r\n  <p>\r\n    <a/>\r\n" + e + "    <b/>\r\n  </p>\r\n</r>\r\n";
     }},
    {"DocumentToStreamWithProgress", false, "Write('    ', doc)",
     [](Fixture& f) {
       f.doc.SetOnSaveProgress([](TSimpleXML&, std::int32_t, std::int32_t) {});
       TStringStream stream;
       f.doc.WriteToStream(stream);
       return stream.DataString();
     },
     [](const std::string& e) {
       return kDecl + "<r>\r\n  <p>\r\n    <a/>\r\n" + e + "    <b/>\r\n  </p>\r\n</r>\r\n";
     }},
    {"DocumentToFileFromProlog", true, "Write('', none)",
     [](Fixture& f) {
       testing::TempFolder folder{"contract"};
       const std::string file = folder.File("out.xml");
       f.doc.WriteToFile(file);
       return testing::ReadFileBytes(file);
     },
     [](const std::string& e) { return "<!--c-->\r\n" + e + "<r/>\r\n"; }},
    {"PrologToStreamWithDocument", true, "Write('', doc)",
     [](Fixture& f) {
       TStringStream stream;
       f.doc.Prolog().WriteToStream(stream, &f.doc);
       return stream.DataString();
     },
     [](const std::string& e) { return "<!--c-->\r\n" + e; }},
    // The parent's own writer gives its children its indent and one level more.
    {"ParentElementWriter", false, "Write('>  ', none)",
     [](Fixture& f) {
       TStringStream stream;
       f.p->WriteToStream(stream, ">", nullptr);
       return stream.DataString();
     },
     [](const std::string& e) { return "><p>\r\n>  <a/>\r\n" + e + ">  <b/>\r\n></p>\r\n"; }},
    {"ChildListWriter", false, "Write('#', doc)",
     [](Fixture& f) {
       TStringStream stream;
       f.p->Children().WriteToStream(stream, "#", &f.doc);
       return stream.DataString();
     },
     [](const std::string& e) { return "#<a/>\r\n" + e + "#<b/>\r\n"; }},
};

void PrintTo(const WriteRoad& r, std::ostream* os) { *os << r.name; }

using WriteParam = std::tuple<KindInfo, WriteRoad>;
class ElementWriteContract : public ::testing::TestWithParam<WriteParam> {
protected:
  void SetUp() override { Log().clear(); }
};

TEST_P(ElementWriteContract, AsksCallersElementOnce) {
  const KindInfo& kind = std::get<0>(GetParam());
  const WriteRoad& road = std::get<1>(GetParam());
  const std::string call = std::string(kind.name) + "." + road.call;
  // Its own writer, reached with the indent and document of its place; the text is the kind's.
  {
    Fixture f(kind, road.prolog);
    const std::string text = road.write(f);
    EXPECT_EQ(Calls(kind.name), std::vector<std::string>{call});
    const std::string indent = road.call.substr(7, road.call.find('\'', 7) - 7);
    const std::string own = std::string(kind.name) == "DocType" ? kind.written : indent + kind.written;
    EXPECT_EQ(text, road.expected(own));
  }
  // What it writes is what lands, in its place.
  {
    Log().clear();
    Fixture f(kind, road.prolog);
    ActsOf(*f.element).write = Act::Plant;
    EXPECT_EQ(road.write(f), road.expected("PLANTED\r\n"));
    EXPECT_EQ(Calls(kind.name), std::vector<std::string>{call});
  }
  // What it raises is what the caller gets.
  {
    Log().clear();
    Fixture f(kind, road.prolog);
    ActsOf(*f.element).write = Act::Raise;
    EXPECT_EQ(PlantedErrorOf([&] { road.write(f); }), "planted by " + std::string(kind.name) + ".Write");
    EXPECT_EQ(Calls(kind.name), std::vector<std::string>{call});
  }
}

// Prolog roads only for the kinds the model keeps in a prolog.
std::vector<WriteParam> WriteRows() {
  std::vector<WriteParam> rows;
  for (const KindInfo& kind : kKinds)
    for (const WriteRoad& road : kWriteRoads)
      if (!road.prolog || kind.inProlog) rows.emplace_back(kind, road);
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Table, ElementWriteContract, ::testing::ValuesIn(WriteRows()),
                         [](const ::testing::TestParamInfo<WriteParam>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// --- ReadFromStream ---------------------------------------------------------------------------
// No load of a document reaches a caller's element: the readers fill only elements they make
// themselves, and the root is always the document's own. The one road is the caller's own call
// through the element kind's interface; the override gets the stream and the document as given.

class ElementReadContract : public ::testing::TestWithParam<KindInfo> {
protected:
  void SetUp() override { Log().clear(); }
};

TEST_P(ElementReadContract, ReadGoesThroughTheOverride) {
  const KindInfo& kind = GetParam();
  TSimpleXML doc;
  doc.SetOnValueParsed([](TSimpleXML&, const std::string&, const std::string&) {});
  const std::string call = std::string(kind.name) + ".Read(doc)";
  {
    auto element = kind.make(nullptr);
    TStringStream stream(kind.input + "<tail/>");
    element->ReadFromStream(stream, &doc);
    EXPECT_EQ(Calls(kind.name), std::vector<std::string>{call});
    EXPECT_EQ(readertest::Dump(*element), kind.read);
    // The kind's reader leaves the stream on the byte after its construct ("<" of a text's end).
    const std::size_t end = std::string(kind.name) == "Text" ? kind.input.size() - 1 : kind.input.size();
    EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(end));
  }
  {
    Log().clear();
    auto element = kind.make(nullptr);
    ActsOf(*element).read = Act::Plant;
    TStringStream stream(kind.input);
    element->ReadFromStream(stream, &doc);
    EXPECT_EQ(element->Value(), "planted");
    EXPECT_EQ(Calls(kind.name), std::vector<std::string>{call});
  }
  {
    Log().clear();
    auto element = kind.make(nullptr);
    ActsOf(*element).read = Act::Raise;
    TStringStream stream(kind.input);
    EXPECT_EQ(PlantedErrorOf([&] { element->ReadFromStream(stream, &doc); }),
              "planted by " + std::string(kind.name) + ".Read");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ElementReadContract, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Clear and release ------------------------------------------------------------------------
// Clear is reached virtually only by a call of the caller's own: the library's roads that empty
// an element (its parent cleared, its entry deleted, its document loaded again or released) release
// it, and a destructor cannot reach an override: the element's destructor clears with its own
// class's Clear. Those rows check that documented form: the caller's destructor runs, once, and the
// override of Clear is not called.

struct ClearRoad {
  const char* name;
  std::function<void(std::unique_ptr<TSimpleXML>&, TSimpleXMLElemClassic& parent, TSimpleXMLElem& element)> run;
  std::vector<std::string> calls;  // after "<kind>."
};

const ClearRoad kClearRoads[] = {
    {"ExplicitClear", [](auto&, auto&, TSimpleXMLElem& e) { e.Clear(); }, {"Clear"}},
    {"ParentCleared", [](auto&, TSimpleXMLElemClassic& p, auto&) { p.Clear(); }, {"~"}},
    {"ParentListCleared", [](auto&, TSimpleXMLElemClassic& p, auto&) { p.Children().Clear(); }, {"~"}},
    {"EntryDeleted", [](auto&, TSimpleXMLElemClassic& p, auto&) { p.Children().Delete(0); }, {"~"}},
    {"EntryDeletedByName", [](auto&, TSimpleXMLElemClassic& p, auto&) { p.Children().Delete("k"); }, {"~"}},
    {"DocumentLoaded", [](std::unique_ptr<TSimpleXML>& d, auto&, auto&) { d->ReadFromString("<r/>"); }, {"~"}},
    {"DocumentReleased", [](std::unique_ptr<TSimpleXML>& d, auto&, auto&) { d.reset(); }, {"~"}},
};

void PrintTo(const ClearRoad& r, std::ostream* os) { *os << r.name; }

using ClearParam = std::tuple<KindInfo, ClearRoad>;
class ElementClearContract : public ::testing::TestWithParam<ClearParam> {
protected:
  void SetUp() override { Log().clear(); }
};

TEST_P(ElementClearContract, ClearOrReleaseReachesTheCallersClass) {
  const KindInfo& kind = std::get<0>(GetParam());
  const ClearRoad& road = std::get<1>(GetParam());
  std::vector<std::string> expected;
  for (const std::string& call : road.calls) expected.push_back(std::string(kind.name) + "." + call);
  auto run = [&](Act act) {
    Log().clear();
    auto doc = std::make_unique<TSimpleXML>();
    doc->Root().SetName("r");
    TSimpleXMLElemClassic& p = doc->Root().Children().Add("p");
    std::unique_ptr<TSimpleXMLElem> made = kind.make(&p);
    made->SetName("k");
    TSimpleXMLElem& element = p.Children().Append(std::move(made));
    element.Children().Add("child");
    element.Props().Add("attr", "1");
    ActsOf(element).clear = act;
    const std::string before = std::to_string(element.ChildCount()) + "/" + std::to_string(element.Props().Count());
    road.run(doc, p, element);
    // The element is gone unless the road was a Clear of its own.
    const bool kept = road.calls.front() == "Clear";
    std::vector<std::string> own = Calls(kind.name);
    EXPECT_EQ(own, expected);
    if (!kept) return std::string("released");
    const std::string after = std::to_string(element.ChildCount()) + "/" + std::to_string(element.Props().Count());
    return after == before ? std::string("unchanged") : after;
  };
  const bool kept = road.calls.front() == "Clear";
  // The base class's Clear empties both lists; an override's own result stands.
  EXPECT_EQ(run(Act::Delegate), kept ? "0/0" : "released");
  EXPECT_EQ(run(Act::Plant), kept ? "unchanged" : "released");
  if (kept) {
    EXPECT_EQ(PlantedErrorOf([&] { run(Act::Raise); }), "planted by " + std::string(kind.name) + ".Clear");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ElementClearContract,
                         ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::ValuesIn(kClearRoads)),
                         [](const ::testing::TestParamInfo<ClearParam>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A class that adds nothing to a kind lives in the document's memory like the kind itself; the
// document's tree still goes element by element once it holds one, so that its destructor runs.
template <class Kind>
class SameSize : public Kind {
public:
  using Kind::Kind;
  ~SameSize() override { Note("SameSize.~"); }
};
static_assert(sizeof(SameSize<TSimpleXMLElemClassic>) == sizeof(TSimpleXMLElem));

struct SameSizeRow {
  const char* name;
  std::function<void(TSimpleXMLElems&)> append;
};

const SameSizeRow kSameSize[] = {
    {"Classic", [](TSimpleXMLElems& l) { l.Append(l.MakeElement<SameSize<TSimpleXMLElemClassic>>()); }},
    {"Text", [](TSimpleXMLElems& l) { l.Append(l.MakeElement<SameSize<TSimpleXMLElemText>>()); }},
    {"Comment", [](TSimpleXMLElems& l) { l.Append(l.MakeElement<SameSize<TSimpleXMLElemComment>>()); }},
    {"CData", [](TSimpleXMLElems& l) { l.Append(l.MakeElement<SameSize<TSimpleXMLElemCData>>()); }},
};

class ElementReleaseInArena : public ::testing::TestWithParam<SameSizeRow> {
protected:
  void SetUp() override { Log().clear(); }
};

TEST_P(ElementReleaseInArena, DestructorRunsOnReleaseAndReload) {
  for (bool reload : {false, true}) {
    Log().clear();
    auto doc = std::make_unique<TSimpleXML>();
    doc->Root().SetName("r");
    GetParam().append(doc->Root().Children().Add("p").Children());
    if (reload)
      doc->ReadFromString("<r/>");
    else
      doc.reset();
    EXPECT_EQ(Log(), std::vector<std::string>{"SameSize.~"}) << (reload ? "reload" : "release");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ElementReleaseInArena, ::testing::ValuesIn(kSameSize),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::contract
