// The XML storage's own roads through its virtual operations: removal through the existence
// test, listing through the list test, the path split under every primitive, binary values
// through the string primitives, the whole-content text and the options class (see
// ContractStorage.h).

#include "ContractStorage.h"

#include <gtest/gtest.h>

namespace korvane::contract {
namespace {

// Turns a function that plants answers into the preparation step of a row. Both arguments are
// captured by value, because the returned closure runs after this call has ended. The plant may be
// empty: Plant({}, true) switches AutoFlush on and plants nothing.
std::function<void(TStage&)> Plant(std::function<void(TPlants&)> plant, bool autoFlush = false) {
  return [=](TStage& st) {
    st.s.SetAutoFlush(autoFlush);
    if (plant) plant(st.s.Plants());
  };
}

// Gives the listed names as one comma text, so a row compares their order as well as their
// presence. For folders listsAsValues has no effect, since ListFolders takes no such argument.
std::string List(TStage& st, bool values, const char* path, bool listsAsValues) {
  TStringList names;
  if (values)
    st.s.ListValues(path, names, listsAsValues);
  else
    st.s.ListFolders(path, names);
  return names.CommaText();
}

TEST(XmlContractRoads, RemovalListingAndExistence) {
  // The operations whose calls these rows compare. An operation that is wanted in an expected call
  // list must be named here too.
  const std::vector<std::string> ops = {"RemoveValue", "RemoveFolder", "ValueExists", "EntryExists", "SplitPath",
                                        "ListValues",  "ListFolders",  "PathIsFolder", "Flush"};
  // Stored reads the outcome without adding to the log: when ValueExists is planted as false, the
  // expected calls end with ValueExists although Stored still runs and finds 12.
  auto removeA = [](TStage& st) { st.s.RemoveValue("\\A"); return Stored(st.s, "A"); };
  // X lies one level below the removed folder, so finding nothing there shows that the content
  // went with the folder.
  auto removeL = [](TStage& st) { st.s.RemoveFolder("\\L"); return Stored(st.s, "L\\X"); };
  // In the first row ValueExists splits the path once and the removal splits it again, hence two
  // SplitPath entries. A planted ValueExists replaces the base answer and its split: false ends
  // the removal there and A stays 12. With SplitPath planted as S, the removal takes S and leaves
  // A. For a list, ListValues hides Count, Item0 and Item1 and leaves X, but it does so on the
  // word of ValueExists: when that says false, the four names come back.
  const ContractRow rows[] = {
      {"RemoveValue asks ValueExists, then splits the path", {}, removeA, ops,
       {"RemoveValue(\\A)", "ValueExists(\\A)", "SplitPath(\\A)", "SplitPath(\\A)"}, "<none>"},
      {"RemoveValue, ValueExists says missing", Plant([](TPlants& p) { p.Result("ValueExists", false); }), removeA, ops,
       {"RemoveValue(\\A)", "ValueExists(\\A)"}, "12"},
      {"RemoveValue, ValueExists raises", Plant([](TPlants& p) { p.RaiseOther("ValueExists"); }), removeA, ops,
       {"RemoveValue(\\A)", "ValueExists(\\A)"}, "!EPlanted: planted ValueExists"},
      {"RemoveValue, SplitPath names another value", Plant([](TPlants& p) { p.Result("SplitPath", std::string("S")); }),
       [](TStage& st) { st.s.RemoveValue("\\A"); return Stored(st.s, "A") + "/" + Stored(st.s, "S"); }, ops,
       {"RemoveValue(\\A)", "ValueExists(\\A)", "SplitPath(\\A)", "SplitPath(\\A)"}, "12/<none>"},
      {"RemoveValue with AutoFlush", Plant({}, true), removeA, ops,
       {"RemoveValue(\\A)", "ValueExists(\\A)", "SplitPath(\\A)", "SplitPath(\\A)", "Flush()"}, "<none>"},
      {"RemoveFolder", {}, removeL, ops, {"RemoveFolder(\\L)"}, "<none>"},
      {"RemoveFolder with AutoFlush", Plant({}, true), removeL, ops, {"RemoveFolder(\\L)", "Flush()"}, "<none>"},
      {"ListValues of a list asks ValueExists of its Count", {},
       [](TStage& st) { return List(st, true, "\\L", true); }, ops, {"ListValues(\\L,1)", "ValueExists(\\L\\Count)", "SplitPath(\\L\\Count)"}, "X"},
      {"ListValues, ValueExists says no list", Plant([](TPlants& p) { p.Result("ValueExists", false); }),
       [](TStage& st) { return List(st, true, "\\L", true); }, ops, {"ListValues(\\L,1)", "ValueExists(\\L\\Count)"},
       "Count,Item0,Item1,X"},
      {"ListValues without ListsAsValues asks nothing", {}, [](TStage& st) { return List(st, true, "\\L", false); }, ops,
       {"ListValues(\\L,0)"}, "Count,Item0,Item1,X"},
      {"ListValues of a path that leads nowhere", {}, [](TStage& st) { return List(st, true, "\\Nowhere", true); }, ops,
       {"ListValues(\\Nowhere,1)", "ValueExists(\\Nowhere\\Count)", "SplitPath(\\Nowhere\\Count)"},
       "!EQuilException: Path 'Configuration\\Nowhere' does not exists"},
      {"ListFolders lists every child, whatever ListValues answers",
       Plant([](TPlants& p) { p.Result("ListValues", std::string("planted")); }),
       [](TStage& st) { return List(st, false, "\\L", false); }, ops, {"ListFolders(\\L)"}, "Count,Item0,Item1,X"},
      {"ListFolders, answered", Plant([](TPlants& p) { p.Result("ListFolders", std::string("F")); }),
       [](TStage& st) { return List(st, false, "\\L", false); }, ops, {"ListFolders(\\L)"}, "F"},
      {"PathIsFolder", {}, [](TStage& st) { return std::to_string(st.s.PathIsFolder("\\L", false)); }, ops,
       {"PathIsFolder(\\L,0)"}, "1"},
      {"EntryExists splits the path as ValueExists does", {},
       [](TStage& st) { return std::to_string(st.s.EntryExists("\\A")); }, ops, {"EntryExists(\\A)", "SplitPath(\\A)"},
       "1"},
      {"EntryExists, SplitPath names a missing value", Plant([](TPlants& p) { p.Result("SplitPath", std::string("Q")); }),
       [](TStage& st) { return std::to_string(st.s.EntryExists("\\A")); }, ops, {"EntryExists(\\A)", "SplitPath(\\A)"},
       "0"},
      {"ValueExists, SplitPath raises", Plant([](TPlants& p) { p.RaiseOther("SplitPath"); }),
       [](TStage& st) { return std::to_string(st.s.HasValue("A")); }, ops, {"ValueExists(\\A)", "SplitPath(\\A)"},
       "!EPlanted: planted SplitPath"},
  };
  // Every row needs the seeded content afresh: the first one removes A, and the next still expects
  // 12 in it.
  RunContractRows(rows, Seed);
}

// Every primitive splits its path with SplitPath, once; the value it names is the one used.
TEST(XmlContractRoads, ThePrimitivesSplitTheirPathsThroughSplitPath) {
  // ValueExists is watched as well because the Read calls ask it before they fetch, while the
  // Write calls and ReadBinary go straight to their primitive.
  const std::vector<std::string> ops = {"ValueExists", "FetchInteger", "FetchString", "StoreInteger", "StoreString",
                                        "StoreBinary", "FetchBinary", "SplitPath"};
  // Leads every split to S. A read of A then returns the text of S, and a write to A changes S
  // alone, which shows that the primitive uses the answer of SplitPath and not its own argument.
  auto other = [](TPlants& p) { p.Result("SplitPath", std::string("S")); };
  // ReadInteger logs two splits, one for ValueExists and one for FetchInteger. In the binary row
  // the split leads from S to A, whose text 12 is read as hex digits: one byte 0x12 is stored, so
  // the count is 1 and the second byte stays 00.
  const ContractRow rows[] = {
      {"ReadInteger", {}, [](TStage& st) { return std::to_string(st.s.ReadInteger("A", 7)); }, ops,
       {"ValueExists(\\A)", "SplitPath(\\A)", "FetchInteger(\\A,7)", "SplitPath(\\A)"}, "12"},
      {"ReadString, SplitPath names another value", Plant(other),
       [](TStage& st) { return st.s.ReadString("A", "def"); }, ops,
       {"ValueExists(\\A)", "SplitPath(\\A)", "FetchString(\\A,def)", "SplitPath(\\A)"}, "text"},
      {"WriteInteger, SplitPath names another value", Plant(other),
       [](TStage& st) { st.s.WriteInteger("A", 5); return Stored(st.s, "A") + "/" + Stored(st.s, "S"); }, ops,
       {"StoreInteger(\\A,5)", "SplitPath(\\A)"}, "12/5"},
      {"WriteString", {}, [](TStage& st) { st.s.WriteString("N", "n"); return Stored(st.s, "N"); }, ops,
       {"StoreString(\\N,n)", "SplitPath(\\N)"}, "n"},
      {"ReadBinary, SplitPath names another value", Plant([](TPlants& p) { p.Result("SplitPath", std::string("A")); }),
       [](TStage& st) {
         // Zeroed first, because one of the two bytes is not filled and is printed all the same.
         unsigned char b[2] = {};
         const std::int32_t n = st.s.ReadBinary("S", b, 2);
         return std::to_string(n) + ":" + Hex(b, 2);
       },
       ops, {"FetchBinary(\\S,2)", "FetchString(\\S,)", "SplitPath(\\S)"}, "1:1200"},
  };
  RunContractRows(rows, Seed);
}

// StoreBinary goes through this storage's StoreString and then flushes when a flush is due, as
// every changing primitive ends: with AutoFlush the change reaches the file even where the
// descendant's StoreString keeps it elsewhere.
TEST(XmlContractRoads, BinaryWritesFlushAfterStoreString) {
  // SplitPath is left out here, so the splits made below StoreString do not appear in the expected
  // calls.
  const std::vector<std::string> ops = {"StoreBinary", "StoreString", "Flush"};
  // The byte 0xAB reaches StoreString as the text AB, and Stored shows whether that text arrived
  // in the document.
  auto write = [](TStage& st) {
    const unsigned char bytes[] = {0xAB};
    st.s.StoreBinary("\\Bin", bytes, 1);
    return Stored(st.s, "Bin");
  };
  // With AutoFlush two flushes are due: StoreString ends with one and StoreBinary with its own.
  // When StoreString is skipped, its flush goes with it and one remains, while Bin is absent. In
  // the last row the planted text F has a single hex digit and still gives one byte, 0x0F.
  const ContractRow rows[] = {
      {"StoreBinary", {}, write, ops, {"StoreBinary(\\Bin,AB)", "StoreString(\\Bin,AB)"}, "AB"},
      {"StoreBinary with AutoFlush", Plant({}, true), write, ops,
       {"StoreBinary(\\Bin,AB)", "StoreString(\\Bin,AB)", "Flush()", "Flush()"}, "AB"},
      {"StoreBinary with AutoFlush, StoreString keeps it", Plant([](TPlants& p) { p.Skipped("StoreString"); }, true),
       write, ops, {"StoreBinary(\\Bin,AB)", "StoreString(\\Bin,AB)", "Flush()"}, "<none>"},
      {"FetchBinary through FetchString", Plant([](TPlants& p) { p.Result("FetchString", std::string("F")); }),
       [](TStage& st) {
         unsigned char b[1] = {};
         const std::int32_t n = st.s.FetchBinary("\\Bin", b, 1);
         return std::to_string(n) + ":" + Hex(b, 1);
       },
       {"FetchBinary", "FetchString"}, {"FetchBinary(\\Bin,1)", "FetchString(\\Bin,)"}, "1:0F"},
  };
  RunContractRows(rows, Seed);
}

// The whole content as text: no operation of the library goes through these two, not even a
// reload or a flush; called, they answer for the storage.
TEST(XmlContractRoads, StoreText) {
  const std::vector<std::string> ops = {"GetStoreText", "SetStoreText"};
  // A skipped SetStoreText leaves A at 12, so the text does not reach the document by another way.
  // In the last row Reload drops the seeded content and A is gone, yet neither text operation is
  // logged.
  const ContractRow rows[] = {
      {"GetStoreText", Plant([](TPlants& p) { p.Result("GetStoreText", std::string("<planted/>")); }),
       [](TStage& st) { return st.s.GetStoreText(); }, ops, {"GetStoreText()"}, "<planted/>"},
      {"SetStoreText", {},
       [](TStage& st) { st.s.SetStoreText("<Configuration><A>3</A></Configuration>"); return Stored(st.s, "A"); }, ops,
       {"SetStoreText(<Configuration><A>3</A></Configuration>)"}, "3"},
      {"SetStoreText, kept", Plant([](TPlants& p) { p.Skipped("SetStoreText"); }),
       [](TStage& st) { st.s.SetStoreText("<Configuration/>"); return Stored(st.s, "A"); }, ops,
       {"SetStoreText(<Configuration/>)"}, "12"},
      {"Reload and Flush", {}, [](TStage& st) { st.s.Flush(); st.s.Reload(); return Stored(st.s, "A"); }, ops, {},
       "<none>"},
  };
  RunContractRows(rows, Seed);
}

// A constructor reaches no override: a storage that overrides OptionsClass hands the same class
// to the constructor, which makes its options object from it; the override itself is met only
// where it is called.
TEST(XmlContractRoads, TheOptionsClassGoesThroughTheConstructor) {
  // Declared before the storage, so that the log is destroyed after the storage that reports to
  // it.
  TCallLog log;
  TContractXMLStorage storage(log);
  // While a base constructor runs, virtual calls do not reach the descendant, so the log must
  // still be empty here.
  EXPECT_EQ(log.Count("OptionsClass"), 0);
  TAppXMLStorageOptions& options = storage.StorageOptions();
  // The first parentheses call the override and get the class, the second make an object from it.
  // The pointer owns this second options object, which is separate from the one the storage holds.
  const std::unique_ptr<TCustomAppStorageOptions> made = storage.OptionsClass()();
  // typeid looks at the dynamic type through the reference, so this compares the class of the
  // object made and not the declared TAppXMLStorageOptions.
  EXPECT_EQ(typeid(options), typeid(TContractOptions));
  const TCustomAppStorageOptions& madeOptions = *made;
  EXPECT_EQ(typeid(madeOptions), typeid(options));
  // The single entry comes from the explicit call above; StorageOptions hands out the existing
  // object without asking OptionsClass.
  EXPECT_EQ(log.Calls(), std::vector<std::string>{"OptionsClass()"});
  EXPECT_EQ(storage.StorageOptions().OwningStorage(), &storage);
  // The switches of the descendant's options act on this storage's document.
  storage.StorageOptions().SetAutoEncodeValue(true);
  EXPECT_TRUE(storage.XmlDocument().Options().Contains(sxoAutoEncodeValue));

  // Options of another kind cannot serve an XML storage.
  try {
    // The function given here makes options of the base kind. The constructor has to raise by
    // itself, since no later call is made on the object.
    TAppXMLFileStorage wrong(&NewAppStorageOptions<TAppStorageOptions>);
    ADD_FAILURE() << "no exception";
  } catch (const EQuilAppStorageError& e) {
    EXPECT_EQ(e.Message(), "An XML storage needs options of the class TAppXMLStorageOptions, not TAppStorageOptions");
  }
}

}  // namespace
}  // namespace korvane::contract
