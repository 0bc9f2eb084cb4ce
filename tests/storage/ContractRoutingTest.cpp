// The public operations: each routes its path to the storage that keeps it and calls that
// storage's option-aware operation with the path there; a write to a read-only target (its
// MediumReadOnly consulted) reaches nothing.

#include "storage/ContractStorage.h"

#include <gtest/gtest.h>

namespace korvane::testing::contract {
namespace {

using W = StorageWorld;

// A row reads left to right: the override under test, the road's title, the setup, the call, the
// calls the log should show, the outcome as text, and names that should stay out of the log. A
// path goes in as S\X and arrives as \X, with the root cut off and the leading backslash kept. The
// typed read rows plant a result unlike the default, such as 4711 against 5, so a returned default
// would fail the row.
const Row kRoutingRows[] = {
    {"sub.ReadIntegerAt", "ReadInteger", [](W& w) { w.sub.Return("ReadIntegerAt", 4711); },
     [](W& w) { return Text(w.s.ReadInteger("S\\X", 5)); }, {"sub.ReadIntegerAt(\\X,5)"}, "4711",
     {"ReadIntegerAt", "sub.FetchInteger"}},
    {"sub.WriteIntegerAt", "WriteInteger", [](W& w) { w.sub.Throw("WriteIntegerAt"); },
     [](W& w) {
       // A write has no result to plant, so the setup plants an exception in the sub-storage. It
       // has to come through the routing storage unchanged; if it were swallowed, the next line
       // would give done and the row would fail.
       w.s.WriteInteger("S\\X", 5);
       return std::string("done");
     },
     {"sub.MediumReadOnly()", "sub.WriteIntegerAt(\\X,5)"}, "!EPlanted: planted sub.WriteIntegerAt",
     {"WriteIntegerAt", "MediumReadOnly"}},
    {"sub.ReadStringAt", "ReadString", [](W& w) { w.sub.Return("ReadStringAt", std::string("planted")); },
     [](W& w) { return w.s.ReadString("S\\X", "d"); }, {"sub.ReadStringAt(\\X,d)"}, "planted", {"ReadStringAt"}},
    {"sub.WriteStringAt", "WriteString", [](W& w) { w.sub.Throw("WriteStringAt"); },
     [](W& w) {
       // Names without the sub. prefix belong to the outer storage. MediumReadOnly in the last
       // list therefore says that the router is not asked, while sub.MediumReadOnly() comes first
       // among the expected calls.
       w.s.WriteString("S\\X", "v");
       return std::string("done");
     },
     {"sub.MediumReadOnly()", "sub.WriteStringAt(\\X,v)"}, "!EPlanted: planted sub.WriteStringAt",
     {"WriteStringAt", "MediumReadOnly"}},
    {"sub.ReadFloatAt", "ReadFloat", [](W& w) { w.sub.Return("ReadFloatAt", 4242.5L); },
     [](W& w) { return Text(w.s.ReadFloat("S\\X", 7)); }, {"sub.ReadFloatAt(\\X,7)"}, "4242.5", {"ReadFloatAt"}},
    {"sub.WriteFloatAt", "WriteFloat", [](W& w) { w.sub.Throw("WriteFloatAt"); },
     [](W& w) {
       w.s.WriteFloat("S\\X", 2.5);
       return std::string("done");
     },
     {"sub.MediumReadOnly()", "sub.WriteFloatAt(\\X,2.5)"}, "!EPlanted: planted sub.WriteFloatAt",
     {"WriteFloatAt", "MediumReadOnly"}},
    {"sub.ReadDateTimeAt", "ReadDateTime", [](W& w) { w.sub.Return("ReadDateTimeAt", 4242.5); },
     [](W& w) { return Text(w.s.ReadDateTime("S\\X", 7)); }, {"sub.ReadDateTimeAt(\\X,7)"}, "4242.5",
     {"ReadDateTimeAt"}},
    {"sub.WriteDateTimeAt", "WriteDateTime", [](W& w) { w.sub.Throw("WriteDateTimeAt"); },
     [](W& w) {
       w.s.WriteDateTime("S\\X", 2.5);
       return std::string("done");
     },
     {"sub.MediumReadOnly()", "sub.WriteDateTimeAt(\\X,2.5)"}, "!EPlanted: planted sub.WriteDateTimeAt",
     {"WriteDateTimeAt", "MediumReadOnly"}},
    {"sub.ReadBooleanAt", "ReadBoolean", [](W& w) { w.sub.Return("ReadBooleanAt", false); },
     [](W& w) { return Text(w.s.ReadBoolean("S\\X", true)); }, {"sub.ReadBooleanAt(\\X,true)"}, "false",
     {"ReadBooleanAt"}},
    {"sub.WriteBooleanAt", "WriteBoolean", [](W& w) { w.sub.Throw("WriteBooleanAt"); },
     [](W& w) {
       // The value arrives as a boolean: the choice between the text TRUE and a native store is
       // made further down, inside WriteBooleanAt.
       w.s.WriteBoolean("S\\X", true);
       return std::string("done");
     },
     {"sub.MediumReadOnly()", "sub.WriteBooleanAt(\\X,true)"}, "!EPlanted: planted sub.WriteBooleanAt",
     {"WriteBooleanAt", "MediumReadOnly"}},
    {"sub.ReadBinaryAt", "ReadBinary", [](W& w) { w.sub.Return("ReadBinaryAt", 3); },
     [](W& w) {
       char buffer[8] = {};
       // The size passed must not exceed the array, since it tells the callee how much room there
       // is. The log shows it as 8 and leaves the pointer out.
       return Text(w.s.ReadBinary("S\\X", buffer, 8));
     },
     {"sub.ReadBinaryAt(\\X,8)"}, "3", {"ReadBinaryAt"}},
    {"sub.WriteBinaryAt", "WriteBinary", [](W& w) { w.sub.Throw("WriteBinaryAt"); },
     [](W& w) {
       // The length 2 covers x and y without the literal's closing zero, and it is the length, not
       // the bytes, that the log records.
       w.s.WriteBinary("S\\X", "xy", 2);
       return std::string("done");
     },
     {"sub.MediumReadOnly()", "sub.WriteBinaryAt(\\X,2)"}, "!EPlanted: planted sub.WriteBinaryAt",
     {"WriteBinaryAt", "MediumReadOnly"}},
    {"sub.ReadEnumerationAt", "ReadEnumeration",
     [](W& w) { w.sub.Return("ReadEnumerationAt#", std::optional<std::int64_t>(grGamma)); },
     [](W& w) { return ReadEnum(w.s, "S\\X", kGreekInfo, grBeta); }, {"sub.ReadEnumerationAt(\\X,TGreek,1)"}, "2",
     {"ReadEnumerationAt"}},
    {"sub.WriteEnumerationAt", "WriteEnumeration", [](W& w) { w.sub.Throw("WriteEnumerationAt"); },
     [](W& w) {
       // The helper puts ordinal 1 into memory and passes its address; the log turns it back into
       // the type name and the number, TGreek,1.
       WriteEnum(w.s, "S\\X", kGreekInfo, grBeta);
       return std::string("done");
     },
     {"sub.MediumReadOnly()", "sub.WriteEnumerationAt(\\X,TGreek,1)"}, "!EPlanted: planted sub.WriteEnumerationAt",
     {"WriteEnumerationAt", "MediumReadOnly"}},
    {"sub.ReadSetAt", "ReadSet", [](W& w) { w.sub.Return("ReadSetAt#", std::optional<std::int64_t>(grGamma)); },
     [](W& w) { return SetToString(kGreekSetInfo, w.s.ReadSet("S\\X", kGreekSetInfo, Members({grBeta})).Data()); },
     {"sub.ReadSetAt(\\X,TGreekSet,[Beta])"}, "[Gamma]", {"ReadSetAt"}},
    {"sub.WriteSetAt", "WriteSet", [](W& w) { w.sub.Throw("WriteSetAt"); },
     [](W& w) {
       // The temporary set lives to the end of this statement, which covers the whole call. Its
       // single member shows in the log by name, as [Beta].
       w.s.WriteSet("S\\X", kGreekSetInfo, Members({grBeta}));
       return std::string("done");
     },
     {"sub.MediumReadOnly()", "sub.WriteSetAt(\\X,TGreekSet,[Beta])"}, "!EPlanted: planted sub.WriteSetAt",
     {"WriteSetAt", "MediumReadOnly"}},
    {"sub.ValueExists", "HasValue", [](W& w) { w.sub.Return("ValueExists", true); },
     [](W& w) { return Text(w.s.HasValue("S\\X")); }, {"sub.ValueExists(\\X)"}, "true", {"ValueExists"}},
    {"sub.ValueExists", "HasList", [](W& w) { w.sub.Return("ValueExists", true); },
     [](W& w) { return Text(w.s.HasList("S\\X")); }, {"sub.ValueExists(\\X\\Count)"}, "true", {"ValueExists"}},
    {"ValueExists", "HasList on this storage's top", [](W& w) { w.s.Return("ValueExists", true); },
     [](W& w) { return Text(w.s.HasList("")); }, {"ValueExists(\\Count)"}, "true", {}},
    {"sub.PathIsFolder", "HasFolder", [](W& w) { w.sub.Return("PathIsFolder", true); },
     [](W& w) { return Text(w.s.HasFolder("S\\X", false)); }, {"sub.PathIsFolder(\\X,false)"}, "true",
     {"PathIsFolder"}},

    // A read-only target: the write reaches nothing, and nothing is reported.
    {"sub.WriteIntegerAt", "WriteInteger to a read-only target", [](W& w) {
       w.sub.Return("MediumReadOnly", true);
       // The planted exception is a tripwire: a write that got past the read-only answer would end
       // in !EPlanted and not in done.
       w.sub.Throw("WriteIntegerAt");
     },
     [](W& w) {
       // The last list names sub.StoreInteger too, so this row also rules out a write that goes
       // around WriteIntegerAt to the primitive.
       w.s.WriteInteger("S\\X", 5);
       return std::string("done");
     },
     {"sub.MediumReadOnly()"}, "done", {"WriteIntegerAt", "MediumReadOnly", "sub.StoreInteger"}},
    {"sub.WriteStringAt", "WriteString to a read-only target", [](W& w) {
       w.sub.Return("MediumReadOnly", true);
       w.sub.Throw("WriteStringAt");
     },
     [](W& w) {
       w.s.WriteString("S\\X", "v");
       return std::string("done");
     },
     {"sub.MediumReadOnly()"}, "done", {"WriteStringAt", "MediumReadOnly"}},
    {"sub.WriteFloatAt", "WriteFloat to a read-only target", [](W& w) {
       w.sub.Return("MediumReadOnly", true);
       w.sub.Throw("WriteFloatAt");
     },
     [](W& w) {
       w.s.WriteFloat("S\\X", 2.5);
       return std::string("done");
     },
     {"sub.MediumReadOnly()"}, "done", {"WriteFloatAt", "MediumReadOnly"}},
    {"sub.WriteDateTimeAt", "WriteDateTime to a read-only target", [](W& w) {
       w.sub.Return("MediumReadOnly", true);
       w.sub.Throw("WriteDateTimeAt");
     },
     [](W& w) {
       w.s.WriteDateTime("S\\X", 2.5);
       return std::string("done");
     },
     {"sub.MediumReadOnly()"}, "done", {"WriteDateTimeAt", "MediumReadOnly"}},
    {"sub.WriteBooleanAt", "WriteBoolean to a read-only target", [](W& w) {
       w.sub.Return("MediumReadOnly", true);
       w.sub.Throw("WriteBooleanAt");
     },
     [](W& w) {
       w.s.WriteBoolean("S\\X", true);
       return std::string("done");
     },
     {"sub.MediumReadOnly()"}, "done", {"WriteBooleanAt", "MediumReadOnly"}},
    {"sub.WriteBinaryAt", "WriteBinary to a read-only target", [](W& w) {
       w.sub.Return("MediumReadOnly", true);
       w.sub.Throw("WriteBinaryAt");
     },
     [](W& w) {
       w.s.WriteBinary("S\\X", "xy", 2);
       return std::string("done");
     },
     {"sub.MediumReadOnly()"}, "done", {"WriteBinaryAt", "MediumReadOnly"}},
    {"sub.WriteEnumerationAt", "WriteEnumeration to a read-only target", [](W& w) {
       // The answer has to stop the write before WriteEnumerationAt, where the type would decide
       // between a name and a number.
       w.sub.Return("MediumReadOnly", true);
       w.sub.Throw("WriteEnumerationAt");
     },
     [](W& w) {
       WriteEnum(w.s, "S\\X", kGreekInfo, grBeta);
       return std::string("done");
     },
     {"sub.MediumReadOnly()"}, "done", {"WriteEnumerationAt", "MediumReadOnly"}},
    {"sub.WriteSetAt", "WriteSet to a read-only target", [](W& w) {
       // Stopping early matters for sets: in the folder form one WriteSetAt becomes a
       // WriteBooleanAt for each element, so the check here spares the target a whole series of
       // writes.
       w.sub.Return("MediumReadOnly", true);
       w.sub.Throw("WriteSetAt");
     },
     [](W& w) {
       w.s.WriteSet("S\\X", kGreekSetInfo, Members({grBeta}));
       return std::string("done");
     },
     {"sub.MediumReadOnly()"}, "done", {"WriteSetAt", "MediumReadOnly"}},
    // The read-only flag of the routing storage does not matter: only the target's.
    {"sub.WriteStringAt", "WriteString from a read-only storage to a writable target", [](W& w) {
       // The flag goes on s, and the planted fault on the target then proves that the write still
       // arrives there.
       w.s.SetReadOnly(true);
       w.sub.Throw("WriteStringAt");
     },
     [](W& w) {
       w.s.WriteString("S\\X", "v");
       return std::string("done");
     },
     {"sub.MediumReadOnly()", "sub.WriteStringAt(\\X,v)"}, "!EPlanted: planted sub.WriteStringAt",
     {"WriteStringAt", "MediumReadOnly"}},

    // The path an override is handed stays what it was while the override itself goes back into
    // the storage (the public operations lend their path strings from the storage).
    {"ReadStringAt", "ReadString, entered again from the override", [](W& w) {
       // Store keys carry no leading backslash: the key A here is the path \A in the log.
       w.Put("A", "a");
       w.Put("B", "b");
       w.s.onReadStringAt = [&w](std::string_view P) {
         // The nested read of B comes back into this hook with \B. Without this test it would read
         // B again and recurse without end.
         if (P != "\\A") return;
         // The result is dropped; the call is made for the path string it borrows from the storage
         // while \A is still in use.
         w.s.ReadString("B", "x");
         // A longer path than \A: if it shared the outer path's buffer, the characters behind P
         // would change here.
         w.s.WriteString("C\\D\\E", "c");
         // P is a view, so this reads the lent characters again after both nested calls. Path(\A)
         // in the log shows that they held.
         w.log.Add("Path", P);
       };
     },
     [](W& w) { return w.s.ReadString("A", "d"); },
     {"ReadStringAt(\\A,d)", "ReadStringAt(\\B,x)", "Path(\\A)"}, "a", {}},
};

// The loop takes the whole table, so a new row runs without any change here.
TEST(StorageContract, PublicOperationsRouteToTheTarget) {
  for (const Row& row : kRoutingRows) CheckRow(row);
}

}  // namespace
}  // namespace korvane::testing::contract
