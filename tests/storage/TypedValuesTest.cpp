// Date-times, enumerations and other ordinal values, sets and the public typed forms, on the
// in-memory storage, with what reaches its store checked as text.

#include "platform/DateTimeText.h"
#include "platform/TypeInfo.h"
#include "storage/MemoryStorage.h"
#include "support/TestTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace korvane::testing {
namespace {

using namespace korvane::testtypes;
// Gives names to two values only, so other integers have to be stored and read as numbers.
inline constexpr TIdentMapEntry kColorMap[] = {{0x0000FF, "clRed"}, {0x00FF00, "clLime"}};
inline constexpr TTypeInfo kColorInfo = DescribeInteger<std::int32_t>("TColor", kColorMap);
inline constexpr TTypeInfo kCardinalInfo = DescribeInteger<std::uint32_t>("Cardinal");
// The bounds 3 to 6 give four members and leave room in the byte for values outside the range.
inline constexpr TTypeInfo kSmallInfo = DescribeSubrange<std::uint8_t>("TSmall", 3, 6);
inline constexpr TTypeInfo kSmallSetInfo = DescribeSet("TSmallSet", kSmallInfo);
// Its kind is no ordinal, which makes it unfit both as an enumeration and as the element type of a
// set.
inline constexpr TTypeInfo kFloatInfo{tkFloat, "Double", otSLong, 0, 0, nullptr, {}, {}, nullptr};
// A set over a type that has no members to name.
inline constexpr TTypeInfo kBadSetInfo{tkSet, "TBadSet", otUByte, 0, 0, nullptr, {}, {}, &kFloatInfo};

class TypedValues : public ::testing::Test {
protected:
  TCustomAppStorageOptions& Options() { return storage.StorageOptions(); }
  // Looks at the raw text, past the read conversions. It uses find because indexing would insert
  // the missing key and upset the tests that count entries; the marker tells a missing key from an
  // empty text.
  std::string Stored(const std::string& key) {
    auto it = storage.Store().find(key);
    return it == storage.Store().end() ? "<missing>" : it->second;
  }
  // Plants a text directly, so reads can be tried on forms that the write methods would not
  // produce.
  void Put(const std::string& key, const std::string& text) { storage.Store()[key] = text; }

