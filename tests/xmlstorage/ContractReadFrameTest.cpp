// The read frame of integers and strings, the existence tests and the routing to a sub-storage,
// as a descendant of the XML file storage meets them (see ContractStorage.h).

#include "ContractStorage.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace korvane::contract {
namespace {

// The first option decides whether a missing value yields the default without a Fetch; the second,
// whether an EConvertError from the Fetch primitive is turned into the default. Other exceptions
// pass through either way.
void Defaults(TStage& st, bool notExists, bool convertError) {
  st.s.StorageOptions().SetDefaultIfValueNotExists(notExists);
  st.s.StorageOptions().SetDefaultIfReadConvertError(convertError);
}

// Builds the setup step of a row. Everything is captured by value, since the returned function
// runs when its row does, long after the arguments of this call are gone.
std::function<void(TStage&)> With(bool notExists, bool convertError, std::function<void(TPlants&)> plant = {}) {
  return [=](TStage& st) {
    Defaults(st, notExists, convertError);
    // Many rows plant nothing, and calling an empty std::function would throw
    // std::bad_function_call.
    if (plant) plant(st.s.Plants());
  };
}

// The default 7 differs from the stored 12, so the result alone tells whether the value or the
// default came back.
std::string ReadA(TStage& st) { return std::to_string(st.s.ReadInteger("A", 7)); }
// Nothing is stored under Z, so this takes the road of a missing value.
std::string ReadZ(TStage& st) { return std::to_string(st.s.ReadInteger("Z", 7)); }
std::string ReadS(TStage& st) { return st.s.ReadString("S", "def"); }
std::string ReadMissingString(TStage& st) { return st.s.ReadString("Z", "def"); }

// Lists the operations in the order the frame reaches them. The rows compare the filtered log with
// their expected calls, so an extra or repeated call to one of these fails the row.
const std::vector<std::string> kIntegerOps = {"ReadIntegerAt", "ValueExists", "FetchInteger"};
const std::vector<std::string> kStringOps = {"ReadStringAt", "ValueExists", "FetchString"};

// ReadInteger and ReadString of an existing value: the frame asks ValueExists, then the Fetch
// primitive once; what the primitive answers or raises is what the caller meets.
TEST(XmlContractReadFrame, IntegersAndStrings) {
  // The caller's "A" arrives as "\A", an absolute path, and the default 7 is handed down through
  // both ReadIntegerAt and FetchInteger.
  const std::vector<std::string> intExisting = {"ReadIntegerAt(\\A,7)", "ValueExists(\\A)", "FetchInteger(\\A,7)"};
  // With DefaultIfValueNotExists on, the frame stops after ValueExists and returns the default
  // itself.
  const std::vector<std::string> intMissing = {"ReadIntegerAt(\\Z,7)", "ValueExists(\\Z)"};
  // With the option off, the frame goes on to the Fetch primitive although the value is missing.
  // The primitive then decides: the library's own raises, while a planted one may answer, and its
  // answer counts.
  const std::vector<std::string> intMissingFetched = {"ReadIntegerAt(\\Z,7)", "ValueExists(\\Z)", "FetchInteger(\\Z,7)"};
  const std::vector<std::string> strExisting = {"ReadStringAt(\\S,def)", "ValueExists(\\S)", "FetchString(\\S,def)"};
  const std::vector<std::string> strMissing = {"ReadStringAt(\\Z,def)", "ValueExists(\\Z)"};
  // The string counterpart of intMissingFetched. Here too a planted answer such as "made up"
  // reaches the caller, though nothing is stored under the path.
  const std::vector<std::string> strMissingFetched = {"ReadStringAt(\\Z,def)", "ValueExists(\\Z)",
                                                      "FetchString(\\Z,def)"};
  // The rows separate the layers by planting an answer or an exception in one of them at a time.
  // An EConvertError raised by FetchInteger becomes 7 when the option is on, but the same class
  // raised by ReadIntegerAt passes through, because the frame that catches it is inside
  // ReadIntegerAt. An exception from ValueExists is not turned into a default either, even with
  // both options on. The write rows read the value back: 12 or "text" there means that the write
  // did not arrive.
  const ContractRow rows[] = {
      // ---- ReadInteger -> ReadIntegerAt -> ValueExists, FetchInteger
      {"ReadInteger existing", With(true, false), ReadA, kIntegerOps, intExisting, "12"},
      {"ReadInteger existing, FetchInteger answers", With(true, false, [](TPlants& p) { p.Result("FetchInteger", std::int32_t{4242}); }),
       ReadA, kIntegerOps, intExisting, "4242"},
      {"ReadInteger existing, FetchInteger raises EConvertError, DefaultIfReadConvertError on",
       With(true, true, [](TPlants& p) { p.RaiseConvert("FetchInteger"); }), ReadA, kIntegerOps, intExisting, "7"},
      {"ReadInteger existing, FetchInteger raises EConvertError, DefaultIfReadConvertError off",
       With(true, false, [](TPlants& p) { p.RaiseConvert("FetchInteger"); }), ReadA, kIntegerOps, intExisting,
       "!EConvertError: planted FetchInteger"},
      {"ReadInteger existing, FetchInteger raises another exception, DefaultIfReadConvertError on",
       With(true, true, [](TPlants& p) { p.RaiseOther("FetchInteger"); }), ReadA, kIntegerOps, intExisting,
       "!EPlanted: planted FetchInteger"},
      {"ReadInteger existing, DefaultIfValueNotExists off", With(false, false), ReadA, kIntegerOps, intExisting, "12"},
      {"ReadInteger missing, DefaultIfValueNotExists on", With(true, false), ReadZ, kIntegerOps, intMissing, "7"},
      {"ReadInteger missing, DefaultIfValueNotExists off", With(false, false), ReadZ, kIntegerOps, intMissingFetched,
       "!EQuilException: Path '\\Z' does not exists"},
      {"ReadInteger missing, DefaultIfValueNotExists off, FetchInteger answers",
       With(false, true, [](TPlants& p) { p.Result("FetchInteger", std::int32_t{99}); }), ReadZ, kIntegerOps,
       intMissingFetched, "99"},
      {"ReadInteger missing, DefaultIfValueNotExists off, FetchInteger raises EConvertError, DefaultIfReadConvertError on",
       With(false, true, [](TPlants& p) { p.RaiseConvert("FetchInteger"); }), ReadZ, kIntegerOps, intMissingFetched,
       "7"},
      {"ReadInteger existing, ValueExists says missing", With(true, false, [](TPlants& p) { p.Result("ValueExists", false); }),
       ReadA, kIntegerOps, {"ReadIntegerAt(\\A,7)", "ValueExists(\\A)"}, "7"},
      {"ReadInteger missing, ValueExists says present",
       With(true, false,
            [](TPlants& p) {
              // The frame trusts this answer without looking further: Z holds nothing, and still
              // FetchInteger is called as for an existing value.
              p.Result("ValueExists", true);
              // Gives the Fetch primitive something to return for a path with no value, so 55
              // proves that its answer was used and not the default 7.
              p.Result("FetchInteger", std::int32_t{55});
            }),
       ReadZ, kIntegerOps, intMissingFetched, "55"},
      {"ReadInteger existing, ValueExists raises", With(true, true, [](TPlants& p) { p.RaiseOther("ValueExists"); }),
       ReadA, kIntegerOps, {"ReadIntegerAt(\\A,7)", "ValueExists(\\A)"}, "!EPlanted: planted ValueExists"},
      {"ReadInteger, ReadIntegerAt answers", With(true, false, [](TPlants& p) { p.Result("ReadIntegerAt", std::int32_t{31}); }),
       ReadA, kIntegerOps, {"ReadIntegerAt(\\A,7)"}, "31"},
      {"ReadInteger, ReadIntegerAt raises", With(true, true, [](TPlants& p) { p.RaiseConvert("ReadIntegerAt"); }),
       ReadA, kIntegerOps, {"ReadIntegerAt(\\A,7)"}, "!EConvertError: planted ReadIntegerAt"},

      // ---- ReadString -> ReadStringAt -> ValueExists, FetchString
      {"ReadString existing", With(true, false), ReadS, kStringOps, strExisting, "text"},
      {"ReadString existing, FetchString answers",
       With(true, false, [](TPlants& p) { p.Result("FetchString", std::string("planted")); }), ReadS, kStringOps,
       strExisting, "planted"},
      {"ReadString existing, FetchString raises EConvertError, DefaultIfReadConvertError on",
       With(true, true, [](TPlants& p) { p.RaiseConvert("FetchString"); }), ReadS, kStringOps, strExisting, "def"},
      {"ReadString existing, FetchString raises EConvertError, DefaultIfReadConvertError off",
       With(true, false, [](TPlants& p) { p.RaiseConvert("FetchString"); }), ReadS, kStringOps, strExisting,
       "!EConvertError: planted FetchString"},
      {"ReadString existing, FetchString raises another exception, DefaultIfReadConvertError on",
       With(true, true, [](TPlants& p) { p.RaiseOther("FetchString"); }), ReadS, kStringOps, strExisting,
       "!EPlanted: planted FetchString"},
      {"ReadString existing, DefaultIfValueNotExists off", With(false, false), ReadS, kStringOps, strExisting, "text"},
      {"ReadString missing, DefaultIfValueNotExists on", With(true, false), ReadMissingString, kStringOps, strMissing,
       "def"},
      {"ReadString missing, DefaultIfValueNotExists off", With(false, false), ReadMissingString, kStringOps,
       strMissingFetched, "!EQuilException: Path '\\Z' does not exists"},
      {"ReadString missing, DefaultIfValueNotExists off, FetchString answers",
       With(false, false, [](TPlants& p) { p.Result("FetchString", std::string("made up")); }), ReadMissingString,
       kStringOps, strMissingFetched, "made up"},
      {"ReadString missing, DefaultIfValueNotExists off, FetchString raises EConvertError, DefaultIfReadConvertError on",
       With(false, true, [](TPlants& p) { p.RaiseConvert("FetchString"); }), ReadMissingString, kStringOps,
       strMissingFetched, "def"},
      {"ReadString existing, ValueExists says missing",
       With(true, false, [](TPlants& p) { p.Result("ValueExists", false); }), ReadS, kStringOps,
       {"ReadStringAt(\\S,def)", "ValueExists(\\S)"}, "def"},
      {"ReadString missing, ValueExists says present",
       With(true, false, [](TPlants& p) { p.Result("ValueExists", true); }), ReadMissingString, kStringOps,
       strMissingFetched, "def"},
      {"ReadString, ReadStringAt answers",
       With(true, false, [](TPlants& p) { p.Result("ReadStringAt", std::string("at")); }), ReadS, kStringOps,
       {"ReadStringAt(\\S,def)"}, "at"},

      // ---- writes: WriteInteger -> WriteIntegerAt -> StoreInteger, unless the storage is read-only
      {"WriteInteger", {}, [](TStage& st) { st.s.WriteInteger("A", 5); return Stored(st.s, "A"); },
       {"MediumReadOnly", "WriteIntegerAt", "StoreInteger"}, {"MediumReadOnly()", "WriteIntegerAt(\\A,5)", "StoreInteger(\\A,5)"}, "5"},
      {"WriteInteger, StoreInteger keeps it", [](TStage& st) { st.s.Plants().Skipped("StoreInteger"); },
       [](TStage& st) { st.s.WriteInteger("A", 5); return Stored(st.s, "A"); }, {"WriteIntegerAt", "StoreInteger"},
       {"WriteIntegerAt(\\A,5)", "StoreInteger(\\A,5)"}, "12"},
      {"WriteInteger, StoreInteger raises", [](TStage& st) { st.s.Plants().RaiseOther("StoreInteger"); },
       [](TStage& st) { st.s.WriteInteger("A", 5); return Stored(st.s, "A"); }, {"WriteIntegerAt", "StoreInteger"},
       {"WriteIntegerAt(\\A,5)", "StoreInteger(\\A,5)"}, "!EPlanted: planted StoreInteger"},
      {"WriteInteger, WriteIntegerAt keeps it", [](TStage& st) { st.s.Plants().Skipped("WriteIntegerAt"); },
       [](TStage& st) { st.s.WriteInteger("A", 5); return Stored(st.s, "A"); }, {"WriteIntegerAt", "StoreInteger"},
       {"WriteIntegerAt(\\A,5)"}, "12"},
      {"WriteInteger, MediumReadOnly says read-only", [](TStage& st) { st.s.Plants().Result("MediumReadOnly", true); },
       [](TStage& st) { st.s.WriteInteger("A", 5); return Stored(st.s, "A"); },
       {"MediumReadOnly", "WriteIntegerAt", "StoreInteger"}, {"MediumReadOnly()"}, "12"},
      {"WriteString", {}, [](TStage& st) { st.s.WriteString("S", "new"); return Stored(st.s, "S"); },
       {"MediumReadOnly", "WriteStringAt", "StoreString"},
       {"MediumReadOnly()", "WriteStringAt(\\S,new)", "StoreString(\\S,new)"}, "new"},
      {"WriteString, StoreString keeps it", [](TStage& st) { st.s.Plants().Skipped("StoreString"); },
       [](TStage& st) { st.s.WriteString("S", "new"); return Stored(st.s, "S"); }, {"WriteStringAt", "StoreString"},
       {"WriteStringAt(\\S,new)", "StoreString(\\S,new)"}, "text"},
      {"WriteString, MediumReadOnly says read-only", [](TStage& st) { st.s.Plants().Result("MediumReadOnly", true); },
       [](TStage& st) { st.s.WriteString("S", "new"); return Stored(st.s, "S"); },
       {"MediumReadOnly", "WriteStringAt", "StoreString"}, {"MediumReadOnly()"}, "text"},

      // ---- existence: HasValue -> ValueExists; HasList -> ValueExists of P\Count; HasFolder -> PathIsFolder
      {"HasValue existing", {}, [](TStage& st) { return std::to_string(st.s.HasValue("A")); }, {"ValueExists"},
       {"ValueExists(\\A)"}, "1"},
      {"HasValue, ValueExists answers", [](TStage& st) { st.s.Plants().Result("ValueExists", false); },
       [](TStage& st) { return std::to_string(st.s.HasValue("A")); }, {"ValueExists"}, {"ValueExists(\\A)"}, "0"},
      {"HasValue, ValueExists raises", [](TStage& st) { st.s.Plants().RaiseOther("ValueExists"); },
       [](TStage& st) { return std::to_string(st.s.HasValue("A")); }, {"ValueExists"}, {"ValueExists(\\A)"},
       "!EPlanted: planted ValueExists"},
      {"HasList", {}, [](TStage& st) { return std::to_string(st.s.HasList("L\\")); }, {"ValueExists"},
       {"ValueExists(\\L\\Count)"}, "1"},
      {"HasList, ValueExists answers", [](TStage& st) { st.s.Plants().Result("ValueExists", true); },
       [](TStage& st) { return std::to_string(st.s.HasList("S")); }, {"ValueExists"}, {"ValueExists(\\S\\Count)"}, "1"},
      {"HasFolder", {}, [](TStage& st) { return std::to_string(st.s.HasFolder("L", false)); }, {"PathIsFolder"},
       {"PathIsFolder(\\L,0)"}, "1"},
      {"HasFolder, PathIsFolder answers", [](TStage& st) { st.s.Plants().Result("PathIsFolder", true); },
       [](TStage& st) { return std::to_string(st.s.HasFolder("A")); }, {"PathIsFolder"}, {"PathIsFolder(\\A,1)"}, "1"},
  };
  // The expected results rest on what Seed stores: 12 under A, "text" under S, a list under L and
  // nothing under Z. A change to the seed has to be followed in the tables.
  RunContractRows(rows, Seed);
}

// The public forms of a plain storage hand a path below a sub-storage's root to that storage's
// option-aware operation with the root taken off; a read-only target takes no write.
TEST(XmlContractReadFrame, RoutingToASubStorage) {
  // Covers reads, writes, existence tests and the question about the medium together, so an empty
  // calls list in a row below means that the target was asked none of these.
  const std::vector<std::string> at = {"ReadIntegerAt", "WriteIntegerAt", "ReadStringAt", "WriteStringAt",
                                       "ValueExists",   "PathIsFolder",   "MediumReadOnly", "FetchInteger",
                                       "StoreInteger",  "FetchString",    "StoreString"};
  // Sets the storage's own ReadOnly property. Its rows expect no calls at all, while a target
  // whose MediumReadOnly answers true is asked that one question first. In both cases the write
  // stops before WriteIntegerAt or WriteStringAt.
  auto readOnlyTarget = [](TStage& st) { st.s.SetReadOnly(true); };
  // Each act calls the main storage, while the logged calls and the planted answers belong to the
  // target. "Sub\A" arrives there as "\A", and "sub\A" does the same, so the root is matched
  // without regard to case. A write is read back from the target itself, which shows where it
  // landed. In the last row a blank is all that follows the root: the path is refused with an
  // exception before the target is asked anything.
  const ContractRow rows[] = {
      {"ReadInteger", {}, [](TStage& st) { return std::to_string(st.main.ReadInteger("Sub\\A", 7)); }, at,
       {"ReadIntegerAt(\\A,7)", "ValueExists(\\A)", "FetchInteger(\\A,7)"}, "12"},
      {"ReadInteger, the target's ReadIntegerAt answers",
       [](TStage& st) { st.s.Plants().Result("ReadIntegerAt", std::int32_t{-3}); },
       [](TStage& st) { return std::to_string(st.main.ReadInteger("sub\\A", 7)); }, at, {"ReadIntegerAt(\\A,7)"}, "-3"},
      {"ReadString", {}, [](TStage& st) { return st.main.ReadString("Sub\\S", "def"); }, at,
       {"ReadStringAt(\\S,def)", "ValueExists(\\S)", "FetchString(\\S,def)"}, "text"},
      {"ReadString, the target's ReadStringAt raises", [](TStage& st) { st.s.Plants().RaiseOther("ReadStringAt"); },
       [](TStage& st) { return st.main.ReadString("Sub\\S", "def"); }, at, {"ReadStringAt(\\S,def)"},
       "!EPlanted: planted ReadStringAt"},
      {"WriteInteger", {}, [](TStage& st) { st.main.WriteInteger("Sub\\A", 1); return Stored(st.s, "A"); }, at,
       {"MediumReadOnly()", "WriteIntegerAt(\\A,1)", "StoreInteger(\\A,1)"}, "1"},
      {"WriteString", {}, [](TStage& st) { st.main.WriteString("Sub\\S", "w"); return Stored(st.s, "S"); }, at,
       {"MediumReadOnly()", "WriteStringAt(\\S,w)", "StoreString(\\S,w)"}, "w"},
      {"WriteInteger, read-only target", readOnlyTarget,
       [](TStage& st) { st.main.WriteInteger("Sub\\A", 1); return Stored(st.s, "A"); }, at, {}, "12"},
      {"WriteString, read-only target", readOnlyTarget,
       [](TStage& st) { st.main.WriteString("Sub\\S", "w"); return Stored(st.s, "S"); }, at, {}, "text"},
      {"WriteInteger, the target's MediumReadOnly says read-only",
       [](TStage& st) { st.s.Plants().Result("MediumReadOnly", true); },
       [](TStage& st) { st.main.WriteInteger("Sub\\A", 1); return Stored(st.s, "A"); }, at, {"MediumReadOnly()"}, "12"},
      {"HasValue", [](TStage& st) { st.s.Plants().Result("ValueExists", false); },
       [](TStage& st) { return std::to_string(st.main.HasValue("Sub\\A")); }, at, {"ValueExists(\\A)"}, "0"},
      {"HasList", {}, [](TStage& st) { return std::to_string(st.main.HasList("Sub\\L")); }, at,
       {"ValueExists(\\L\\Count)"}, "1"},
      {"HasFolder", [](TStage& st) { st.s.Plants().Result("PathIsFolder", false); },
       [](TStage& st) { return std::to_string(st.main.HasFolder("Sub\\L", true)); }, at, {"PathIsFolder(\\L,1)"}, "0"},
      {"the root itself, a blank after it", {}, [](TStage& st) { return std::to_string(st.main.ReadInteger("Sub\\ ", 7)); }, at, {},
       "!EQuilAppStorageError: Invalid path"},
  };
  // Uses the same seed as the table of the read frame, so 12 and "text" again stand for values
  // that were left alone.
  RunContractRows(rows, Seed);
}

// The library's own storage answers an existing value with one walk of the tree, a descendant
// with the two the frame asks for (ValueExists, then the Fetch primitive). Observed through
// AutoReload: every walk starts with a reload that is due, and every reload asks OnGetFileName
// the same number of times.
TEST(XmlContractReadFrame, APlainStorageReadsAnExistingValueInOneWalk) {
  // Declared ahead of the storages so that it outlives them: their file's folder must not
  // disappear before they are released.
  testing::TempFolder folder;
  const std::string fileName = folder.File("walk.xml");
  // One file serves both storages. Nothing below writes a value, so the second storage finds the
  // content the first one read.
  testing::WriteFileBytes(fileName, "<Configuration><A>12</A><S>text</S></Configuration>");
  // The descendant is built on this log and uses it until its release, so the log has to be
  // declared first.
  TCallLog log;
  int names = 0;  // the name handlers count here until the storages are gone
  TAppXMLFileStorage plain;
  TContractXMLStorage derived(log);
  // The roads take the base class, so the same call runs on the library's storage and on the
  // descendant, and any difference in cost comes from the storage.
  struct Road {
    const char* name;
    std::function<std::string(TCustomAppStorage&)> act;
    std::string result;
  };
  // The defaults 7 and "def" differ from the stored values, so a read that missed the value would
  // fail on its result as well as on its count.
  const Road roads[] = {
      {"ReadInteger", [](TCustomAppStorage& s) { return std::to_string(s.ReadInteger("A", 7)); }, "12"},
      {"ReadString", [](TCustomAppStorage& s) { return s.ReadString("S", "def"); }, "text"},
  };
  struct Storage {
    TAppXMLFileStorage* storage;
    // Walks expected for one read of an existing value: 1 when finding and fetching happen
    // together, 2 when ValueExists and the Fetch primitive each walk the tree.
    int walks;
  };
  for (const Storage& kind : {Storage{&plain, 1}, Storage{&derived, 2}}) {
    TAppXMLFileStorage& storage = *kind.storage;
    SCOPED_TRACE(storage.ClassName());
    storage.SetLocation(flCustom);
    storage.SetFileName(fileName);
    // The handler leaves the name as it is and just counts, so the storage goes on using the file
    // set above.
    storage.SetOnGetFileName([&](TCustomAppStorage&, std::string&) { ++names; });
    // Setting the location, the name and the handler may have asked for the name already; those
    // calls must not enter the measure.
    names = 0;
    // Run while AutoReload is still off, so that what is counted is this one load.
    storage.Reload();
    const int perReload = names;
    // With zero here the expected count below would be zero too, and the test would pass without
    // having observed a single reload.
    ASSERT_GT(perReload, 0);
    // From here on each walk begins with a reload, which makes the walks countable through the
    // handler.
    storage.SetAutoReload(true);
    for (const Road& road : roads) {
      SCOPED_TRACE(road.name);
      for (int round = 0; round < 2; ++round) {  // the same on every access
        // Reset for every access, so each round is measured by itself and the second shows that
        // the cost does not drop after the first.
        names = 0;
        EXPECT_EQ(road.act(storage), road.result);
        // The product must match exactly. If one reload asks for the name twice, the library's
        // storage has to reach 2 and the descendant 4; a 3 would mean a name asked for outside a
        // reload.
        EXPECT_EQ(names, kind.walks * perReload);
      }
    }
    // Set before the storages are released, so that their end does not write to the file.
    storage.SetReadOnly(true);
  }
}

}  // namespace
}  // namespace korvane::contract
