// Contract of the lists' virtual operations: TSimpleXMLElems (Clear, ReadFromStream,
// WriteToStream) and TSimpleXMLProps (Clear). A caller's list class is never an element's own
// list (an element makes its lists itself), so no load or write of a document reaches one: the
// document reads and writes through the library's lists alone, walking their entries directly.
// The roads are a caller's calls on its own list, and the readers that empty a list before they
// fill it: they go through its Clear. A list's destructor clears with its own class's Clear (C++
// cannot reach an override there); the rows check that documented form.
#include "ContractSupport.h"

#include <gtest/gtest.h>

#include "ReaderTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace korvane::contract {
namespace {

class LoggedElems : public TSimpleXMLElems {
public:
  using TSimpleXMLElems::TSimpleXMLElems;
  Act clear = Act::Delegate;
  Act read = Act::Delegate;
  Act write = Act::Delegate;

  void Clear() override {
    Note("Elems.Clear");
    if (clear == Act::Raise) throw Planted("Elems.Clear");
    if (clear == Act::Plant) return;  // keeps its entries
    TSimpleXMLElems::Clear();
  }
  std::string ReadFromStream(TStream& Stream, TSimpleXML* Document) override {
    Note(std::string("Elems.Read(") + (Document != nullptr ? "doc" : "none") + ")");
    if (read == Act::Raise) throw Planted("Elems.Read");
    if (read == Act::Plant) return "planted";
    return TSimpleXMLElems::ReadFromStream(Stream, Document);
  }
  void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) override {
    Note("Elems.Write('" + Indent + "', " + (Document != nullptr ? "doc" : "none") + ")");
    if (write == Act::Raise) throw Planted("Elems.Write");
    if (write == Act::Plant) {
      Stream.WriteText("PLANTED");
      return;
    }
    TSimpleXMLElems::WriteToStream(Stream, Indent, Document);
  }
};

class LoggedProps : public TSimpleXMLProps {
public:
  using TSimpleXMLProps::TSimpleXMLProps;
  Act clear = Act::Delegate;
  void Clear() override {
    Note("Props.Clear");
    if (clear == Act::Raise) throw Planted("Props.Clear");
    if (clear == Act::Plant) return;
    TSimpleXMLProps::Clear();
  }
};

std::string Names(const TSimpleXMLElems& list) {
  std::string out;
  for (int i = 0; i < list.Count(); ++i) out += (i ? "," : "") + std::string(list.Item(i)->Name());
  return out;
}

std::string Names(const TSimpleXMLProps& props) {
  std::string out;
  for (int i = 0; i < props.Count(); ++i) out += (i ? "," : "") + props.Item(i)->Name();
  return out;
}

// One row per (operation, road); each runs the road under the three acts of the operation.
struct ListRow {
  const char* operation;
  const char* road;
  // Runs the road on a list holding "old" (attribute lists: attribute "old"); returns what the
  // caller sees: the result, and the list's entries after.
  std::function<std::string(Act)> run;
  std::vector<std::string> calls;
  std::string delegated;  // what the caller sees when the override passes on to its base
  std::string planted;    // ... when it gives its own result
  std::string raised;     // the error the caller gets when it raises
};

std::string RunElems(Act clear, Act read, Act write, const std::function<std::string(LoggedElems&)>& road) {
  Log().clear();
  TSimpleXMLElemClassic parent(nullptr);
  LoggedElems list(&parent);
  list.Add("old");
  list.clear = clear;
  list.read = read;
  list.write = write;
  return road(list);
}

std::string RunProps(Act clear, const std::function<std::string(LoggedProps&)>& road) {
  Log().clear();
  TSimpleXMLElemClassic parent(nullptr);
  LoggedProps props(&parent);
  props.Add("old", "1");
  props.clear = clear;
  return road(props);
}