  TMemoryStorage storage;
};

// ---- Date-times ------------------------------------------------------------------------------

TEST_F(TypedValues, DateTimesAreTextByDefaultAndNativeOtherwise) {
  const TDateTime value = EncodeDateTime(2024, 3, 1, 1, 2, 3, 4);
  storage.WriteDateTime("D", value);
  EXPECT_EQ(Stored("D"), "2024-03-01 01:02:03.004");
  EXPECT_EQ(storage.ReadDateTime("D", 0), value);
  Options().SetDateTimeAsString(false);
  storage.WriteDateTime("D", 0.5);
  // The native form is a hexadecimal float: 0x8p-4 is 8 / 16 = 0.5.
  EXPECT_EQ(Stored("D"), "0x8p-4");
  EXPECT_EQ(storage.ReadDateTime("D", 0), 0.5);
}

// The option decides which form is written, while a read accepts either one. Noon on 2000-01-01 is
// 36526.5 days after 1899-12-30, and 0x8p-3 is 8 / 8 = 1.0. Only a text that fits neither form
// counts as a conversion error, which raises or yields the default depending on
// DefaultIfReadConvertError.
TEST_F(TypedValues, DateTimesFallBackToTheOtherForm) {
  Put("Text", "2000-01-01 12:00:00");
  Put("Native", "0x8p-3");
  Put("Bad", "soon");
  for (bool asString : {true, false}) {
    SCOPED_TRACE(asString);
    Options().SetDateTimeAsString(asString);
    Options().SetDefaultIfReadConvertError(false);
    EXPECT_EQ(storage.ReadDateTime("Text", 0), 36526.5);
    EXPECT_EQ(storage.ReadDateTime("Native", 0), 1.0);
    EXPECT_THROW(storage.ReadDateTime("Bad", 0), EConvertError);
    Options().SetDefaultIfReadConvertError(true);
    EXPECT_EQ(storage.ReadDateTime("Bad", 7.0), 7.0);
    EXPECT_EQ(storage.ReadDateTime("Missing", 8.0), 8.0);
  }
}

TEST_F(TypedValues, DateTimesWithoutADateTextKeepTheNativeForm) {
  // No date text exists for these; the native form keeps them, and the read falls back to it.
  for (double value : {1e300, -800000.0, 2958466.5}) {
    // Day 2958465 is 9999-12-31, so 2958466.5 is past the last four-digit year; -800000 is before
    // year 1, which starts at -693593.
    SCOPED_TRACE(value);
    storage.WriteDateTime("D", value);
    EXPECT_EQ(Stored("D").find("0x") == 0 || Stored("D").find("-0x") == 0, true) << Stored("D");
    EXPECT_EQ(storage.ReadDateTime("D", 0), value);
  }
}

// ---- Enumerations and other ordinals ---------------------------------------------------------

struct EnumWriteCase {
  const char* name;
  const TTypeInfo* type;
  std::int64_t value;
  bool asString;  // EnumerationAsString, TypedIntegerAsString and BooleanAsString alike
  const char* stored;
};

// Any non-zero boolean is stored as "TRUE", even -5. Characters are stored by code whatever the
// options say. A value without a name falls back to its number, as 9 does for the three Greek
// members. Unsigned 32-bit values pass through a signed integer: 4000000000 - 4294967296 =
// -294967296.
TEST_F(TypedValues, EnumerationWritesByKind) {
  const EnumWriteCase cases[] = {
      {"boolean", &kBooleanTypeInfo, 1, true, "TRUE"},
      {"boolean native", &kBooleanTypeInfo, 0, false, "0"},
      {"long boolean", &kLongBoolTypeInfo, -5, true, "TRUE"},
      {"byte boolean", &kByteBoolTypeInfo, 0, true, "FALSE"},
      {"char", &kCharTypeInfo, 'A', true, "65"},
      {"char 255", &kCharTypeInfo, 255, true, "255"},
      {"mapped integer", &kColorInfo, 0xFF, true, "clRed"},
      {"mapped integer as number", &kColorInfo, 0xFF, false, "255"},
      {"integer outside the map", &kColorInfo, 7, true, "7"},
      {"cardinal", &kCardinalInfo, 4000000000LL, true, "-294967296"},
      {"member name", &kGreekInfo, grGamma, true, "Gamma"},
      {"member number", &kGreekInfo, grGamma, false, "2"},
      {"no member", &kGreekInfo, 9, true, "9"},
  };
  for (const EnumWriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Which option applies depends on the kind of type, so all three are switched together and one
    // table can serve every kind.
    Options().SetEnumerationAsString(c.asString);
    Options().SetTypedIntegerAsString(c.asString);
    Options().SetBooleanAsString(c.asString);
    // Wide enough for the types in the table; WriteOrdinal fills only the bytes that the type's
    // ordinal kind calls for.
    std::uint32_t data = 0;
    WriteOrdinal(&data, c.type->OrdType, c.value);
    storage.WriteEnumeration("E", *c.type, &data);
    EXPECT_EQ(Stored("E"), c.stored);
  }
}

struct EnumReadCase {
  const char* stored;  // nullptr: missing
  const TTypeInfo* type;
  std::int64_t defaultValue;
  // Value given to DefaultIfReadConvertError for the read.
  bool defaultOnError;
  bool raises;
  // Expected ordinal; not looked at when the case raises.
  std::int64_t read;
};

// Names are matched without regard to letter case, and numbers are accepted in their place if they
// fall within the type. "7" is thus an error for the Greek type, "256" for a character and "9" for
// the range 3 to 6. A missing value gives the default even when conversion errors raise.
// "-294967296" turns back into 4000000000, the reverse of the write.
TEST_F(TypedValues, EnumerationReadsByKind) {
  const EnumReadCase cases[] = {
      {"Gamma", &kGreekInfo, 0, false, false, grGamma},
      {"gAMMA", &kGreekInfo, 0, false, false, grGamma},
      {"1", &kGreekInfo, 0, false, false, grBeta},
      {nullptr, &kGreekInfo, grBeta, false, false, grBeta},
      {"Delta", &kGreekInfo, grBeta, false, true, 0},
      {"Delta", &kGreekInfo, grBeta, true, false, grBeta},
      {"", &kGreekInfo, grBeta, true, false, grBeta},
      {"7", &kGreekInfo, grBeta, false, true, 0},  // a number that is no member
      {"7", &kGreekInfo, grBeta, true, false, grBeta},
      {"-1", &kBooleanTypeInfo, 0, false, false, 1},
      {"no", &kBooleanTypeInfo, 1, false, false, 0},
      {"Y", &kLongBoolTypeInfo, 0, false, false, 1},
      // A boolean type reads through the boolean rules, with the caller's default where they give it.
      {nullptr, &kBooleanTypeInfo, 1, false, false, 1},
      {nullptr, &kLongBoolTypeInfo, 1, false, false, 1},
      {nullptr, &kBooleanTypeInfo, 0, false, false, 0},
      {"maybe", &kBooleanTypeInfo, 1, true, false, 1},
      {"maybe", &kBooleanTypeInfo, 1, false, true, 0},
      {"65", &kCharTypeInfo, 0, false, false, 'A'},
      {"256", &kCharTypeInfo, 'x', true, false, 'x'},
      {"clLime", &kColorInfo, 0, false, false, 0xFF00},
      {"CLRED", &kColorInfo, 0, false, false, 0xFF},
      {"42", &kColorInfo, 0, false, false, 42},
      {"clBlue", &kColorInfo, 3, false, true, 0},
      {"clBlue", &kColorInfo, 3, true, false, 3},
      {"-294967296", &kCardinalInfo, 0, false, false, 4000000000LL},
      {"4", &kSmallInfo, 3, false, false, 4},
      {"9", &kSmallInfo, 3, true, false, 3},
  };
  for (const EnumReadCase& c : cases) {
    SCOPED_TRACE(c.stored != nullptr ? c.stored : "missing");
    SCOPED_TRACE(c.type->Name);
    storage.Store().clear();
    if (c.stored != nullptr) Put("E", c.stored);
    Options().SetDefaultIfReadConvertError(c.defaultOnError);
    std::uint32_t defaultData = 0;
    WriteOrdinal(&defaultData, c.type->OrdType, c.defaultValue);
    // The fill pattern shows which bytes a read touched: none after an exception, and only the
    // first for a one-byte type, so reading grBeta leaves 0xEEEEEE01 on a little-endian machine.
    std::uint32_t value = 0xEEEEEEEE;
    if (c.raises) {
      EXPECT_THROW(storage.ReadEnumeration("E", *c.type, &defaultData, &value), EConvertError);
      EXPECT_EQ(value, 0xEEEEEEEEU);
    } else {
      storage.ReadEnumeration("E", *c.type, &defaultData, &value);
      EXPECT_EQ(ReadOrdinal(&value, c.type->OrdType), c.read);
      // Only the type's width is written.
      if (OrdinalSize(*c.type) == 1) {
        EXPECT_EQ(value & 0xFFFFFF00U, 0xEEEEEE00U);
      }
    }
    // Holds after raising reads too: the caller's setting must come out of every read unchanged.
    EXPECT_EQ(Options().DefaultIfReadConvertError(), c.defaultOnError);
  }
}

TEST_F(TypedValues, EnumerationsOfOtherKindsAreRefused) {
  std::uint32_t data = 0;
  // "1" would be a valid ordinal, so the refusal has to come from the type and not from the text.
  Put("E", "1");
  for (const TTypeInfo* type : {&kFloatInfo, &kGreekSetInfo}) {
    try {
      storage.WriteEnumeration("E", *type, &data);
      ADD_FAILURE() << "no exception";
    } catch (const EQuilAppStorageError& e) {
      EXPECT_EQ(e.Message(), "Invalid type");
    }
    EXPECT_THROW(storage.ReadEnumeration("E", *type, &data, &data), EQuilAppStorageError);
  }
}

// Records the defaults the string primitive is asked with.
class RecordingStorage : public TMemoryStorage {
public:
  // Notes the default, then passes the call on, so reads behave as they do on the plain in-memory
  // storage. The view is copied into a string because it need not outlive the call.
  std::string FetchString(std::string_view P, std::string_view Default) override {
    defaults.emplace_back(Default);
    return TMemoryStorage::FetchString(P, Default);
  }
  std::vector<std::string> defaults;
};

// A default that is no plausible stored text lets the read tell a missing value from a present
// one. The single recorded fetch also shows that "2" is turned into grGamma from the text already
// fetched, without a second read.
TEST(TypedValuesFrame, NameReadUsesTheSentinelDefault) {
  RecordingStorage storage;
  storage.StorageOptions().SetDefaultIfValueNotExists(false);
  storage.Store()["E"] = "2";
  TGreek value = storage.ReadEnumeration("E", kGreekInfo, grAlpha);
  EXPECT_EQ(value, grGamma);
  ASSERT_EQ(storage.defaults.size(), 1U);
  EXPECT_EQ(storage.defaults[0], " #!@not known@!# ");
}

// The fetch fails with a file error rather than a conversion error, so the exception passes
// through the read. The convert rule must be back at its initial false once it has.
TEST(TypedValuesFrame, IdentifierReadPutsTheConvertRuleBackWhenItFails) {
  TMemoryStorage storage;
  storage.Store()["C"] = "clRed";
  storage.SetFailFetch(true);
  EXPECT_THROW(storage.ReadEnumeration("C", kColorInfo, 0), EFOpenError);
  EXPECT_FALSE(storage.StorageOptions().DefaultIfReadConvertError());
}

// The typed forms take their value type from the argument, so the default also fixes the result
// type: 0U makes the cardinal come back as unsigned 4000000000 and not as the negative number in
// the store.
TEST_F(TypedValues, TypedEnumerationForms) {
  storage.WriteEnumeration("E", kGreekInfo, grBeta);
  EXPECT_EQ(Stored("E"), "Beta");
  EXPECT_EQ(storage.ReadEnumeration("E", kGreekInfo, grAlpha), grBeta);
  storage.WriteEnumeration("B", kBooleanTypeInfo, true);
  EXPECT_EQ(storage.ReadEnumeration("B", kBooleanTypeInfo, false), true);
  storage.WriteEnumeration("C", kCardinalInfo, 4000000000U);
  EXPECT_EQ(storage.ReadEnumeration("C", kCardinalInfo, 0U), 4000000000U);
}

// ---- Sets ------------------------------------------------------------------------------------

TEST_F(TypedValues, EnumerationSetAsFolder) {
  // In folder form every member of the element type gets its own boolean below the set's path,
  // including those not in the set, hence three entries for two members.
  storage.WriteSet("S", kGreekSetInfo, TSet<TGreek>{grAlpha, grGamma});
  EXPECT_EQ(Stored("S\\Alpha"), "TRUE");
  EXPECT_EQ(Stored("S\\Beta"), "FALSE");
  EXPECT_EQ(Stored("S\\Gamma"), "TRUE");
  EXPECT_EQ(storage.Store().size(), 3U);
  // The default holds only Beta, so a result equal to what was written cannot have come from the
  // default; the stored "FALSE" outweighs it.
  EXPECT_TRUE((storage.ReadSet("S", kGreekSetInfo, TSet<TGreek>{grBeta}) == TSet<TGreek>{grAlpha, grGamma}));
}

// Records the texts the string primitive stores, in order.
class StoreRecordingStorage : public TMemoryStorage {
public:
  // Keeps each write apart, in order. The store itself ignores letter case, so the entries for 'A'
  // and 'a' would fall together there and could not be counted.
  void StoreString(std::string_view P, std::string_view Value) override {
    writes.emplace_back(std::string(P), std::string(Value));
    TMemoryStorage::StoreString(P, Value);
  }
  std::vector<std::pair<std::string, std::string>> writes;
};

// Members are written in code order, one per character, so the index into writes is the character
// code. The expected path is built with CharElementName for every code, and three literal names
// below pin down its forms.
TEST(TypedValuesSets, CharacterSetAsFolderNamesEveryCharacter) {
  StoreRecordingStorage storage;
  TOrdinalSet chars;
  chars.Include('A').Include('\t');
  storage.WriteSet("S", kCharSetTypeInfo, chars);
  ASSERT_EQ(storage.writes.size(), 256U);
  int trueCount = 0;
  for (int code = 0; code < 256; ++code) {
    const auto& [path, text] = storage.writes[static_cast<std::size_t>(code)];
    // The primitive receives the path with a leading backslash, whereas the keys of the store
    // carry none.
    EXPECT_EQ(path, "\\" + TCustomAppStorage::JoinPaths({"S", storage.CharElementName(static_cast<char>(code))}));
    trueCount += text == "TRUE";
  }
  EXPECT_EQ(trueCount, 2);
  // A letter appears as itself after "Char_"; the tab and the space are written as "Char#" and
  // their decimal code.
  EXPECT_EQ(storage.writes['A'], std::make_pair(std::string("\\S\\Char_A"), std::string("TRUE")));
  EXPECT_EQ(storage.writes[9], std::make_pair(std::string("\\S\\Char#9"), std::string("TRUE")));
  EXPECT_EQ(storage.writes[' '], std::make_pair(std::string("\\S\\Char#32"), std::string("FALSE")));
  // Read back through the folder form; this store, like element names, ignores letter case,
  // so only members without a letter of the other case written after them survive here (the
  // XML storage's own names keep them apart).
  storage.Store().clear();
  storage.WriteSet("S", kCharSetTypeInfo, TOrdinalSet().Include('#').Include(9).Include(200));
  EXPECT_TRUE(storage.ReadSet("S", kCharSetTypeInfo, TOrdinalSet()) == TOrdinalSet().Include('#').Include(9).Include(200));
}

// The base type runs from 3 to 6, so four entries appear, named by number and starting at Int_3
// rather than Int_0. Both the write and the read resolve "S" against the current path.
TEST_F(TypedValues, IntegerSetAsFolderBelowTheCurrentPath) {
  storage.SetCurrentPath("Cur");
  storage.WriteSet("S", kSmallSetInfo, TOrdinalSet().Include(4));
  EXPECT_EQ(Stored("Cur\\S\\Int_3"), "FALSE");
  EXPECT_EQ(Stored("Cur\\S\\Int_4"), "TRUE");
  EXPECT_EQ(storage.Store().size(), 4U);
  EXPECT_TRUE(storage.ReadSet("S", kSmallSetInfo, TOrdinalSet()) == TOrdinalSet().Include(4));
}

TEST_F(TypedValues, SetAsText) {
  Options().SetSetAsString(true);
  storage.WriteSet("S", kGreekSetInfo, TSet<TGreek>{grAlpha, grGamma});
  EXPECT_EQ(Stored("S"), "[Alpha, Gamma]");
  // Members are listed in ascending order and characters by code, so the tab comes out before 'A'
  // although it was included second.
  storage.WriteSet("C", kCharSetTypeInfo, TOrdinalSet().Include('A').Include(9));
  EXPECT_EQ(Stored("C"), "[9, 65]");
  // A missing set reads as the default; a stored text reads whatever the option says.
  EXPECT_TRUE((storage.ReadSet("Missing", kGreekSetInfo, TSet<TGreek>{grBeta}) == TSet<TGreek>{grBeta}));
  Options().SetSetAsString(false);
  // Planted while the option asks for folders: the read still finds the text, ignores letter case
  // and expands the range to Beta and Gamma.
  Put("T", "[beta..gamma]");
  EXPECT_TRUE((storage.ReadSet("T", kGreekSetInfo, TSet<TGreek>{}) == TSet<TGreek>{grBeta, grGamma}));
}

// "[Alpha, Delta]" fails only after a valid member has been parsed. The target must not receive
// such a partial result, so it starts with member 1 and has to hold exactly that afterwards. The
// raw overload is used because the typed one returns a new set and could not show this.
TEST_F(TypedValues, BadSetTextsRaiseAndLeaveTheValue) {
  const std::pair<const char*, const char*> cases[] = {
      {"[Alpha, Delta]", "Unknown identifier 'Delta'."},
      {"[Alpha", "Missing ']' in '[Alpha'"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    Put("S", text);
    TOrdinalSet value;
    value.Include(1);
    try {
      storage.ReadSet("S", kGreekSetInfo, TOrdinalSet().Data(), value.Data());
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), message);
    }
    EXPECT_TRUE(value == TOrdinalSet().Include(1));
  }
  // The text form of a character set lists codes, so a bare letter is not a member.
  Put("C", "[x]");
  EXPECT_THROW(storage.ReadSet("C", kCharSetTypeInfo, TOrdinalSet()), EConvertError);
}

