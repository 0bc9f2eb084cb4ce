// The option-aware layer on a resolved path (ReadIntegerAt ... WriteSetAt): which primitive each
// read and write reaches under each option, the read frame around it, the fallbacks between
// text and native forms, and the typed conversions of enumerations and sets.

#include "storage/ContractStorage.h"

#include <gtest/gtest.h>

namespace korvane::testing::contract {
namespace {

using W = StorageWorld;

// The text of the date-time default the rows pass (7.0), as the text form asks for it.
std::string SevenText() { return DateTimeToStr(7.0); }

// The frame around a scalar read: ValueExists is asked first, and a missing value gives the
// caller's default unless DefaultIfValueNotExists is off. After that the primitive runs; an
// EConvertError from it turns into the default when DefaultIfReadConvertError is on, and other
// exceptions pass through. The rows run the frame for integers and then for strings, and end with
// binaries, which stay outside it.
const Row kReadFrameRows[] = {
    // ---- integers
    {"ValueExists", "ReadIntegerAt", [](W& w) {
       w.Put("A", "12");
       // The store does hold 12, so the default 5 shows that the answer of ValueExists decides,
       // not the content.
       w.s.Return("ValueExists", false);
     },
     [](W& w) { return Text(w.s.ReadIntegerAt("\\A", 5)); }, {"ValueExists(\\A)"}, "5", {"FetchInteger"}},
    {"FetchInteger", "ReadIntegerAt, value present", [](W& w) {
       w.Put("A", "12");
       // Three numbers keep the sources apart: 12 is stored, 5 is the default, and 4711 can only
       // come from the override.
       w.s.Return("FetchInteger", 4711);
     },
     [](W& w) { return Text(w.s.ReadIntegerAt("\\A", 5)); }, {"ValueExists(\\A)", "FetchInteger(\\A,5)"}, "4711",
     {}},
    {"FetchInteger", "ReadIntegerAt, value missing", [](W& w) { w.s.Return("FetchInteger", 4711); },
     [](W& w) { return Text(w.s.ReadIntegerAt("\\A", 5)); }, {"ValueExists(\\A)"}, "5", {}},
    {"FetchInteger", "ReadIntegerAt, value missing, DefaultIfValueNotExists off", [](W& w) {
       // With the option off a missing value is still looked up with ValueExists, but the read
       // goes on and hands 5 to FetchInteger, which then answers for the missing value.
       w.Options().SetDefaultIfValueNotExists(false);
       w.s.Return("FetchInteger", 4711);
     },
     [](W& w) { return Text(w.s.ReadIntegerAt("\\A", 5)); }, {"ValueExists(\\A)", "FetchInteger(\\A,5)"}, "4711",
     {}},
    {"FetchInteger", "ReadIntegerAt, EConvertError, DefaultIfReadConvertError on", [](W& w) {
       w.Put("A", "12");
       w.Options().SetDefaultIfReadConvertError(true);
       // Throw names EConvertError here, the type that the default rule turns into a result, so
       // the 5 in the outcome is the caller's default and not the stored 12.
       w.s.Throw<EConvertError>("FetchInteger");
     },
     [](W& w) { return Text(w.s.ReadIntegerAt("\\A", 5)); }, {"ValueExists(\\A)", "FetchInteger(\\A,5)"}, "5", {}},
    {"FetchInteger", "ReadIntegerAt, EConvertError, DefaultIfReadConvertError off", [](W& w) {
       w.Put("A", "12");
       w.s.Throw<EConvertError>("FetchInteger");
     },
     [](W& w) { return Text(w.s.ReadIntegerAt("\\A", 5)); }, {"ValueExists(\\A)", "FetchInteger(\\A,5)"},
     "!EConvertError: planted FetchInteger", {}},
    {"FetchInteger", "ReadIntegerAt, another exception, DefaultIfReadConvertError on", [](W& w) {
       w.Put("A", "12");
       w.Options().SetDefaultIfReadConvertError(true);
       // Throw without a type plants EPlanted, which is no conversion error. The option is on and
       // still does not hide it.
       w.s.Throw("FetchInteger");
     },
     [](W& w) { return Text(w.s.ReadIntegerAt("\\A", 5)); }, {"ValueExists(\\A)", "FetchInteger(\\A,5)"},
     "!EPlanted: planted FetchInteger", {}},
    {"StoreInteger", "WriteIntegerAt", [](W& w) { w.s.Throw("StoreInteger"); },
     [](W& w) {
       w.s.WriteIntegerAt("\\A", 5);
       return w.Stored("A");
     },
     {"StoreInteger(\\A,5)"}, "!EPlanted: planted StoreInteger", {}},

    // ---- strings and the value-text hooks
    {"ValueExists", "ReadStringAt", [](W& w) {
       w.Put("A", "stored");
       w.s.Return("ValueExists", false);
     },
     [](W& w) { return w.s.ReadStringAt("\\A", "d"); }, {"ValueExists(\\A)"}, "d", {"FetchString"}},
    {"FetchString", "ReadStringAt, value present", [](W& w) {
       w.Put("A", "stored");
       w.s.Return("FetchString", std::string("planted"));
     },
     [](W& w) { return w.s.ReadStringAt("\\A", "d"); }, {"ValueExists(\\A)", "FetchString(\\A,d)"}, "planted", {}},
    {"FetchString", "ReadStringAt, value missing", [](W& w) { w.s.Return("FetchString", std::string("planted")); },
     [](W& w) { return w.s.ReadStringAt("\\A", "d"); }, {"ValueExists(\\A)"}, "d", {}},
    {"FetchString", "ReadStringAt, value missing, DefaultIfValueNotExists off", [](W& w) {
       w.Options().SetDefaultIfValueNotExists(false);
       // No key is stored, so planted is what the backend says about a missing value, and it
       // replaces the default d.
       w.s.Return("FetchString", std::string("planted"));
     },
     [](W& w) { return w.s.ReadStringAt("\\A", "d"); }, {"ValueExists(\\A)", "FetchString(\\A,d)"}, "planted", {}},
    {"FetchString", "ReadStringAt, EConvertError, DefaultIfReadConvertError on", [](W& w) {
       w.Put("A", "stored");
       w.Options().SetDefaultIfReadConvertError(true);
       // A string needs no parsing, yet a backend may still fail to give one; the default rule
       // covers that as well.
       w.s.Throw<EConvertError>("FetchString");
     },
     [](W& w) { return w.s.ReadStringAt("\\A", "d"); }, {"ValueExists(\\A)", "FetchString(\\A,d)"}, "d", {}},
    {"FetchString", "ReadStringAt, EConvertError, DefaultIfReadConvertError off", [](W& w) {
       w.Put("A", "stored");
       w.s.Throw<EConvertError>("FetchString");
     },
     [](W& w) { return w.s.ReadStringAt("\\A", "d"); }, {"ValueExists(\\A)", "FetchString(\\A,d)"},
     "!EConvertError: planted FetchString", {}},
    {"FetchString", "ReadStringAt, another exception, DefaultIfReadConvertError on", [](W& w) {
       w.Put("A", "stored");
       w.Options().SetDefaultIfReadConvertError(true);
       w.s.Throw("FetchString");
     },
     [](W& w) { return w.s.ReadStringAt("\\A", "d"); }, {"ValueExists(\\A)", "FetchString(\\A,d)"},
     "!EPlanted: planted FetchString", {}},
    {"FetchString", "ReadStringAt with the value-text hooks", [](W& w) {
       w.Put("A", "stored");
       // From here on the default travels coded too: d becomes E:d, then Base64, and this is what
       // FetchString is given. Whatever FetchString returns, stored text or default, can then be
       // decoded the same way.
       w.CodeValues();
       // The planted text must be Base64, because the read decodes it before the Decrypt hook sees
       // it: Base64 of planted, then planted, then D:planted.
       w.s.Return("FetchString", EncodeBase64("planted"));
     },
     [](W& w) { return w.s.ReadStringAt("\\A", "d"); },
     {"ValueExists(\\A)", "Encrypt(d)", "FetchString(\\A," + EncodeBase64("E:d") + ")", "Decrypt(planted)"},
     "D:planted", {}},
    {"FetchString", "ReadStringAt with the value-text hooks, value missing, DefaultIfValueNotExists off",
     [](W& w) {
       w.Options().SetDefaultIfValueNotExists(false);
       w.CodeValues();
       // Nothing is stored and the default rule is off, so the backend's answer for a missing
       // value goes through decoding like a stored one.
       w.s.Return("FetchString", EncodeBase64("planted"));
     },
     [](W& w) { return w.s.ReadStringAt("\\A", "d"); },
     {"ValueExists(\\A)", "Encrypt(d)", "FetchString(\\A," + EncodeBase64("E:d") + ")", "Decrypt(planted)"},
     "D:planted", {}},
    {"StoreString", "WriteStringAt", [](W& w) { w.s.Throw("StoreString"); },
     [](W& w) {
       w.s.WriteStringAt("\\A", "v");
       return w.Stored("A");
     },
     {"StoreString(\\A,v)"}, "!EPlanted: planted StoreString", {}},
    {"StoreString", "WriteStringAt with the value-text hooks", [](W& w) { w.CodeValues(); },
     [](W& w) {
       // The order on a write is hook first, Base64 second: v, E:v, then the Base64 text, which is
       // what the store holds.
       w.s.WriteStringAt("\\A", "v");
       return w.Stored("A");
     },
     {"Encrypt(v)", "StoreString(\\A," + EncodeBase64("E:v") + ")"}, EncodeBase64("E:v"), {}},

    // ---- binary values: no default rule, no conversion rule
    {"FetchBinary", "ReadBinaryAt (a missing value too)", [](W& w) { w.s.Return("FetchBinary", 3); },
     [](W& w) {
       // ReadBinaryAt takes no default, so there is nothing to return for a missing value;
       // FetchBinary is called at once and its count is the result.
       char buffer[8] = {};
       return Text(w.s.ReadBinaryAt("\\A", buffer, 8));
     },
     {"FetchBinary(\\A,8)"}, "3", {"ValueExists"}},
    {"StoreBinary", "WriteBinaryAt", [](W& w) { w.s.Throw("StoreBinary"); },
     [](W& w) {
       w.s.WriteBinaryAt("\\A", "xy", 2);
       return w.Stored("A");
     },
     {"StoreBinary(\\A,2)"}, "!EPlanted: planted StoreBinary", {}},
};

TEST(StorageContract, ReadFrameOfIntegersStringsAndBinaries) {
  for (const Row& row : kReadFrameRows) CheckRow(row);
}

// Three types with two forms, text and native. An option picks the form tried first: floats start
// native, date-times and booleans start as text. If the first form fails to convert, the other is
// tried before DefaultIfReadConvertError has a say. A write uses the chosen form alone.
const Row kTypedRows[] = {
    // ---- floats
    {"ValueExists", "ReadFloatAt", [](W& w) {
       // The text 0x8p-3 stands for 8 / 8 = 1, a value unlike the default 7.
       w.Put("A", "0x8p-3");
       w.s.Return("ValueExists", false);
     },
     [](W& w) { return Text(w.s.ReadFloatAt("\\A", 7)); }, {"ValueExists(\\A)"}, "7", {"FetchFloat", "FetchString"}},
    {"FetchFloat", "ReadFloatAt, native form", [](W& w) {
       w.Put("A", "0x8p-3");
       w.s.Return("FetchFloat", 4242.5L);
     },
     [](W& w) { return Text(w.s.ReadFloatAt("\\A", 7)); }, {"ValueExists(\\A)", "FetchFloat(\\A,7)"}, "4242.5",
     {"FetchString"}},
    {"FetchString", "ReadFloatAt, native form fails, text form", [](W& w) {
       w.Put("A", "0x8p-3");
       w.s.Throw<EConvertError>("FetchFloat");
       // Parsed after the native attempt, this becomes 12.5. The default is handed over as the
       // text 7 in the same call.
       w.s.Return("FetchString", std::string("12.5"));
     },
     [](W& w) { return Text(w.s.ReadFloatAt("\\A", 7)); },
     {"ValueExists(\\A)", "FetchFloat(\\A,7)", "FetchString(\\A,7)"}, "12.5", {}},
    {"FetchString", "ReadFloatAt, text form (FloatAsString)", [](W& w) {
       w.Put("A", "1");
       w.Options().SetFloatAsString(true);
       w.s.Return("FetchString", std::string("12.5"));
     },
     [](W& w) { return Text(w.s.ReadFloatAt("\\A", 7)); }, {"ValueExists(\\A)", "FetchString(\\A,7)"}, "12.5",
     {"FetchFloat"}},
    {"FetchFloat", "ReadFloatAt, text form fails, native form", [](W& w) {
       w.Put("A", "1");
       w.Options().SetFloatAsString(true);
       // Here FetchString works and its text abc is no number, so the failed parse counts as a
       // failure of the text form just as an exception from the primitive does.
       w.s.Return("FetchString", std::string("abc"));
       w.s.Return("FetchFloat", 4242.5L);
     },
     [](W& w) { return Text(w.s.ReadFloatAt("\\A", 7)); },
     {"ValueExists(\\A)", "FetchString(\\A,7)", "FetchFloat(\\A,7)"}, "4242.5", {}},
    {"FetchFloat", "ReadFloatAt, both forms fail, DefaultIfReadConvertError off", [](W& w) {
       w.Put("A", "1");
       w.Options().SetFloatAsString(true);
       w.s.Return("FetchString", std::string("abc"));
       // With both forms failing, the caller gets the error of the second attempt, planted
       // FetchFloat, and the one about abc does not show.
       w.s.Throw<EConvertError>("FetchFloat");
     },
     [](W& w) { return Text(w.s.ReadFloatAt("\\A", 7)); },
     {"ValueExists(\\A)", "FetchString(\\A,7)", "FetchFloat(\\A,7)"}, "!EConvertError: planted FetchFloat", {}},
    {"FetchFloat", "ReadFloatAt, both forms fail, DefaultIfReadConvertError on", [](W& w) {
       w.Put("A", "1");
       w.Options().SetFloatAsString(true);
       // The option comes into play after the second failure: both forms are tried, and then 7 is
       // returned.
       w.Options().SetDefaultIfReadConvertError(true);
       w.s.Return("FetchString", std::string("abc"));
       w.s.Throw<EConvertError>("FetchFloat");
     },
     [](W& w) { return Text(w.s.ReadFloatAt("\\A", 7)); },
     {"ValueExists(\\A)", "FetchString(\\A,7)", "FetchFloat(\\A,7)"}, "7", {}},
    {"FetchFloat", "ReadFloatAt, another exception, DefaultIfReadConvertError on", [](W& w) {
       w.Put("A", "1");
       w.Options().SetDefaultIfReadConvertError(true);
       // EPlanted stops the read in the first form; FetchString is not tried, and the default rule
       // does not apply.
       w.s.Throw("FetchFloat");
     },
     [](W& w) { return Text(w.s.ReadFloatAt("\\A", 7)); }, {"ValueExists(\\A)", "FetchFloat(\\A,7)"},
     "!EPlanted: planted FetchFloat", {"FetchString"}},
    {"FetchFloat", "ReadFloatAt, value missing", [](W& w) { w.s.Return("FetchFloat", 4242.5L); },
     [](W& w) { return Text(w.s.ReadFloatAt("\\A", 7)); }, {"ValueExists(\\A)"}, "7", {}},
    {"FetchFloat", "ReadFloatAt, value missing, DefaultIfValueNotExists off", [](W& w) {
       w.Options().SetDefaultIfValueNotExists(false);
       w.s.Return("FetchFloat", 4242.5L);
     },
     [](W& w) { return Text(w.s.ReadFloatAt("\\A", 7)); }, {"ValueExists(\\A)", "FetchFloat(\\A,7)"}, "4242.5", {}},
    {"StoreFloat", "WriteFloatAt, native form", [](W& w) { w.s.Throw("StoreFloat"); },
     [](W& w) {
       w.s.WriteFloatAt("\\A", 2.5);
       return w.Stored("A");
     },
     {"StoreFloat(\\A,2.5)"}, "!EPlanted: planted StoreFloat", {"StoreString"}},
    {"StoreString", "WriteFloatAt, text form (FloatAsString)", [](W& w) {
       w.Options().SetFloatAsString(true);
       w.s.Throw("StoreString");
     },
     [](W& w) {
       w.s.WriteFloatAt("\\A", 2.5);
       return w.Stored("A");
     },
     {"StoreString(\\A,2.5)"}, "!EPlanted: planted StoreString", {"StoreFloat"}},

    // ---- date-times
    {"ValueExists", "ReadDateTimeAt", [](W& w) {
       w.Put("A", "2000-01-01");
       w.s.Return("ValueExists", false);
     },
     [](W& w) { return Text(w.s.ReadDateTimeAt("\\A", 7)); }, {"ValueExists(\\A)"}, "7",
     {"FetchDateTime", "FetchString"}},
    {"FetchString", "ReadDateTimeAt, text form", [](W& w) {
       w.Put("A", "1");
       // A date-time is a count of days with the time as the fraction: 2000-01-01 is day 36526 and
       // noon adds 0.5, which gives 36526.5.
       w.s.Return("FetchString", std::string("2000-01-01 12:00:00"));
     },
     [](W& w) { return Text(w.s.ReadDateTimeAt("\\A", 7)); }, {"ValueExists(\\A)", "FetchString(\\A," + SevenText() + ")"},
     "36526.5", {"FetchDateTime"}},
    {"FetchDateTime", "ReadDateTimeAt, text form fails, native form", [](W& w) {
       w.Put("A", "1");
       w.s.Return("FetchString", std::string("soon"));
       // Reached because soon is no date. The native call gets the number 7 as its default, where
       // the text call got the same moment as text.
       w.s.Return("FetchDateTime", 4242.5);
     },
     [](W& w) { return Text(w.s.ReadDateTimeAt("\\A", 7)); },
     {"ValueExists(\\A)", "FetchString(\\A," + SevenText() + ")", "FetchDateTime(\\A,7)"}, "4242.5", {}},
    {"FetchString", "ReadDateTimeAt, native form fails, text form", [](W& w) {
       w.Put("A", "1");
       // Switching the text form off swaps the order of attempts; it does not take the text form
       // out of the read.
       w.Options().SetDateTimeAsString(false);
       w.s.Throw<EConvertError>("FetchDateTime");
       w.s.Return("FetchString", std::string("2000-01-01 12:00:00"));
     },
     [](W& w) { return Text(w.s.ReadDateTimeAt("\\A", 7)); },
     {"ValueExists(\\A)", "FetchDateTime(\\A,7)", "FetchString(\\A," + SevenText() + ")"}, "36526.5", {}},
    {"FetchDateTime", "ReadDateTimeAt, both forms fail, DefaultIfReadConvertError off", [](W& w) {
       w.Put("A", "1");
       w.s.Return("FetchString", std::string("soon"));
       w.s.Throw<EConvertError>("FetchDateTime");
     },
     [](W& w) { return Text(w.s.ReadDateTimeAt("\\A", 7)); },
     {"ValueExists(\\A)", "FetchString(\\A," + SevenText() + ")", "FetchDateTime(\\A,7)"},
     "!EConvertError: planted FetchDateTime", {}},
    {"FetchDateTime", "ReadDateTimeAt, both forms fail, DefaultIfReadConvertError on", [](W& w) {
       w.Put("A", "1");
       w.Options().SetDefaultIfReadConvertError(true);
       w.s.Return("FetchString", std::string("soon"));
       w.s.Throw<EConvertError>("FetchDateTime");
     },
     [](W& w) { return Text(w.s.ReadDateTimeAt("\\A", 7)); },
     {"ValueExists(\\A)", "FetchString(\\A," + SevenText() + ")", "FetchDateTime(\\A,7)"}, "7", {}},
    {"FetchDateTime", "ReadDateTimeAt, value missing, DefaultIfValueNotExists off", [](W& w) {
       w.Options().SetDefaultIfValueNotExists(false);
       // Needed for FetchDateTime to be tried first; by default the text form would answer for the
       // missing value.
       w.Options().SetDateTimeAsString(false);
       w.s.Return("FetchDateTime", 4242.5);
     },
     [](W& w) { return Text(w.s.ReadDateTimeAt("\\A", 7)); }, {"ValueExists(\\A)", "FetchDateTime(\\A,7)"}, "4242.5",
     {}},
    {"StoreString", "WriteDateTimeAt, text form", [](W& w) { w.s.Throw("StoreString"); },
     [](W& w) {
       // The expected text is made by DateTimeToStr as well, so the row does not depend on how
       // that function writes a date.
       w.s.WriteDateTimeAt("\\A", 36526.5);
       return w.Stored("A");
     },
     {"StoreString(\\A," + DateTimeToStr(36526.5) + ")"}, "!EPlanted: planted StoreString",
     {"StoreFloat", "StoreDateTime"}},
    {"StoreFloat", "WriteDateTimeAt, native form", [](W& w) {
       w.Options().SetDateTimeAsString(false);
       // A native date-time is written as a plain float, so this is where the fault belongs; one
       // planted on StoreDateTime would not be met.
       w.s.Throw("StoreFloat");
     },
     [](W& w) {
       w.s.WriteDateTimeAt("\\A", 2.5);
       return w.Stored("A");
     },
     {"StoreFloat(\\A,2.5)"}, "!EPlanted: planted StoreFloat", {"StoreString", "StoreDateTime"}},

    // ---- booleans
    {"ValueExists", "ReadBooleanAt", [](W& w) {
       w.Put("A", "FALSE");
       w.s.Return("ValueExists", false);
     },
     [](W& w) { return Text(w.s.ReadBooleanAt("\\A", true)); }, {"ValueExists(\\A)"}, "true",
     {"FetchBoolean", "FetchString"}},
    {"FetchString", "ReadBooleanAt, text form", [](W& w) {
       w.Put("A", "FALSE");
       // Yes counts as true here, and Y and no are understood in rows further down; the native
       // fetch is not needed when the text is clear.
       w.s.Return("FetchString", std::string("Yes"));
     },
     [](W& w) { return Text(w.s.ReadBooleanAt("\\A", false)); }, {"ValueExists(\\A)", "FetchString(\\A,FALSE)"},
     "true", {"FetchBoolean"}},
    {"FetchBoolean", "ReadBooleanAt, text form with a text that is neither", [](W& w) {
       // The text form does not read 1 as true. Nothing is planted for FetchString, so it delivers
       // this 1 and FetchBoolean has to settle the value.
       w.Put("A", "1");
       w.s.Return("FetchBoolean", false);
     },
     [](W& w) { return Text(w.s.ReadBooleanAt("\\A", true)); },
     {"ValueExists(\\A)", "FetchString(\\A,TRUE)", "FetchBoolean(\\A,true)"}, "false", {}},
    {"FetchBoolean", "ReadBooleanAt, text form fails, native form", [](W& w) {
       w.Put("A", "TRUE");
       w.s.Throw<EConvertError>("FetchString");
       w.s.Return("FetchBoolean", false);
     },
     [](W& w) { return Text(w.s.ReadBooleanAt("\\A", true)); },
     {"ValueExists(\\A)", "FetchString(\\A,TRUE)", "FetchBoolean(\\A,true)"}, "false", {}},
    {"FetchBoolean", "ReadBooleanAt, native form (BooleanAsString off)", [](W& w) {
       w.Put("A", "1");
       w.Options().SetBooleanAsString(false);
       w.s.Return("FetchBoolean", false);
     },
     [](W& w) { return Text(w.s.ReadBooleanAt("\\A", true)); }, {"ValueExists(\\A)", "FetchBoolean(\\A,true)"},
     "false", {"FetchString"}},
    {"FetchString", "ReadBooleanAt, native form fails, text form", [](W& w) {
       w.Put("A", "1");
       w.Options().SetBooleanAsString(false);
       w.s.Throw<EConvertError>("FetchBoolean");
       w.s.Return("FetchString", std::string("no"));
     },
     [](W& w) { return Text(w.s.ReadBooleanAt("\\A", true)); },
     {"ValueExists(\\A)", "FetchBoolean(\\A,true)", "FetchString(\\A,TRUE)"}, "false", {}},
    // The text form's own last resort is FetchBoolean; when that fails, the other form is
    // FetchBoolean again.
    {"FetchBoolean", "ReadBooleanAt, both forms fail, DefaultIfReadConvertError off", [](W& w) {
       w.Put("A", "1");
       // The fault stays planted for more than one call, and the log needs it twice: FetchString
       // yields 1, FetchBoolean fails as its last resort, then fails again as the other form.
       w.s.Throw<EConvertError>("FetchBoolean");
     },
     [](W& w) { return Text(w.s.ReadBooleanAt("\\A", true)); },
     {"ValueExists(\\A)", "FetchString(\\A,TRUE)", "FetchBoolean(\\A,true)", "FetchBoolean(\\A,true)"},
     "!EConvertError: planted FetchBoolean", {}},
    {"FetchBoolean", "ReadBooleanAt, both forms fail, DefaultIfReadConvertError on", [](W& w) {
       w.Put("A", "1");
       w.Options().SetDefaultIfReadConvertError(true);
       w.s.Throw<EConvertError>("FetchBoolean");
     },
     [](W& w) { return Text(w.s.ReadBooleanAt("\\A", false)); },
     {"ValueExists(\\A)", "FetchString(\\A,FALSE)", "FetchBoolean(\\A,false)", "FetchBoolean(\\A,false)"}, "false",
     {}},
    {"FetchString", "ReadBooleanAt, value missing, DefaultIfValueNotExists off", [](W& w) {
       w.Options().SetDefaultIfValueNotExists(false);
       w.s.Return("FetchString", std::string("Y"));
     },
     [](W& w) { return Text(w.s.ReadBooleanAt("\\A", false)); }, {"ValueExists(\\A)", "FetchString(\\A,FALSE)"},
     "true", {"FetchBoolean"}},
    {"StoreString", "WriteBooleanAt, text form", [](W& w) { w.s.Throw("StoreString"); },
     [](W& w) {
       // The text form writes the upper-case word TRUE, the same spelling a read uses for its
       // default.
       w.s.WriteBooleanAt("\\A", true);
       return w.Stored("A");
     },
     {"StoreString(\\A,TRUE)"}, "!EPlanted: planted StoreString", {"StoreBoolean"}},
    {"StoreBoolean", "WriteBooleanAt, native form", [](W& w) {
       w.Options().SetBooleanAsString(false);
       w.s.Throw("StoreBoolean");
     },
     [](W& w) {
       w.s.WriteBooleanAt("\\A", true);
       return w.Stored("A");
     },
     {"StoreBoolean(\\A,true)"}, "!EPlanted: planted StoreBoolean", {"StoreString"}},
    {"StoreString", "WriteBooleanAt with the value-text hooks", [](W& w) { w.CodeValues(); },
     [](W& w) {
       // The hooks act on text, and a boolean in its text form is text: FALSE is marked as
       // E:FALSE, coded in Base64 and then stored.
       w.s.WriteBooleanAt("\\A", false);
       return w.Stored("A");
     },
     {"Encrypt(FALSE)", "StoreString(\\A," + EncodeBase64("E:FALSE") + ")"}, EncodeBase64("E:FALSE"), {}},
};

TEST(StorageContract, FloatsDateTimesAndBooleans) {
  for (const Row& row : kTypedRows) CheckRow(row);
}

// The entry logged when an enumeration is read as text. The default in it has spaces and signs
// that no member name can have, so getting it back cannot be taken for a member. It must stay
// above the table, which reads it while both are initialised in order of definition.
const std::string kNotKnown = "ReadStringAt(\\A, #!@not known@!# )";

// These rows plant faults and results one level higher, on the option-aware operations, because
// enumerations and sets are built on top of those. The kind of type picks the road: booleans go to
// WriteBooleanAt, characters to WriteIntegerAt, named integers and enumerations to WriteStringAt
// unless an option turns names off. Reads mirror this and fall back from name to number.
const Row kEnumerationAndSetRows[] = {
    // ---- writing enumerations and other ordinal values
    {"WriteBooleanAt", "WriteEnumerationAt, the boolean type", [](W& w) { w.s.Throw("WriteBooleanAt"); },
     [](W& w) {
       WriteEnumAt(w.s, "\\A", kBooleanTypeInfo, 1);
       return w.Stored("A");
     },
     {"WriteBooleanAt(\\A,true)"}, "!EPlanted: planted WriteBooleanAt", {"WriteIntegerAt", "WriteStringAt"}},
    {"WriteBooleanAt", "WriteEnumerationAt, a boolean of another width", [](W& w) { w.s.Throw("WriteBooleanAt"); },
     [](W& w) {
       // The True of a wide boolean may be -1, with all bits set; it is passed on as plain true,
       // so the number itself is not kept.
       WriteEnumAt(w.s, "\\A", kLongBoolTypeInfo, -1);
       return w.Stored("A");
     },
     {"WriteBooleanAt(\\A,true)"}, "!EPlanted: planted WriteBooleanAt", {"WriteIntegerAt", "WriteStringAt"}},
    {"WriteIntegerAt", "WriteEnumerationAt, a character", [](W& w) { w.s.Throw("WriteIntegerAt"); },
     [](W& w) {
       WriteEnumAt(w.s, "\\A", kCharTypeInfo, 'B');
       return w.Stored("A");
     },
     {"WriteIntegerAt(\\A,66)"}, "!EPlanted: planted WriteIntegerAt", {"WriteStringAt", "WriteBooleanAt"}},
    {"WriteStringAt", "WriteEnumerationAt, an integer with an identifier", [](W& w) { w.s.Throw("WriteStringAt"); },
     [](W& w) {
       // 0xFF is the map entry 0x0000FF, so its identifier clRed is written.
       WriteEnumAt(w.s, "\\A", kColorInfo, 0xFF);
       return w.Stored("A");
     },
     {"WriteStringAt(\\A,clRed)"}, "!EPlanted: planted WriteStringAt", {"WriteIntegerAt"}},
    {"WriteIntegerAt", "WriteEnumerationAt, an integer the map does not name", [](W& w) { w.s.Throw("WriteIntegerAt"); },
     [](W& w) {
       // 7 is not in the map, so there is no name to write and the number itself is stored.
       WriteEnumAt(w.s, "\\A", kColorInfo, 7);
       return w.Stored("A");
     },
     {"WriteIntegerAt(\\A,7)"}, "!EPlanted: planted WriteIntegerAt", {"WriteStringAt"}},
    {"WriteIntegerAt", "WriteEnumerationAt, an integer, TypedIntegerAsString off", [](W& w) {
       w.Options().SetTypedIntegerAsString(false);
       w.s.Throw("WriteIntegerAt");
     },
     [](W& w) {
       // The value has a name, but the option rules names out: 0xFF is written as 255.
       WriteEnumAt(w.s, "\\A", kColorInfo, 0xFF);
       return w.Stored("A");
     },
     {"WriteIntegerAt(\\A,255)"}, "!EPlanted: planted WriteIntegerAt", {"WriteStringAt"}},
    {"WriteStringAt", "WriteEnumerationAt, an enumeration", [](W& w) { w.s.Throw("WriteStringAt"); },
     [](W& w) {
       WriteEnumAt(w.s, "\\A", kGreekInfo, grBeta);
       return w.Stored("A");
     },
     {"WriteStringAt(\\A,Beta)"}, "!EPlanted: planted WriteStringAt", {"WriteIntegerAt"}},
    {"WriteIntegerAt", "WriteEnumerationAt, an enumeration, EnumerationAsString off", [](W& w) {
       // Without names the ordinal is written, 1 for Beta, which ties stored data to the order of
       // the members.
       w.Options().SetEnumerationAsString(false);
       w.s.Throw("WriteIntegerAt");
     },
     [](W& w) {
       WriteEnumAt(w.s, "\\A", kGreekInfo, grBeta);
       return w.Stored("A");
     },
     {"WriteIntegerAt(\\A,1)"}, "!EPlanted: planted WriteIntegerAt", {"WriteStringAt"}},

    // ---- reading them
    {"ValueExists", "ReadEnumerationAt", [](W& w) {
       w.Put("A", "Gamma");
       w.s.Return("ValueExists", false);
     },
     [](W& w) { return ReadEnumAt(w.s, "\\A", kGreekInfo, grBeta); }, {"ValueExists(\\A)"}, "1",
     {"ReadStringAt", "ReadIntegerAt"}},
    {"ReadBooleanAt", "ReadEnumerationAt, the boolean type", [](W& w) {
       w.Put("A", "FALSE");
       w.s.Return("ReadBooleanAt", true);
     },
     [](W& w) { return ReadEnumAt(w.s, "\\A", kBooleanTypeInfo, 0); }, {"ValueExists(\\A)", "ReadBooleanAt(\\A,false)"},
     "1", {}},
    {"ReadBooleanAt", "ReadEnumerationAt, a boolean of another width", [](W& w) {
       w.Put("A", "TRUE");
       // The default -1 goes down as true, and the planted false comes back as 0.
       w.s.Return("ReadBooleanAt", false);
     },
     [](W& w) { return ReadEnumAt(w.s, "\\A", kLongBoolTypeInfo, -1); }, {"ValueExists(\\A)", "ReadBooleanAt(\\A,true)"},
     "0", {}},
    {"ReadStringAt", "ReadEnumerationAt, an integer with an identifier map", [](W& w) {
       w.Put("A", "clRed");
       // clLime is mapped to 0x00FF00, which is 65280. The option is switched on around the
       // identifier read, so text that does not convert gives the default there instead of ending
       // the read, and the number can still be tried.
       w.s.Return("ReadStringAt", std::string("clLime"));
     },
     [](W& w) { return ReadEnumAt(w.s, "\\A", kColorInfo, 3); },
     {"ValueExists(\\A)", "SetDefaultIfReadConvertError(true)", "ReadStringAt(\\A,)",
      "SetDefaultIfReadConvertError(false)"},
     "65280", {"ReadIntegerAt"}},
    // The temporary DefaultIfReadConvertError goes back through its writer when the read fails.
    {"SetDefaultIfReadConvertError", "ReadEnumerationAt, the identifier read fails", [](W& w) {
       w.Put("A", "clRed");
       // EPlanted is not a conversion error, so it passes even while the option is on; the switch
       // back to false must happen on this way out too.
       w.s.Throw("ReadStringAt");
     },
     [](W& w) { return ReadEnumAt(w.s, "\\A", kColorInfo, 3) + Text(w.Options().DefaultIfReadConvertError()); },
     {"SetDefaultIfReadConvertError(true)", "ReadStringAt(\\A,)", "SetDefaultIfReadConvertError(false)"},
     "!EPlanted: planted ReadStringAt", {}},
    {"ReadIntegerAt", "ReadEnumerationAt, an integer whose text is no identifier", [](W& w) {
       w.Put("A", "9");
       // nope is not in the map, so the read goes on to ReadIntegerAt, with the caller's default
       // 3.
       w.s.Return("ReadStringAt", std::string("nope"));
       w.s.Return("ReadIntegerAt", 4711);
     },
     [](W& w) { return ReadEnumAt(w.s, "\\A", kColorInfo, 3); },
     {"ValueExists(\\A)", "ReadStringAt(\\A,)", "ReadIntegerAt(\\A,3)"}, "4711", {}},
    {"ReadIntegerAt", "ReadEnumerationAt, an integer without a map", [](W& w) {
       w.Put("A", "9");
       w.s.Return("ReadIntegerAt", 4711);
     },
     [](W& w) { return ReadEnumAt(w.s, "\\A", kPlainInfo, 3); }, {"ValueExists(\\A)", "ReadIntegerAt(\\A,3)"}, "4711",
     {"ReadStringAt"}},
    {"ReadIntegerAt", "ReadEnumerationAt, a character", [](W& w) {
       w.Put("A", "65");
       // Characters are read by code, as they are written: the default A goes down as 65.
       w.s.Return("ReadIntegerAt", 90);
     },
     [](W& w) { return ReadEnumAt(w.s, "\\A", kCharTypeInfo, 'A'); }, {"ValueExists(\\A)", "ReadIntegerAt(\\A,65)"},
     "90", {"ReadStringAt"}},
    {"ReadStringAt", "ReadEnumerationAt, an enumeration", [](W& w) {
       w.Put("A", "Alpha");
       // Member names match without regard to case, so this is Gamma, ordinal 2.
       w.s.Return("ReadStringAt", std::string("gAmMa"));
     },
     [](W& w) { return ReadEnumAt(w.s, "\\A", kGreekInfo, grBeta); }, {"ValueExists(\\A)", kNotKnown}, "2",
     {"ReadIntegerAt"}},
    {"ReadIntegerAt", "ReadEnumerationAt, an enumeration whose text is no member", [](W& w) {
       w.Put("A", "Alpha");
       // An unknown name does not give the default Beta at once: the number is tried first, here
       // 2.
       w.s.Return("ReadStringAt", std::string("nope"));
       w.s.Return("ReadIntegerAt", 2);
     },
     [](W& w) { return ReadEnumAt(w.s, "\\A", kGreekInfo, grBeta); },
     {"ValueExists(\\A)", kNotKnown, "ReadIntegerAt(\\A,1)"}, "2", {}},
    {"ReadIntegerAt", "ReadEnumerationAt, EConvertError, DefaultIfReadConvertError on", [](W& w) {
       w.Put("A", "x");
       w.Options().SetDefaultIfReadConvertError(true);
       // The exception comes from ReadIntegerAt itself, and ReadEnumerationAt applies the option
       // once more at its own level to give 3.
       w.s.Throw<EConvertError>("ReadIntegerAt");
     },
     [](W& w) { return ReadEnumAt(w.s, "\\A", kPlainInfo, 3); }, {"ValueExists(\\A)", "ReadIntegerAt(\\A,3)"}, "3",
     {}},
    {"ReadIntegerAt", "ReadEnumerationAt, EConvertError, DefaultIfReadConvertError off", [](W& w) {
       w.Put("A", "x");
       w.s.Throw<EConvertError>("ReadIntegerAt");
     },
     [](W& w) { return ReadEnumAt(w.s, "\\A", kPlainInfo, 3); }, {"ValueExists(\\A)", "ReadIntegerAt(\\A,3)"},
     "!EConvertError: planted ReadIntegerAt", {}},

    // ---- sets
    {"WriteStringAt", "WriteSetAt, text form (SetAsString)", [](W& w) {
       // Sets use the folder form unless this option is on; with it the whole set is one text
       // value.
       w.Options().SetSetAsString(true);
       w.s.Throw("WriteStringAt");
     },
     [](W& w) {
       w.s.WriteSetAt("\\A", kGreekSetInfo, Members({grAlpha, grGamma}).Data());
       return w.Stored("A");
     },
     {"WriteStringAt(\\A,[Alpha, Gamma])"}, "!EPlanted: planted WriteStringAt", {"WriteBooleanAt"}},
    {"WriteBooleanAt", "WriteSetAt, folder form of an enumeration set", [](W& w) { w.s.Skip("WriteBooleanAt"); },
     [](W& w) {
       // Each element of the range gets its own write, Beta with false, so an old True of a
       // removed member does not survive.
       w.s.WriteSetAt("\\A", kGreekSetInfo, Members({grAlpha, grGamma}).Data());
       // Skip logs the calls but stores nothing, so three missing keys show that the set has no
       // other way into the store.
       return w.Stored("A\\Alpha") + w.Stored("A\\Beta") + w.Stored("A\\Gamma");
     },
     {"WriteBooleanAt(\\A\\Alpha,true)", "WriteBooleanAt(\\A\\Beta,false)", "WriteBooleanAt(\\A\\Gamma,true)"},
     "<missing><missing><missing>", {"WriteStringAt"}},
    {"PathIsFolder", "ReadSetAt, not a folder", [](W& w) {
       w.Put("A", "[Gamma]");
       w.Put("A\\Alpha", "TRUE");
       // Both forms are in the store, and the answer of PathIsFolder picks the text one: the
       // result is [Gamma], although Alpha is set in the folder.
       w.s.Return("PathIsFolder", false);
     },
     [](W& w) { return ReadSetAt(w.s, "\\A", kGreekSetInfo, Members({grBeta})); },
     {"PathIsFolder(\\A,true)", "ReadStringAt(\\A,[Beta])"}, "[Gamma]", {"ReadBooleanAt"}},
    {"PathIsFolder", "ReadSetAt, a folder", [](W& w) {
       w.Put("A", "[Gamma]");
       // In the folder form a member without a value counts as not in the set: the caller's
       // default [Beta] is not used for it, and the outcome is [].
       w.s.Return("PathIsFolder", true);
     },
     [](W& w) { return ReadSetAt(w.s, "\\A", kGreekSetInfo, Members({grBeta})); },
     {"PathIsFolder(\\A,true)", "ReadBooleanAt(\\A\\Alpha,false)", "ReadBooleanAt(\\A\\Beta,false)",
      "ReadBooleanAt(\\A\\Gamma,false)"},
     "[]", {"ReadStringAt"}},
    {"ReadStringAt", "ReadSetAt, text form", [](W& w) {
       w.Put("A", "[Beta]");
       w.s.Return("ReadStringAt", std::string("[Alpha, Gamma]"));
     },
     [](W& w) { return ReadSetAt(w.s, "\\A", kGreekSetInfo, Members({grBeta})); },
     {"PathIsFolder(\\A,true)", "ReadStringAt(\\A,[Beta])"}, "[Alpha, Gamma]", {}},
    {"ReadBooleanAt", "ReadSetAt, folder form of an enumeration set", [](W& w) {
       w.Put("A\\Beta", "FALSE");
       // With no answer planted for PathIsFolder, the key A\Beta is enough to make \A a folder.
       // The planted true overrides its FALSE and serves the three elements.
       w.s.Return("ReadBooleanAt", true);
     },
     [](W& w) { return ReadSetAt(w.s, "\\A", kGreekSetInfo, {}); },
     {"PathIsFolder(\\A,true)", "ReadBooleanAt(\\A\\Alpha,false)", "ReadBooleanAt(\\A\\Beta,false)",
      "ReadBooleanAt(\\A\\Gamma,false)"},
     "[Alpha, Beta, Gamma]", {"ReadStringAt"}},
};

TEST(StorageContract, EnumerationsAndSets) {
  for (const Row& row : kEnumerationAndSetRows) CheckRow(row);
}

}  // namespace
}  // namespace korvane::testing::contract