auto ReadList = [](LoggedElems& l) {
  TStringStream stream("<a/>t<b>1</b></p>");
  const std::string end = l.ReadFromStream(stream, nullptr);
  return "</" + end + "> " + Names(l);
};
auto WriteList = [](LoggedElems& l) {
  TStringStream stream;
  l.WriteToStream(stream, "#", nullptr);
  return stream.DataString();
};
auto ReadProps = [](LoggedProps& p) {
  TStringStream stream(" a='1' b=\"2\"/>");
  p.ReadFromStream(stream);
  return Names(p);
};

const ListRow kRows[] = {
    {"Elems.Clear", "ExplicitCall",
     [](Act a) {
       return RunElems(a, Act::Delegate, Act::Delegate, [](LoggedElems& l) {
         static_cast<TSimpleXMLElems&>(l).Clear();
         return Names(l);
       });
     },
     {"Elems.Clear"}, "", "old", "planted by Elems.Clear"},
    // The child list's reader empties the list first, through its Clear.
    {"Elems.Clear", "ListRead", [](Act a) { return RunElems(a, Act::Delegate, Act::Delegate, ReadList); },
     {"Elems.Read(none)", "Elems.Clear"}, "</p> a,,b", "</p> old,a,,b", "planted by Elems.Clear"},
    {"Elems.ReadFromStream", "ExplicitCall", [](Act a) { return RunElems(Act::Delegate, a, Act::Delegate, ReadList); },
     {"Elems.Read(none)", "Elems.Clear"}, "</p> a,,b", "</planted> old", "planted by Elems.Read"},
    {"Elems.WriteToStream", "ExplicitCall",
     [](Act a) { return RunElems(Act::Delegate, Act::Delegate, a, WriteList); }, {"Elems.Write('#', none)"},
     "#<old/>\r\n", "PLANTED", "planted by Elems.Write"},
    {"Props.Clear", "ExplicitCall",
     [](Act a) {
       return RunProps(a, [](LoggedProps& p) {
         static_cast<TSimpleXMLProps&>(p).Clear();
         return Names(p);
       });
     },
     {"Props.Clear"}, "", "old", "planted by Props.Clear"},
    // The attribute list's reader empties the list first, through its Clear.
    {"Props.Clear", "PropsRead", [](Act a) { return RunProps(a, ReadProps); }, {"Props.Clear"}, "a,b", "old,a,b",
     "planted by Props.Clear"},
};

void PrintTo(const ListRow& r, std::ostream* os) { *os << r.operation << " " << r.road; }

class ListContract : public ::testing::TestWithParam<ListRow> {};

TEST_P(ListContract, RoadGoesThroughTheOverride) {
  const ListRow& row = GetParam();
  const std::string prefix = std::string(row.operation).substr(0, 6);  // "Elems." or "Props."
  EXPECT_EQ(row.run(Act::Delegate), row.delegated);
  EXPECT_EQ(Calls(prefix), row.calls);
  EXPECT_EQ(row.run(Act::Plant), row.planted);
  // The planted read gives its result without reading, so it empties nothing.
  if (std::string(row.operation) != "Elems.ReadFromStream") {
    EXPECT_EQ(Calls(prefix), row.calls);
  }
  EXPECT_EQ(PlantedErrorOf([&] { row.run(Act::Raise); }), row.raised);
}

INSTANTIATE_TEST_SUITE_P(Table, ListContract, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ListRow>& info) {
                           std::string name = std::string(info.param.operation) + "_" + info.param.road;
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

// Release: the destructor clears with the list's own class's Clear; the override is not reached
// and the entries go all the same.
TEST(ListContractRelease, DestructorClearsWithoutTheOverride) {
  Log().clear();
  {
    TSimpleXMLElemClassic parent(nullptr);
    LoggedElems list(&parent);
    list.Add("old");
    LoggedProps props(&parent);
    props.Add("old", "1");
  }
  EXPECT_EQ(Log(), std::vector<std::string>{});
}

}  // namespace
}  // namespace korvane::contract