// The element type is refused in both the text and the folder form, before anything is stored; the
// empty store at the end shows that no part of a set was left behind.
TEST_F(TypedValues, SetsOfOtherElementTypesAreRefused) {
  TOrdinalSet set;
  for (bool asString : {false, true}) {
    Options().SetSetAsString(asString);
    try {
      storage.WriteSet("S", kBadSetInfo, set);
      ADD_FAILURE() << "no exception";
    } catch (const EQuilAppStorageError& e) {
      EXPECT_EQ(e.Message(), "Unknown base type for given set");
    }
    EXPECT_THROW(storage.ReadSet("S", kBadSetInfo, set), EQuilAppStorageError);
  }
  EXPECT_TRUE(storage.Store().empty());
}

// ---- Public forms: routing and the read-only guard -------------------------------------------

struct PublicForm {
  const char* name;
  std::function<void(TCustomAppStorage&, const std::string&)> write;
  // Each of these reads with a default that differs from the written value, or checks the length,
  // so a value that was never stored makes it return false.
  std::function<bool(TCustomAppStorage&, const std::string&)> readsBack;
};

std::vector<PublicForm> PublicForms() {
  // Static because the lambdas use the array without capturing it and run after this function has
  // returned.
  static const unsigned char bytes[] = {1, 2, 3};
  return {
      {"float", [](TCustomAppStorage& s, const std::string& p) { s.WriteFloat(p, 2.5L); },
       [](TCustomAppStorage& s, const std::string& p) { return s.ReadFloat(p, 0) == 2.5L; }},
      {"date-time", [](TCustomAppStorage& s, const std::string& p) { s.WriteDateTime(p, 36526.5); },
       [](TCustomAppStorage& s, const std::string& p) { return s.ReadDateTime(p, 0) == 36526.5; }},
      {"boolean", [](TCustomAppStorage& s, const std::string& p) { s.WriteBoolean(p, true); },
       [](TCustomAppStorage& s, const std::string& p) { return s.ReadBoolean(p, false); }},
      {"binary", [](TCustomAppStorage& s, const std::string& p) { s.WriteBinary(p, bytes, 3); },
       [](TCustomAppStorage& s, const std::string& p) {
         unsigned char buffer[3] = {};
         return s.ReadBinary(p, buffer, 3) == 3 && std::memcmp(buffer, bytes, 3) == 0;
       }},
      {"enumeration", [](TCustomAppStorage& s, const std::string& p) { s.WriteEnumeration(p, kGreekInfo, grGamma); },
       [](TCustomAppStorage& s, const std::string& p) { return s.ReadEnumeration(p, kGreekInfo, grAlpha) == grGamma; }},
      {"set", [](TCustomAppStorage& s, const std::string& p) { s.WriteSet(p, kGreekSetInfo, TSet<TGreek>{grBeta}); },
       [](TCustomAppStorage& s, const std::string& p) {
         return s.ReadSet(p, kGreekSetInfo, TSet<TGreek>{}) == TSet<TGreek>{grBeta};
       }},
  };
}

