// Typed values as a descendant of the XML file storage meets them: which primitives the typed
// reads and writes call, in which order, by the options (see ContractStorage.h).

#include "ContractStorage.h"
#include "support/TestTypes.h"

#include <gtest/gtest.h>

namespace korvane::contract {
namespace {

using namespace korvane::testtypes;
// Ordinals next to their identifiers, as the color rows need them in both forms: 0x00FF00 is the
// 65280 that reading "clLime" must give, and 0x0000FF is written as "clRed", or as 255 once
// identifiers are switched off.
inline constexpr TIdentMapEntry kColorMap[] = {{0x0000FF, "clRed"}, {0x00FF00, "clLime"}};
inline constexpr TTypeInfo kColorInfo = DescribeInteger<std::int32_t>("TColor", kColorMap);
// The range 0 to 2 bounds the set type built from it, so writing such a set visits three members,
// present or not.
inline constexpr TTypeInfo kTripleInfo = DescribeSubrange<std::uint8_t>("TTriple", 0, 2);
inline constexpr TTypeInfo kTripleSetInfo = DescribeSet("TTripleSet", kTripleInfo);
// Filled field by field, with the range cut to 'A' and 'B', so a set of this type has just two
// members and its expected call list stays short.
inline constexpr TTypeInfo kABInfo{tkChar, "TAB", otUByte, 'A', 'B', nullptr, {}, {}, nullptr};
inline constexpr TTypeInfo kABSetInfo = DescribeSet("TABSet", kABInfo);

// Carries a time of day while the default below is a bare date, so a stored value cannot be
// mistaken for the default in a result.
const TDateTime kStoredDate = EncodeDateTime(2020, 1, 2, 3, 4, 5, 0);
const TDateTime kDefaultDate = EncodeDate(2000, 1, 1);

// Gives the rows their starting values. "Z" is left out on purpose: the rows for missing values
// read it. "G", "N", "K" and "Ch" are also absent, so rows that use them write them first or plant
// the answer.
void Seed(TStage& st) {
  // Written under the default options, hence native. The rows for floats as text read "FT"
  // instead, which is stored as a plain string.
  st.s.WriteFloat("F", 2.5L);  // the native form
  st.s.WriteString("FT", "3.25");
  st.s.WriteDateTime("D", kStoredDate);  // text
  st.s.WriteString("B", "TRUE");
  // "1" is in neither the TRUE, YES, Y list nor the FALSE, NO, N list, so a text read of it has to
  // go on to FetchBoolean.
  st.s.WriteString("B1", "1");
  st.s.WriteString("Bin", "0A0B");
  st.s.WriteString("E", "Beta");
  st.s.WriteString("C", "clLime");
  // A set held as one text value, the counterpart of the folder form in which each member has a
  // value of its own.
  st.s.WriteString("GS", "[Beta]");
}

// Builds the setup step of a row. Options are applied first, then the planted answers or
// exceptions; either argument may be empty and is then skipped. The lambda copies both functions,
// so the result stays valid after the arguments are gone.
std::function<void(TStage&)> Plant(std::function<void(TPlants&)> plant, std::function<void(TAppXMLStorageOptions&)> options = {}) {
  return [=](TStage& st) {
    if (options) options(st.s.StorageOptions());
    if (plant) plant(st.s.Plants());
  };
}
// The empty braces make an empty plant function, which Plant tests for before calling, so only the
// options change.
std::function<void(TStage&)> Options(std::function<void(TAppXMLStorageOptions&)> options) { return Plant({}, options); }
// With this on, a read whose forms all fail with EConvertError returns the caller's default
// instead of letting the exception out. Other exception types still escape, and binary reads
// ignore the option.
auto ConvertDefault = [](TAppXMLStorageOptions& o) { o.SetDefaultIfReadConvertError(true); };
// With this off, a missing value no longer ends the read after ValueExists. The fetch primitive is
// still called and raises EQuilException for the path.
auto StrictMissing = [](TAppXMLStorageOptions& o) { o.SetDefaultIfValueNotExists(false); };

std::string Float(long double v) { return FloatToStr(v); }

TEST(XmlContractTyped, Floats) {
  // The calls a row watches. Names that a row expects not to see belong here too: FetchString is
  // listed so that a native read which touched the text form would show up as an extra entry.
  const std::vector<std::string> ops = {"ReadFloatAt", "ValueExists", "FetchFloat", "FetchString"};
  // Calls are written with their arguments: the name "F" has become the full path \F, and 1 is the
  // caller's default handed down unchanged.
  const std::vector<std::string> native = {"ReadFloatAt(\\F,1)", "ValueExists(\\F)", "FetchFloat(\\F,1)"};
  // The fallback order when the native form fails to convert: the text form is tried for the same
  // path with the same default. The list further down for "FT" is the mirror image, text first and
  // native second.
  const std::vector<std::string> nativeThenText = {"ReadFloatAt(\\F,1)", "ValueExists(\\F)", "FetchFloat(\\F,1)",
                                                   "FetchString(\\F,1)"};
  const std::vector<std::string> text = {"ReadFloatAt(\\FT,1)", "ValueExists(\\FT)", "FetchString(\\FT,1)"};
  const std::vector<std::string> textThenNative = {"ReadFloatAt(\\FT,1)", "ValueExists(\\FT)", "FetchString(\\FT,1)",
                                                   "FetchFloat(\\FT,1)"};
  auto asText = [](TAppXMLStorageOptions& o) { o.SetFloatAsString(true); };
  // The default 1 differs from the stored 2.5 and 3.25 and from the planted answers, so a result
  // of "1" can only be the default.
  auto readF = [](TStage& st) { return Float(st.s.ReadFloat("F", 1)); };
  auto readFT = [](TStage& st) { return Float(st.s.ReadFloat("FT", 1)); };
  // A row gives its name, setup, action, watched calls, expected calls in order, and expected
  // result. A result starting with "!" is an exception, shown as class and message. When both
  // forms fail without the default option, the one that gets out is from the second form tried:
  // FetchString for a native read.
  const ContractRow rows[] = {
      {"ReadFloat native", {}, readF, ops, native, "2.5"},
      {"ReadFloat native, FetchFloat answers", Plant([](TPlants& p) { p.Result("FetchFloat", 6.5L); }), readF, ops, native, "6.5"},
      {"ReadFloat native, FetchFloat raises EConvertError: the text form",
       Plant([](TPlants& p) {
         // The first form fails and the second gets an answer of its own, 4.75, which is not the
         // stored 2.5. The result therefore proves that the fallback supplied the value.
         p.RaiseConvert("FetchFloat");
         p.Result("FetchString", std::string("4.75"));
       }),
       readF, ops, nativeThenText, "4.75"},
      {"ReadFloat native, both forms raise EConvertError, DefaultIfReadConvertError on",
       Plant([](TPlants& p) { p.RaiseConvert("FetchFloat"); p.RaiseConvert("FetchString"); }, ConvertDefault), readF, ops,
       nativeThenText, "1"},
      {"ReadFloat native, both forms raise EConvertError, DefaultIfReadConvertError off",
       Plant([](TPlants& p) { p.RaiseConvert("FetchFloat"); p.RaiseConvert("FetchString"); }), readF, ops,
       nativeThenText, "!EConvertError: planted FetchString"},
      {"ReadFloat native, FetchFloat raises another exception",
       Plant([](TPlants& p) { p.RaiseOther("FetchFloat"); }, ConvertDefault), readF, ops, native,
       "!EPlanted: planted FetchFloat"},
      {"ReadFloat as text", Options(asText), readFT, ops, text, "3.25"},
      {"ReadFloat as text, FetchString raises EConvertError: the native form",
       Plant([](TPlants& p) { p.RaiseConvert("FetchString"); p.Result("FetchFloat", 8.5L); }, asText), readFT, ops,
       textThenNative, "8.5"},
      {"ReadFloat missing, DefaultIfValueNotExists on", {}, [](TStage& st) { return Float(st.s.ReadFloat("Z", 1)); },
       ops, {"ReadFloatAt(\\Z,1)", "ValueExists(\\Z)"}, "1"},
      {"ReadFloat missing, DefaultIfValueNotExists off", Options(StrictMissing),
       [](TStage& st) { return Float(st.s.ReadFloat("Z", 1)); }, ops,
       {"ReadFloatAt(\\Z,1)", "ValueExists(\\Z)", "FetchFloat(\\Z,1)"}, "!EQuilException: Path '\\Z' does not exists"},
      {"ReadFloat, ReadFloatAt answers", Plant([](TPlants& p) { p.Result("ReadFloatAt", -2.25L); }), readF, ops,
       {"ReadFloatAt(\\F,1)"}, "-2.25"},
      {"WriteFloat native", {}, [](TStage& st) { st.s.WriteFloat("F", 1.5L); return Stored(st.s, "F"); },
       {"WriteFloatAt", "StoreFloat", "StoreString"}, {"WriteFloatAt(\\F,1.5)", "StoreFloat(\\F,1.5)"},
       "00000000000000C0FF3F"},
      {"WriteFloat as text", Options(asText), [](TStage& st) { st.s.WriteFloat("F", 1.5L); return Stored(st.s, "F"); },
       {"WriteFloatAt", "StoreFloat", "StoreString"}, {"WriteFloatAt(\\F,1.5)", "StoreString(\\F,1.5)"}, "1.5"},
      {"WriteFloat, StoreFloat raises", Plant([](TPlants& p) { p.RaiseOther("StoreFloat"); }),
       [](TStage& st) { st.s.WriteFloat("F", 1.5L); return Stored(st.s, "F"); }, {"WriteFloatAt", "StoreFloat"},
       {"WriteFloatAt(\\F,1.5)", "StoreFloat(\\F,1.5)"}, "!EPlanted: planted StoreFloat"},
  };
  // Seeding itself goes through WriteFloat and WriteString, so rows that plant a raising
  // StoreFloat or StoreString depend on the seed being written before their setup takes effect.
  RunContractRows(rows, Seed);
}

TEST(XmlContractTyped, DateTimes) {
  // The default shows up in two shapes: as a number in the calls that take a date or a float, and
  // as formatted text in FetchString, which can only be given a string default.
  const std::string d = Arg(kDefaultDate);
  const std::string dText = DateTimeToStr(kDefaultDate);
  // FetchDateTime and FetchFloat are both watched because the base FetchDateTime delegates to
  // FetchFloat; a row that plants FetchDateTime must show no FetchFloat after it.
  const std::vector<std::string> ops = {"ReadDateTimeAt", "ValueExists", "FetchString", "FetchDateTime", "FetchFloat"};
  auto read = [](TStage& st) { return DateTimeToStr(st.s.ReadDateTime("D", kDefaultDate)); };
  // Dates are text unless this is switched off, the reverse of floats, which are native unless
  // switched to text.
  auto native = [](TAppXMLStorageOptions& o) { o.SetDateTimeAsString(false); };
  // Reading and writing are not symmetric in the native form. A native read passes through
  // FetchDateTime before FetchFloat, while WriteDateTime calls StoreFloat directly and never
  // StoreDateTime. That is why StoreDateTime has a row of its own, which calls it straight with
  // the full path \D.
  const ContractRow rows[] = {
      {"ReadDateTime as text", {}, read, ops,
       {"ReadDateTimeAt(\\D," + d + ")", "ValueExists(\\D)", "FetchString(\\D," + dText + ")"}, DateTimeToStr(kStoredDate)},
      {"ReadDateTime as text, FetchString answers no date: the native form through FetchDateTime and FetchFloat",
       Plant([](TPlants& p) {
         // FetchString succeeds here, but its text does not parse as a date. That counts as a
         // failed conversion like a raised EConvertError, so the native form is tried next.
         p.Result("FetchString", std::string("no date"));
         // Only FetchFloat is planted, so FetchDateTime runs its base version and passes the call
         // on. 43831.5 is noon on 1 January 2020, a value found nowhere else in the test.
         p.Result("FetchFloat", 43831.5L);
       }),
       read, ops,
       {"ReadDateTimeAt(\\D," + d + ")", "ValueExists(\\D)", "FetchString(\\D," + dText + ")",
        "FetchDateTime(\\D," + d + ")", "FetchFloat(\\D," + d + ")"},
       DateTimeToStr(43831.5)},
      {"ReadDateTime native, FetchDateTime answers",
       Plant([](TPlants& p) { p.Result("FetchDateTime", TDateTime{40000}); }, native), read, ops,
       {"ReadDateTimeAt(\\D," + d + ")", "ValueExists(\\D)", "FetchDateTime(\\D," + d + ")"}, DateTimeToStr(40000)},
      {"ReadDateTime native, the base FetchDateTime goes to FetchFloat",
       Plant([](TPlants& p) { p.Result("FetchFloat", 41000.25L); }, native), read, ops,
       {"ReadDateTimeAt(\\D," + d + ")", "ValueExists(\\D)", "FetchDateTime(\\D," + d + ")",
        "FetchFloat(\\D," + d + ")"},
       DateTimeToStr(41000.25)},
      {"ReadDateTime, ReadDateTimeAt answers", Plant([](TPlants& p) { p.Result("ReadDateTimeAt", TDateTime{42000}); }),
       read, ops, {"ReadDateTimeAt(\\D," + d + ")"}, DateTimeToStr(42000)},
      {"WriteDateTime as text", {}, [](TStage& st) { st.s.WriteDateTime("D", 40000); return Stored(st.s, "D"); },
       {"WriteDateTimeAt", "StoreString", "StoreFloat", "StoreDateTime"},
       {"WriteDateTimeAt(\\D,40000)", "StoreString(\\D," + DateTimeToStr(40000) + ")"}, DateTimeToStr(40000)},
      {"WriteDateTime native: StoreFloat", Options(native),
       [](TStage& st) { st.s.WriteDateTime("D", 40000); return Stored(st.s, "D"); },
       {"WriteDateTimeAt", "StoreString", "StoreFloat", "StoreDateTime"},
       {"WriteDateTimeAt(\\D,40000)", "StoreFloat(\\D,40000)"}, "000000000000409C0E40"},
      {"StoreDateTime: the base goes to StoreFloat", {},
       [](TStage& st) { st.s.StoreDateTime("\\D", 40000); return Stored(st.s, "D"); }, {"StoreDateTime", "StoreFloat"},
       {"StoreDateTime(\\D,40000)", "StoreFloat(\\D,40000)"}, "000000000000409C0E40"},
  };
  RunContractRows(rows, Seed);
}

TEST(XmlContractTyped, BooleansAndTheOptionsTextInList) {
  const std::vector<std::string> ops = {"ReadBooleanAt", "ValueExists", "FetchString", "TextInList", "FetchBoolean"};
  // Results are compared as text, and to_string turns true into "1" and false into "0". The
  // default is false, so a "1" from a seeded name has to come from the read.
  auto readB = [](TStage& st) { return std::to_string(st.s.ReadBoolean("B", false)); };
  auto readB1 = [](TStage& st) { return std::to_string(st.s.ReadBoolean("B1", false)); };
  auto native = [](TAppXMLStorageOptions& o) { o.SetBooleanAsString(false); };
  // The order for text in neither list: the true words are tried first, then the false words, and
  // then FetchBoolean with the caller's default. A match in the first list ends the read, as the
  // rows for "TRUE" show with a single TextInList call.
  const std::vector<std::string> b1 = {"ReadBooleanAt(\\B1,0)", "ValueExists(\\B1)", "FetchString(\\B1,FALSE)",
                                       "TextInList(1,TRUE, YES, Y)", "TextInList(1,FALSE, NO, N)",
                                       "FetchBoolean(\\B1,0)"};
  // TextInList belongs to the options object, so its answer is planted there and not on the
  // storage. Native true is stored as "-1", though StoreInteger is watched and must not appear. A
  // skipped StoreBoolean is still recorded but stores nothing, so the seeded "TRUE" is what
  // remains.
  const ContractRow rows[] = {
      {"ReadBoolean as text", {}, readB, ops,
       {"ReadBooleanAt(\\B,0)", "ValueExists(\\B)", "FetchString(\\B,FALSE)", "TextInList(TRUE,TRUE, YES, Y)"}, "1"},
      {"ReadBoolean as text, neither list: FetchBoolean", {}, readB1, ops, b1, "1"},
      {"ReadBoolean as text, neither list, FetchBoolean answers", Plant([](TPlants& p) { p.Result("FetchBoolean", false); }),
       readB1, ops, b1, "0"},
      {"ReadBoolean as text, TextInList answers",
       [](TStage& st) { st.s.Options().Plants().Result("TextInList", true); }, readB1, ops,
       {"ReadBooleanAt(\\B1,0)", "ValueExists(\\B1)", "FetchString(\\B1,FALSE)", "TextInList(1,TRUE, YES, Y)"}, "1"},
      {"ReadBoolean as text, FetchString raises EConvertError: FetchBoolean",
       Plant([](TPlants& p) { p.RaiseConvert("FetchString"); p.Result("FetchBoolean", true); }), readB, ops,
       {"ReadBooleanAt(\\B,0)", "ValueExists(\\B)", "FetchString(\\B,FALSE)", "FetchBoolean(\\B,0)"}, "1"},
      {"ReadBoolean native", Plant([](TPlants& p) { p.Result("FetchBoolean", true); }, native), readB, ops,
       {"ReadBooleanAt(\\B,0)", "ValueExists(\\B)", "FetchBoolean(\\B,0)"}, "1"},
      {"ReadBoolean native, FetchBoolean raises EConvertError: the text form",
       Plant([](TPlants& p) { p.RaiseConvert("FetchBoolean"); }, native), readB, ops,
       {"ReadBooleanAt(\\B,0)", "ValueExists(\\B)", "FetchBoolean(\\B,0)", "FetchString(\\B,FALSE)",
        "TextInList(TRUE,TRUE, YES, Y)"},
       "1"},
      {"ReadBoolean missing", {}, [](TStage& st) { return std::to_string(st.s.ReadBoolean("Z", true)); }, ops,
       {"ReadBooleanAt(\\Z,1)", "ValueExists(\\Z)"}, "1"},
      {"ReadBoolean, ReadBooleanAt raises", Plant([](TPlants& p) { p.RaiseOther("ReadBooleanAt"); }), readB, ops,
       {"ReadBooleanAt(\\B,0)"}, "!EPlanted: planted ReadBooleanAt"},
      {"WriteBoolean as text", {}, [](TStage& st) { st.s.WriteBoolean("B", false); return Stored(st.s, "B"); },
       {"WriteBooleanAt", "StoreString", "StoreBoolean"}, {"WriteBooleanAt(\\B,0)", "StoreString(\\B,FALSE)"}, "FALSE"},
      {"WriteBoolean native", Options(native), [](TStage& st) { st.s.WriteBoolean("B", true); return Stored(st.s, "B"); },
       {"WriteBooleanAt", "StoreString", "StoreBoolean", "StoreInteger"}, {"WriteBooleanAt(\\B,1)", "StoreBoolean(\\B,1)"}, "-1"},
      {"WriteBoolean native, StoreBoolean keeps it", Plant([](TPlants& p) { p.Skipped("StoreBoolean"); }, native),
       [](TStage& st) { st.s.WriteBoolean("B", true); return Stored(st.s, "B"); }, {"WriteBooleanAt", "StoreBoolean"},
       {"WriteBooleanAt(\\B,1)", "StoreBoolean(\\B,1)"}, "TRUE"},
  };
  RunContractRows(rows, Seed);
}

// Returns the count and the whole buffer in hex, so one string shows both what was reported and
// what was really written. The two stored bytes 0A0B give "2:0A0BEEEE".
std::string ReadBin(TStage& st, const char* path) {
  // The filler marks bytes the read left alone. When FetchBinary is planted to answer 1, the
  // result is "1:EEEEEEEE": a count without any data.
  unsigned char buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  const std::int32_t n = st.s.ReadBinary(path, buffer, 4);
  // Always prints all four bytes and never uses the count as a length, which keeps a planted count
  // of -9 harmless.
  return std::to_string(n) + ":" + Hex(buffer, 4);
}

TEST(XmlContractTyped, BinaryGoesThroughTheStringPrimitives) {
  // ValueExists is watched although no row expects it: binary reads go straight to the fetch. With
  // the strict option a missing value therefore fails inside FetchString.
  const std::vector<std::string> ops = {"ReadBinaryAt", "ValueExists", "FetchBinary", "FetchString"};
  // FetchString gets an empty default, and 4 is the buffer size passed down from ReadBin. There is
  // no second form, so an EConvertError gets out even with DefaultIfReadConvertError on.
  const std::vector<std::string> read = {"ReadBinaryAt(\\Bin,4)", "FetchBinary(\\Bin,4)", "FetchString(\\Bin,)"};
  auto readBin = [](TStage& st) { return ReadBin(st, "Bin"); };
  // Reads the value back after writing, so a row can tell a completed write, "0102", from one that
  // was recorded but skipped and left the seeded "0A0B".
  auto write = [](TStage& st) {
    const unsigned char bytes[] = {1, 2};
    st.s.WriteBinary("Bin", bytes, 2);
    return Stored(st.s, "Bin");
  };
  const std::vector<std::string> writeOps = {"WriteBinaryAt", "StoreBinary", "StoreString"};
  // The bytes 1 and 2 appear as hex at each level, and in the last call that hex is the very text
  // being stored.
  const std::vector<std::string> written = {"WriteBinaryAt(\\Bin,0102)", "StoreBinary(\\Bin,0102)",
                                            "StoreString(\\Bin,0102)"};
  const ContractRow rows[] = {
      {"ReadBinary", {}, readBin, ops, read, "2:0A0BEEEE"},
      {"ReadBinary, FetchString answers", Plant([](TPlants& p) { p.Result("FetchString", std::string("0C0D0E")); }),
       readBin, ops, read, "3:0C0D0EEE"},
      {"ReadBinary, FetchString raises EConvertError: no default rule",
       Plant([](TPlants& p) { p.RaiseConvert("FetchString"); }, ConvertDefault), readBin, ops, read,
       "!EConvertError: planted FetchString"},
      {"ReadBinary, FetchBinary answers", Plant([](TPlants& p) { p.Result("FetchBinary", std::int32_t{1}); }), readBin,
       ops, {"ReadBinaryAt(\\Bin,4)", "FetchBinary(\\Bin,4)"}, "1:EEEEEEEE"},
      {"ReadBinary missing, DefaultIfValueNotExists off", Options(StrictMissing),
       [](TStage& st) { return ReadBin(st, "Z"); }, ops,
       {"ReadBinaryAt(\\Z,4)", "FetchBinary(\\Z,4)", "FetchString(\\Z,)"}, "!EQuilException: Path '\\Z' does not exists"},
      {"ReadBinary, ReadBinaryAt answers", Plant([](TPlants& p) { p.Result("ReadBinaryAt", std::int32_t{-9}); }),
       readBin, ops, {"ReadBinaryAt(\\Bin,4)"}, "-9:EEEEEEEE"},
      {"WriteBinary", {}, write, writeOps, written, "0102"},
      {"WriteBinary, StoreString keeps it", Plant([](TPlants& p) { p.Skipped("StoreString"); }), write, writeOps, written,
       "0A0B"},
      {"WriteBinary, StoreString raises", Plant([](TPlants& p) { p.RaiseOther("StoreString"); }), write, writeOps,
       written, "!EPlanted: planted StoreString"},
      {"WriteBinary, StoreBinary keeps it", Plant([](TPlants& p) { p.Skipped("StoreBinary"); }), write, writeOps,
       {"WriteBinaryAt(\\Bin,0102)", "StoreBinary(\\Bin,0102)"}, "0A0B"},
  };
  RunContractRows(rows, Seed);
}

// The type of the default decides the type of the result, so one helper serves enumerations,
// booleans and 32-bit integers.
template <class E>
std::string ReadEnum(TStage& st, const char* path, const TTypeInfo& type, E def) {
  // The cast gives one printable form for all of these: Beta becomes "1", true becomes "1" and
  // clLime becomes "65280".
  return std::to_string(static_cast<long long>(st.s.ReadEnumeration(path, type, def)));
}

TEST(XmlContractTyped, Enumerations) {
  // The option setter is watched as well, because reading an integer type with identifiers changes
  // that option for a moment and the order of the change matters.
  const std::vector<std::string> ops = {"ReadEnumerationAt", "ValueExists",   "ReadStringAt", "ReadIntegerAt",
                                        "ReadBooleanAt",     "FetchString",   "FetchInteger",
                                        "SetDefaultIfReadConvertError"};
  // The default that the enumeration read passes to ReadStringAt in place of a real name. It has
  // to match the storage's own text character for character, or the call lists below fail.
  const std::string sentinel = " #!@not known@!# ";
  // The default grGamma has ordinal 2 while "E" holds Beta, ordinal 1, so the number tells stored
  // value and default apart.
  auto readE = [](TStage& st) { return ReadEnum(st, "E", kGreekInfo, grGamma); };
  auto readC = [](TStage& st) { return ReadEnum(st, "C", kColorInfo, std::int32_t{7}); };
  const std::vector<std::string> byName = {"ReadEnumerationAt(\\E,TGreek)", "ValueExists(\\E)",
                                           "ReadStringAt(\\E," + sentinel + ")"};
  // Only the typed layer is watched for writes. Which Store primitive each of these calls reaches
  // is left out of the comparison.
  const std::vector<std::string> writeOps = {"WriteEnumerationAt", "WriteStringAt", "WriteIntegerAt", "WriteBooleanAt"};
  auto writeE = [](TStage& st) { st.s.WriteEnumeration("E", kGreekInfo, grGamma); return Stored(st.s, "E"); };
  auto writeC = [](TStage& st) { st.s.WriteEnumeration("C", kColorInfo, std::int32_t{0xFF}); return Stored(st.s, "C"); };
  std::vector<std::string> byNameFetched = byName;
  // Unless it is planted, ReadStringAt does its own lookup. That is why ValueExists appears a
  // second time, followed by FetchString with the same placeholder default.
  byNameFetched.insert(byNameFetched.end(), {"ValueExists(\\E)", "FetchString(\\E," + sentinel + ")"});
  std::vector<std::string> byNumber = byName;
  // Text that is not a name leads to a numeric read, whose default is the ordinal of the caller's
  // default, 2 for grGamma.
  byNumber.push_back("ReadIntegerAt(\\E,2)");
  // The convert option is raised to 1 around the string read and set back to 0 afterwards, even if
  // that read raises. Without the last call, one failed read would leave the storage swallowing
  // conversion errors from then on.
  const std::vector<std::string> colorCalls = {"ReadEnumerationAt(\\C,TColor)", "ValueExists(\\C)",
                                               "SetDefaultIfReadConvertError(1)", "ReadStringAt(\\C,)",
                                               "SetDefaultIfReadConvertError(0)"};
  // The same bracket with ReadStringAt not planted, so its own ValueExists and FetchString fall
  // between the two option calls.
  const std::vector<std::string> colorFetched = {"ReadEnumerationAt(\\C,TColor)", "ValueExists(\\C)",
                                                 "SetDefaultIfReadConvertError(1)", "ReadStringAt(\\C,)",
                                                 "ValueExists(\\C)", "FetchString(\\C,)",
                                                 "SetDefaultIfReadConvertError(0)"};
  // The type chooses the route: boolean types go to the boolean calls, and a character is written
  // as its code, 'x' as 120. Names match without regard to case: planted "gamma" is accepted,
  // which shows in the absence of ReadIntegerAt, since 2 is also the default.
  const ContractRow rows[] = {
      {"ReadEnumeration by name", {}, readE, ops, byNameFetched, "1"},
      {"ReadEnumeration, ReadStringAt answers a name", Plant([](TPlants& p) { p.Result("ReadStringAt", std::string("gamma")); }),
       readE, ops, byName, "2"},
      {"ReadEnumeration, ReadStringAt answers no name: ReadIntegerAt",
       Plant([](TPlants& p) {
         // A string that names no member, paired with the integer 1, so the result "1" must come
         // from ReadIntegerAt and not from the default 2.
         p.Result("ReadStringAt", std::string("nope"));
         p.Result("ReadIntegerAt", std::int32_t{1});
       }),
       readE, ops, byNumber, "1"},
      {"ReadEnumeration, ReadStringAt raises EConvertError, DefaultIfReadConvertError on",
       Plant([](TPlants& p) { p.RaiseConvert("ReadStringAt"); }, ConvertDefault), readE, ops, byName, "2"},
      {"ReadEnumeration, ReadStringAt raises EConvertError, DefaultIfReadConvertError off",
       Plant([](TPlants& p) { p.RaiseConvert("ReadStringAt"); }), readE, ops, byName,
       "!EConvertError: planted ReadStringAt"},
      {"ReadEnumeration, ReadStringAt raises another exception",
       Plant([](TPlants& p) { p.RaiseOther("ReadStringAt"); }, ConvertDefault), readE, ops, byName,
       "!EPlanted: planted ReadStringAt"},
      {"ReadEnumeration missing", {}, [](TStage& st) { return ReadEnum(st, "Z", kGreekInfo, grGamma); }, ops,
       {"ReadEnumerationAt(\\Z,TGreek)", "ValueExists(\\Z)"}, "2"},
      {"ReadEnumeration, ValueExists says missing", Plant([](TPlants& p) { p.Result("ValueExists", false); }), readE, ops,
       {"ReadEnumerationAt(\\E,TGreek)", "ValueExists(\\E)"}, "2"},
      {"ReadEnumeration of a boolean type: ReadBooleanAt", Plant([](TPlants& p) { p.Result("ReadBooleanAt", true); }),
       [](TStage& st) { return ReadEnum(st, "B", kBooleanTypeInfo, false); }, ops,
       {"ReadEnumerationAt(\\B,Boolean)", "ValueExists(\\B)", "ReadBooleanAt(\\B,0)"}, "1"},
      {"ReadEnumeration of an integer type with identifiers: a quiet ReadStringAt", {}, readC, ops, colorFetched, "65280"},
      {"ReadEnumeration of an integer type with identifiers, ReadStringAt raises: the option is put back",
       Plant([](TPlants& p) { p.RaiseOther("ReadStringAt"); }), readC, ops, colorCalls,
       "!EPlanted: planted ReadStringAt"},
      {"ReadEnumeration, ReadEnumerationAt answers",
       Plant([](TPlants& p) { p.Result("ReadEnumerationAt", std::int64_t{0}); }), readE, ops,
       {"ReadEnumerationAt(\\E,TGreek)"}, "0"},
      {"WriteEnumeration by name", {}, writeE, writeOps, {"WriteEnumerationAt(\\E,TGreek)", "WriteStringAt(\\E,Gamma)"},
       "Gamma"},
      {"WriteEnumeration by number", Options([](TAppXMLStorageOptions& o) { o.SetEnumerationAsString(false); }), writeE,
       writeOps, {"WriteEnumerationAt(\\E,TGreek)", "WriteIntegerAt(\\E,2)"}, "2"},
      {"WriteEnumeration of a boolean type", {},
       [](TStage& st) { st.s.WriteEnumeration("B", kBooleanTypeInfo, true); return Stored(st.s, "B"); }, writeOps,
       {"WriteEnumerationAt(\\B,Boolean)", "WriteBooleanAt(\\B,1)"}, "TRUE"},
      {"WriteEnumeration of an integer type with identifiers", {}, writeC, writeOps,
       {"WriteEnumerationAt(\\C,TColor)", "WriteStringAt(\\C,clRed)"}, "clRed"},
      {"WriteEnumeration of an integer type, TypedIntegerAsString off",
       Options([](TAppXMLStorageOptions& o) { o.SetTypedIntegerAsString(false); }), writeC, writeOps,
       {"WriteEnumerationAt(\\C,TColor)", "WriteIntegerAt(\\C,255)"}, "255"},
      {"WriteEnumeration of a character", {},
       [](TStage& st) { st.s.WriteEnumeration("Ch", kCharTypeInfo, 'x'); return Stored(st.s, "Ch"); }, writeOps,
       {"WriteEnumerationAt(\\Ch,Char)", "WriteIntegerAt(\\Ch,120)"}, "120"},
      {"WriteEnumeration, WriteStringAt raises", Plant([](TPlants& p) { p.RaiseOther("WriteStringAt"); }), writeE,
       writeOps, {"WriteEnumerationAt(\\E,TGreek)", "WriteStringAt(\\E,Gamma)"}, "!EPlanted: planted WriteStringAt"},
  };
  RunContractRows(rows, Seed);
}

// Turns a set into its bracketed text, such as [Alpha, Gamma], so that results compare as strings.
// SetToString works from a type description and raw set data, hence the step through TOrdinalSet.
template <class E>
std::string SetText(const TTypeInfo& type, TSet<E> set) {
  const TOrdinalSet ordinal = TOrdinalSet::From(set);
  return SetToString(type, ordinal.Data());
}

TEST(XmlContractTyped, Sets) {
  using Greek = TSet<TGreek>;
  // Reads and writes share this list. Rows that write a set during setup still expect no write
  // calls, so only the calls made by the action count.
  const std::vector<std::string> ops = {"ReadSetAt",     "WriteSetAt",     "PathIsFolder",    "ReadBooleanAt",
                                        "ReadStringAt",  "WriteBooleanAt", "WriteStringAt",   "IntElementName",
                                        "CharElementName"};
  // Joins the three member values, which shows that absent members are written too: Alpha and
  // Gamma without Beta give "TRUEFALSETRUE".
  auto writeGreek = [](TStage& st) {
    st.s.WriteSet("G", kGreekSetInfo, Greek{grAlpha, grGamma});
    return Stored(st.s, "G\\Alpha") + Stored(st.s, "G\\Beta") + Stored(st.s, "G\\Gamma");
  };
  // Used as the setup of a read row, not as its action, so the folder exists before the watched
  // read begins.
  auto folder = [](TStage& st) { st.s.WriteSet("G", kGreekSetInfo, Greek{grAlpha, grGamma}); };
  // The default holds only Beta, the one member the folder rows leave out, so default and stored
  // set never look alike.
  auto readGreek = [](TStage& st) { return SetText(kGreekSetInfo, st.s.ReadSet("G", kGreekSetInfo, Greek{grBeta})); };
  // Once the path is a folder, each member is read with the default 0. The caller's default set
  // plays no part, not even for Beta.
  const std::vector<std::string> folderRead = {"ReadSetAt(\\G,TGreekSet)",     "PathIsFolder(\\G,1)",
                                               "ReadBooleanAt(\\G\\Alpha,0)", "ReadBooleanAt(\\G\\Beta,0)",
                                               "ReadBooleanAt(\\G\\Gamma,0)"};
  // When the element name is planted, all members share one path and the last write wins: with
  // "Same", member 0 writes true, then 1 and 2 write false, leaving "FALSE". If PathIsFolder
  // answers no, the read uses ReadStringAt and passes the default set as text, for example [Beta].
  const ContractRow rows[] = {
      {"WriteSet as a folder", {}, writeGreek, ops,
       {"WriteSetAt(\\G,TGreekSet)", "WriteBooleanAt(\\G\\Alpha,1)", "WriteBooleanAt(\\G\\Beta,0)",
        "WriteBooleanAt(\\G\\Gamma,1)"},
       "TRUEFALSETRUE"},
      {"WriteSet as text", Options([](TAppXMLStorageOptions& o) { o.SetSetAsString(true); }),
       [](TStage& st) { st.s.WriteSet("G", kGreekSetInfo, Greek{grAlpha, grGamma}); return Stored(st.s, "G"); }, ops,
       {"WriteSetAt(\\G,TGreekSet)", "WriteStringAt(\\G,[Alpha, Gamma])"}, "[Alpha, Gamma]"},
      {"WriteSet of integers: IntElementName names the members", {},
       [](TStage& st) {
         // Only member 0 is included, yet IntElementName is asked for 0, 1 and 2, each time just
         // before that member is written.
         st.s.WriteSet("N", kTripleSetInfo, TOrdinalSet().Include(0));
         // Checks one present and one absent member under the default names, giving "TRUE"
         // followed by "FALSE".
         return Stored(st.s, "N\\Int_0") + Stored(st.s, "N\\Int_2");
       },
       ops,
       {"WriteSetAt(\\N,TTripleSet)", "IntElementName(0)", "WriteBooleanAt(\\N\\Int_0,1)", "IntElementName(1)",
        "WriteBooleanAt(\\N\\Int_1,0)", "IntElementName(2)", "WriteBooleanAt(\\N\\Int_2,0)"},
       "TRUEFALSE"},
      {"WriteSet of integers, IntElementName answers",
       Plant([](TPlants& p) { p.Result("IntElementName", std::string("Same")); }),
       [](TStage& st) { st.s.WriteSet("N", kTripleSetInfo, TOrdinalSet().Include(0)); return Stored(st.s, "N\\Same"); },
       ops,
       {"WriteSetAt(\\N,TTripleSet)", "IntElementName(0)", "WriteBooleanAt(\\N\\Same,1)", "IntElementName(1)",
        "WriteBooleanAt(\\N\\Same,0)", "IntElementName(2)", "WriteBooleanAt(\\N\\Same,0)"},
       "FALSE"},
      {"WriteSet of characters: CharElementName names the members", {},
       [](TStage& st) { st.s.WriteSet("K", kABSetInfo, TOrdinalSet().Include('B')); return Stored(st.s, "K\\Char_B"); },
       ops,
       {"WriteSetAt(\\K,TABSet)", "CharElementName(A)", "WriteBooleanAt(\\K\\Char_A,0)", "CharElementName(B)",
        "WriteBooleanAt(\\K\\Char_B,1)"},
       "TRUE"},
      {"WriteSet of characters, CharElementName answers",
       Plant([](TPlants& p) { p.Result("CharElementName", std::string("Letter")); }),
       [](TStage& st) { st.s.WriteSet("K", kABSetInfo, TOrdinalSet().Include('A')); return Stored(st.s, "K\\Letter"); },
       ops,
       {"WriteSetAt(\\K,TABSet)", "CharElementName(A)", "WriteBooleanAt(\\K\\Letter,1)", "CharElementName(B)",
        "WriteBooleanAt(\\K\\Letter,0)"},
       "FALSE"},
      {"ReadSet of a folder", folder, readGreek, ops, folderRead, "[Alpha, Gamma]"},
      {"ReadSet of a folder, ReadBooleanAt answers",
       [](TStage& st) { st.s.WriteSet("G", kGreekSetInfo, Greek{}); st.s.Plants().Result("ReadBooleanAt", true); },
       readGreek, ops, folderRead, "[Alpha, Beta, Gamma]"},
      {"ReadSet, PathIsFolder says no folder: the text form",
       [](TStage& st) { st.s.WriteSet("G", kGreekSetInfo, Greek{grAlpha, grGamma}); st.s.Plants().Result("PathIsFolder", false); st.s.Plants().Result("ReadStringAt", std::string("[Gamma]")); },
       readGreek, ops, {"ReadSetAt(\\G,TGreekSet)", "PathIsFolder(\\G,1)", "ReadStringAt(\\G,[Beta])"}, "[Gamma]"},
      {"ReadSet of a text", {}, [](TStage& st) { return SetText(kGreekSetInfo, st.s.ReadSet("GS", kGreekSetInfo, Greek{grAlpha})); },
       ops, {"ReadSetAt(\\GS,TGreekSet)", "PathIsFolder(\\GS,1)", "ReadStringAt(\\GS,[Alpha])"}, "[Beta]"},
      {"ReadSet, ReadSetAt answers", Plant([](TPlants& p) { p.Result("ReadSetAt", TOrdinalSet().Include(grBeta)); }),
       readGreek, ops, {"ReadSetAt(\\G,TGreekSet)"}, "[Beta]"},
  };
  RunContractRows(rows, Seed);
}

}  // namespace
}  // namespace korvane::contract
