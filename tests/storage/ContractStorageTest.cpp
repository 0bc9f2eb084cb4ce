// The storage component's virtual operations as a descendant meets them: the backend primitives
// with the base forms the component supplies, the lifecycle operations, and the set member names.
// Every row runs one road on a recording storage and checks the override was reached, in the
// order and number the road gives, and that what the override returned or threw is what the
// caller got.

#include "storage/ContractStorage.h"

#include <gtest/gtest.h>

#include <memory>

namespace korvane::testing::contract {
namespace {

using W = StorageWorld;

// Setups plant results or faults on the recorder, and an outcome with a leading exclamation mark
// gives the exception that reached the caller, by class and message. A null setup means that the
// road builds its own object, whose construction or release is the thing tested.
const Row kPrimitiveRows[] = {
    // A constructor reaches no override: the descendant hands the class its OptionsClass answers
    // to the constructor, and the options object is of that class from the start.
    {"OptionsClass", "construction, through the options class parameter", nullptr,
     [](W& w) {
       TRecordingStorage fresh(w.log);
       const TCustomAppStorage& base = fresh;
       // OptionsClass returns a factory; the second pair of parentheses makes an options object
       // from it. That one explicit call is the single OptionsClass() in the log, so construction
       // itself asked for none.
       return std::string(fresh.StorageOptions().ClassName()) + "|" + base.OptionsClass()()->ClassName();
     },
     {"OptionsClass()"}, "TRecordingOptions|TRecordingOptions", {}},
    // Nothing in the component itself splits paths; backends call it through the base class.
    {"SplitPath", "called through the base class",
     [](W& w) { w.s.Return("SplitPath", std::pair<std::string, std::string>("K!", "V!")); },
     [](W& w) {
       // SplitPath has to be const to be callable here, and through the base reference the call
       // still lands in the descendant's override.
       const TCustomAppStorage& base = w.s;
       std::string key, valueName;
       base.SplitPath("\\A\\B", key, valueName);
       // K!|V! is the planted pair; a real split of \A\B could not yield it, so the override
       // filled both outputs.
       return key + "|" + valueName;
     },
     {"SplitPath(\\A\\B)"}, "K!|V!", {}},
    {"FetchFloat", "FetchDateTime's base form", [](W& w) { w.s.Return("FetchFloat", 4242.5L); },
     [](W& w) { return Text(static_cast<TCustomAppStorage&>(w.s).FetchDateTime("\\A", 7.0)); },
     {"FetchDateTime(\\A,7)", "FetchFloat(\\A,7)"}, "4242.5", {}},
    {"FetchDateTime", "ReadDateTimeAt, native form",
     [](W& w) {
       w.Put("A", "0x8p-3");
       // Date-times use the text form unless told otherwise; with the option left on, the read
       // would start with FetchString.
       w.Options().SetDateTimeAsString(false);
       w.s.Return("FetchDateTime", 4242.5);
     },
     [](W& w) { return Text(w.s.ReadDateTimeAt("\\A", 7.0)); }, {"ValueExists(\\A)", "FetchDateTime(\\A,7)"},
     "4242.5", {"FetchFloat", "FetchString"}},
    {"StoreFloat", "StoreDateTime's base form", [](W& w) { w.s.Throw("StoreFloat"); },
     [](W& w) {
       // The cast picks the base class's view, but the call stays virtual: the recorder logs
       // StoreDateTime first, and the base form then passes 2.5 on to StoreFloat.
       static_cast<TCustomAppStorage&>(w.s).StoreDateTime("\\A", 2.5);
       return w.Stored("A");
     },
     {"StoreDateTime(\\A,2.5)", "StoreFloat(\\A,2.5)"}, "!EPlanted: planted StoreFloat", {}},
    // The native date-time write goes to StoreFloat, not to StoreDateTime.
    {"StoreDateTime", "WriteDateTimeAt, native form", [](W& w) { w.Options().SetDateTimeAsString(false); },
     [](W& w) {
       w.s.WriteDateTimeAt("\\A", 2.5);
       // The stored text is the float's hex form: 0xap-2 is 10 / 4 = 2.5.
       return w.Stored("A");
     },
     {"StoreFloat(\\A,2.5)"}, "0xap-2", {}},
    {"FetchInteger", "FetchBoolean's base form, default True", [](W& w) { w.s.Return("FetchInteger", 0); },
     [](W& w) { return Text(static_cast<TCustomAppStorage&>(w.s).FetchBoolean("\\A", true)); },
     {"FetchBoolean(\\A,true)", "FetchInteger(\\A,1)"}, "false", {}},
    {"FetchInteger", "FetchBoolean's base form, default False", [](W& w) { w.s.Return("FetchInteger", -7); },
     [](W& w) { return Text(static_cast<TCustomAppStorage&>(w.s).FetchBoolean("\\A", false)); },
     {"FetchBoolean(\\A,false)", "FetchInteger(\\A,0)"}, "true", {}},
    {"StoreInteger", "StoreBoolean's base form, True", [](W& w) { w.s.Throw("StoreInteger"); },
     [](W& w) {
       // True goes down as 1 and False as 0. On the way back 0 is False and the planted -7 is
       // True, so True is not tied to the number 1.
       static_cast<TCustomAppStorage&>(w.s).StoreBoolean("\\A", true);
       return w.Stored("A");
     },
     {"StoreBoolean(\\A,true)", "StoreInteger(\\A,1)"}, "!EPlanted: planted StoreInteger", {}},
    {"StoreInteger", "StoreBoolean's base form, False", [](W& w) { w.s.Throw("StoreInteger"); },
     [](W& w) {
       static_cast<TCustomAppStorage&>(w.s).StoreBoolean("\\A", false);
       return w.Stored("A");
     },
     {"StoreBoolean(\\A,false)", "StoreInteger(\\A,0)"}, "!EPlanted: planted StoreInteger", {}},

    // ---- MediumReadOnly
    {"MediumReadOnly", "ReadOnly", [](W& w) { w.s.Return("MediumReadOnly", true); },
     [](W& w) { return Text(w.s.ReadOnly()); }, {"MediumReadOnly()"}, "true", {}},
    {"MediumReadOnly", "ReadOnly while designing", [](W& w) {
       w.s.Return("MediumReadOnly", true);
       // Design mode answers before the medium is asked, which is why the planted True has no
       // effect and the expected log is empty.
       w.s.SetDesigning(true);
     },
     [](W& w) { return Text(w.s.ReadOnly()); }, {}, "false", {}},
    {"MediumReadOnly", "WriteInteger on this storage", [](W& w) { w.s.Return("MediumReadOnly", true); },
     [](W& w) {
       w.s.WriteInteger("A", 5);
       return w.Stored("A");
     },
     {"MediumReadOnly()"}, "<missing>", {"WriteIntegerAt", "StoreInteger"}},
    {"MediumReadOnly", "WriteString routed to a sub-storage", [](W& w) { w.sub.Return("MediumReadOnly", true); },
     [](W& w) {
       w.s.WriteString("S\\X", "v");
       // Looked up in the sub-storage under X, because the root S is cut off on the way.
       return w.SubStored("X");
     },
     {"sub.MediumReadOnly()"}, "<missing>", {"MediumReadOnly", "WriteStringAt", "sub.WriteStringAt"}},

    // ---- Flush
    {"Flush", "FlushIfDue with AutoFlush", [](W& w) {
       w.s.SetAutoFlush(true);
       w.s.Throw("Flush");
     },
     [](W& w) {
       w.s.FlushIfDue();
       return std::string("no flush");
     },
     {"ShouldFlush()", "Flush()"}, "!EPlanted: planted Flush", {}},
    {"Flush", "EndUpdate of the outermost bracket", [](W& w) {
       w.s.SetAutoFlush(true);
       w.s.BeginUpdate();
       w.s.BeginUpdate();
       // Planted after both brackets are open, so that the fault can be met only while they are
       // being closed.
       w.s.Throw("Flush");
     },
     [](W& w) {
       w.s.EndUpdate();
       w.s.EndUpdate();
       return std::string("no flush");
     },
     {"ShouldFlush()", "Flush()"}, "!EPlanted: planted Flush", {}},
    {"Flush", "a write with AutoFlush", [](W& w) {
       w.s.SetAutoFlush(true);
       w.s.Throw("Flush");
     },
     [](W& w) {
       // The store comes before ShouldFlush, so a flush made by this write already holds the new
       // value.
       w.s.WriteInteger("A", 5);
       return std::string("no flush");
     },
     {"WriteIntegerAt(\\A,5)", "StoreInteger(\\A,5)", "ShouldFlush()", "Flush()"}, "!EPlanted: planted Flush", {}},
    // Release: the descendant's destructor calls FlushOnDestroy, which drops what Flush throws.
    {"r.Flush", "release", nullptr,
     [](W& w) {
       // Built on the heap so that reset below can end its life inside the road; the prefix r.
       // keeps its calls apart from those of the world's storages.
       auto released = std::make_unique<TRecordingStorage>(w.log, "r.");
       released->WriteString("A", "v");
       released->Throw("Flush");
       // Drops the entries of construction and of the write, so the log holds what release does.
       w.log.Clear();
       // The planted exception has to stop inside the destructor: one that left it would end the
       // program, as destructors do not let exceptions out by default.
       released.reset();
       return std::string("released");
     },
     {"r.Flush()"}, "released", {}},
    {"r.Flush", "release, writing the medium", nullptr,
     [](W& w) {
       // Declared before the storage, so it outlives it even if the road is left early; Flush
       // writes into it during destruction.
       TKeyMap file;
       auto released = std::make_unique<TRecordingStorage>(w.log, "r.");
       released->SetOutlivingMedium(&file);
       released->WriteString("A", "v");
       w.log.Clear();
       // The flush happens in here, so file must not be read before this line.
       released.reset();
       return file.contains("A") ? file.at("A") : std::string("<missing>");
     },
     {"r.Flush()"}, "v", {}},

    // ---- Reload
    {"Reload", "ReloadIfDue with AutoReload", [](W& w) {
       w.s.SetAutoReload(true);
       w.s.Throw("Reload");
     },
     [](W& w) {
       w.s.ReloadIfDue();
       return std::string("no reload");
     },
     {"ShouldReload()", "Reload()"}, "!EPlanted: planted Reload", {}},
    {"Reload", "the end of loading (Loaded)", [](W& w) {
       w.s.BeginLoading();
       w.s.Throw("Reload");
     },
     [](W& w) {
       w.s.EndLoading();
       return std::string("no reload");
     },
     {"Loaded()", "Reload()"}, "!EPlanted: planted Reload", {}},
    {"Reload", "the end of loading inside an update bracket", [](W& w) {
       // An open bracket holds the reload back: Loaded still runs, but the planted fault is not
       // met.
       w.s.BeginUpdate();
       w.s.BeginLoading();
       w.s.Throw("Reload");
     },
     [](W& w) {
       w.s.EndLoading();
       return std::string("no reload");
     },
     {"Loaded()"}, "no reload", {}},
    {"Reload", "a read with AutoReload", [](W& w) {
       w.s.SetAutoReload(true);
       w.s.Medium()["A"] = "fresh";
       // The key has to be in the store already, because ValueExists is asked before the first
       // reload; a missing key would give the default d. Fresh in the outcome shows that the
       // reload came before the fetch.
       w.Put("A", "stale");
     },
     [](W& w) { return w.s.ReadString("A", "d"); },
     {"ValueExists(\\A)", "ShouldReload()", "Reload()", "FetchString(\\A,d)", "ShouldReload()", "Reload()"}, "fresh",
     {}},
    {"ShouldReload", "ReloadIfDue, planted True", [](W& w) {
       // AutoReload is not set here: the answer of ShouldReload decides by itself.
       w.s.Return("ShouldReload", true);
       w.s.Medium()["A"] = "fresh";
       w.Put("A", "stale");
     },
     [](W& w) {
       w.s.ReloadIfDue();
       return w.Stored("A");
     },
     {"ShouldReload()"}, "fresh", {}},
    {"ShouldReload", "ReloadIfDue with AutoReload, planted False", [](W& w) {
       w.s.SetAutoReload(true);
       // The counterpart: AutoReload is on, yet the override's False wins and the store keeps
       // stale.
       w.s.Return("ShouldReload", false);
       w.s.Medium()["A"] = "fresh";
       w.Put("A", "stale");
     },
     [](W& w) {
       w.s.ReloadIfDue();
       return w.Stored("A");
     },
     {"ShouldReload()"}, "stale", {"Reload"}},
    {"ShouldFlush", "FlushIfDue, planted True", [](W& w) {
       w.s.Return("ShouldFlush", true);
       // Put goes straight to the store, past the write operations, so v can reach the medium
       // through the flush alone.
       w.Put("A", "v");
     },
     [](W& w) {
       w.s.FlushIfDue();
       return w.OnMedium("A");
     },
     {"ShouldFlush()", "Flush()"}, "v", {}},
    {"ShouldFlush", "EndUpdate with AutoFlush, planted False", [](W& w) {
       w.s.SetAutoFlush(true);
       w.s.BeginUpdate();
       w.s.Return("ShouldFlush", false);
       w.Put("A", "v");
     },
     [](W& w) {
       w.s.EndUpdate();
       return w.OnMedium("A");
     },
     {"ShouldFlush()"}, "<missing>", {"Flush"}},
    {"ShouldFlush", "a write, planted True", [](W& w) { w.s.Return("ShouldFlush", true); },
     [](W& w) {
       w.s.WriteString("A", "v");
       return w.OnMedium("A");
     },
     {"WriteStringAt(\\A,v)", "StoreString(\\A,v)", "ShouldFlush()", "Flush()"}, "v", {}},

    // ---- Notification: a storage that goes takes its sub-storage items with it.
    {"Notification", "release of a sub-storage's storage", nullptr,
     [](W& w) {
       auto other = std::make_unique<TRecordingStorage>(w.log, "o.");
       other->SetName("Other");
       TAppSubStorage& item = w.s.SubStorages().Add();
       item.SetRootPath("O");
       // The item gets a plain pointer and the unique_ptr stays the owner.
       item.SetAppStorage(other.get());
       w.log.Clear();
       // The dying storage notifies w.s, which removes the item that points to it; an item left
       // behind would hold a dangling pointer. One item remains, the world's own S.
       other.reset();
       return Text(w.s.SubStorages().Count()) + " " + w.s.SubStorages().Items(0).RootPath();
     },
     {"Notification(Other,remove)"}, "1 S", {}},

    // ---- Set member names: the folder forms of character and integer sets.
    {"CharElementName", "WriteSetAt, folder form of a character set",
     [](W& w) { w.s.Return("CharElementName", std::string("Planted")); },
     [](W& w) {
       // The element range is A to C, so the codes 65, 66 and 67 are visited in that order.
       w.s.WriteSetAt("\\X", kABCSetInfo, Members({'A'}).Data());
       // One planted name serves three elements, so they share a key: true for A is overwritten by
       // false for B and C, and FALSE is what remains.
       return w.Stored("X\\Planted");
     },
     {"CharElementName(65)", "WriteBooleanAt(\\X\\Planted,true)", "CharElementName(66)",
      "WriteBooleanAt(\\X\\Planted,false)", "CharElementName(67)", "WriteBooleanAt(\\X\\Planted,false)"},
     "FALSE", {}},
    {"CharElementName", "ReadSetAt, folder form of a character set", [](W& w) {
       w.s.Return("CharElementName", std::string("Planted"));
       w.s.Return("PathIsFolder", true);
       // The three elements read this one TRUE, so all three are in the result. Character sets
       // print as codes, hence [65, 66, 67].
       w.Put("X\\Planted", "TRUE");
     },
     [](W& w) { return ReadSetAt(w.s, "\\X", kABCSetInfo, {}); },
     {"PathIsFolder(\\X,true)", "CharElementName(65)", "ReadBooleanAt(\\X\\Planted,false)", "CharElementName(66)",
      "ReadBooleanAt(\\X\\Planted,false)", "CharElementName(67)", "ReadBooleanAt(\\X\\Planted,false)"},
     "[65, 66, 67]", {}},
    {"IntElementName", "WriteSetAt, folder form of an integer set",
     [](W& w) { w.s.Return("IntElementName", std::string("Planted")); },
     [](W& w) {
       w.s.WriteSetAt("\\X", kPairSetInfo, Members({2}).Data());
       // Here the member 2 comes last, after false for 1, so the shared key ends as TRUE.
       return w.Stored("X\\Planted");
     },
     {"IntElementName(1)", "WriteBooleanAt(\\X\\Planted,false)", "IntElementName(2)",
      "WriteBooleanAt(\\X\\Planted,true)"},
     "TRUE", {}},
    {"IntElementName", "ReadSetAt, folder form of an integer set", [](W& w) {
       w.s.Return("IntElementName", std::string("Planted"));
       w.s.Return("PathIsFolder", true);
       w.Put("X\\Planted", "TRUE");
     },
     [](W& w) { return ReadSetAt(w.s, "\\X", kPairSetInfo, {}); },
     {"PathIsFolder(\\X,true)", "IntElementName(1)", "ReadBooleanAt(\\X\\Planted,false)", "IntElementName(2)",
      "ReadBooleanAt(\\X\\Planted,false)"},
     "[1, 2]", {}},
};

TEST(StorageContract, PrimitivesBaseFormsAndLifecycle) {
  for (const Row& row : kPrimitiveRows) CheckRow(row);
}

}  // namespace
}  // namespace korvane::testing::contract