// The write uses "sub" and the item's root path is "Sub", so the routing must ignore letter case.
// The value has to be readable through main under the full path and in the sub-storage itself
// under "V", with nothing left in main.
TEST(TypedValuesRouting, PublicFormsRouteToTheSubStorage) {
  for (const PublicForm& form : PublicForms()) {
    SCOPED_TRACE(form.name);
    TMemoryStorage main;
    TMemoryStorage sub;
    TAppSubStorage& item = main.SubStorages().Add();
    item.SetRootPath("Sub");
    item.SetAppStorage(&sub);
    form.write(main, "sub\\V");
    EXPECT_TRUE(main.Store().empty());
    EXPECT_FALSE(sub.Store().empty());
    EXPECT_TRUE(form.readsBack(main, "Sub\\V"));
    EXPECT_TRUE(form.readsBack(sub, "V"));
    // After the root path only a blank remains as the name of the value, which every form must
    // refuse with an exception.
    EXPECT_THROW(form.write(main, "Sub\\ "), EQuilAppStorageError);
  }
}

// The guard asks the storage that the path leads to, not the one the call was made on. With a
// read-only sub-storage the write is dropped silently: no exception, no entry and no flush, and
// the value is not diverted into main either.
TEST(TypedValuesRouting, PublicWritesOnAReadOnlyTargetDoNothing) {
  for (const PublicForm& form : PublicForms()) {
    SCOPED_TRACE(form.name);
    TMemoryStorage main;
    TMemoryStorage sub;
    TAppSubStorage& item = main.SubStorages().Add();
    item.SetRootPath("Sub");
    item.SetAppStorage(&sub);
    sub.SetMediumReadOnly(true);
    form.write(main, "Sub\\V");
    EXPECT_TRUE(sub.Store().empty());
    EXPECT_EQ(sub.FlushCalls(), 0);
    // The main storage is not read-only, and takes the value.
    form.write(main, "V");
    EXPECT_FALSE(main.Store().empty());
    main.SetReadOnly(true);
    // Empties the store after main becomes read-only, so that an entry found below could only come
    // from the second write.
    main.Store().clear();
    form.write(main, "V");
    EXPECT_TRUE(main.Store().empty());
  }
}

}  // namespace
}  // namespace korvane::testing
