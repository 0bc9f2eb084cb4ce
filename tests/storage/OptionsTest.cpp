// The storage options: values at construction, the writers' rules and the true/false texts.

#include "platform/StringList.h"
#include "storage/MemoryStorage.h"
#include "storage/StorageOptions.h"

#include <gtest/gtest.h>

namespace korvane::testing {
namespace {

// Fixes the rules that tie the option values together, from a bare options object up to the one a
// storage owns. The two comma lists feed both directions: their first entries are the texts given
// by TrueText and FalseText, and all their entries are accepted when a text is tested. The lists
// also control BooleanAsString, which cannot stay on without a text for each value, so the order
// of setter calls matters. The last tests cover copying between objects and how a storage gets its
// options class.
TEST(StorageOptions, HoldTheirValuesAtConstruction) {
  TAppStorageOptions options;
  EXPECT_EQ(options.BooleanStringTrueValues(), "TRUE, YES, Y");
  EXPECT_EQ(options.BooleanStringFalseValues(), "FALSE, NO, N");
  struct Flag {
    const char* name;
    bool value;
    bool expected;
  } const flags[] = {
      {"BooleanAsString", options.BooleanAsString(), true},
      {"EnumerationAsString", options.EnumerationAsString(), true},
      {"TypedIntegerAsString", options.TypedIntegerAsString(), true},
      {"SetAsString", options.SetAsString(), false},
      {"DateTimeAsString", options.DateTimeAsString(), true},
      {"FloatAsString", options.FloatAsString(), false},
      {"DefaultIfReadConvertError", options.DefaultIfReadConvertError(), false},
      {"DefaultIfValueNotExists", options.DefaultIfValueNotExists(), true},
  };
  for (const Flag& f : flags) EXPECT_EQ(f.value, f.expected) << f.name;
  EXPECT_EQ(options.TrueText(), "TRUE");
  EXPECT_EQ(options.FalseText(), "FALSE");
}

// The switch goes off as a side effect of losing a text, but refilling the list does not bring it
// back; it takes an explicit SetBooleanAsString(true). Code that changes the lists must therefore
// set the switch last.
TEST(StorageOptions, EmptyingAValueListSwitchesTextBooleansOffForGood) {
  TAppStorageOptions options;
  options.SetBooleanStringTrueValues("");
  EXPECT_FALSE(options.BooleanAsString());
  options.SetBooleanStringTrueValues("TRUE, YES, Y");
  EXPECT_FALSE(options.BooleanAsString());
  options.SetBooleanAsString(true);
  EXPECT_TRUE(options.BooleanAsString());

  options.SetBooleanStringFalseValues(" , NO");  // first entry blank: no false text
  EXPECT_EQ(options.FalseText(), "");
  EXPECT_FALSE(options.BooleanAsString());
  // The request is ignored while FalseText is empty, although the true list is filled: both texts
  // are needed.
  options.SetBooleanAsString(true);
  EXPECT_FALSE(options.BooleanAsString());
  options.SetBooleanStringFalseValues("Off");
  options.SetBooleanAsString(true);
  EXPECT_TRUE(options.BooleanAsString());
  EXPECT_EQ(options.FalseText(), "Off");
}

TEST(StorageOptions, PlainWritersStoreTheirValue) {
  TAppStorageOptions options;
  options.SetEnumerationAsString(false);
  options.SetTypedIntegerAsString(false);
  options.SetSetAsString(true);
  options.SetDateTimeAsString(false);
  options.SetFloatAsString(true);
  options.SetDefaultIfReadConvertError(true);
  options.SetDefaultIfValueNotExists(false);
  EXPECT_FALSE(options.EnumerationAsString());
  EXPECT_FALSE(options.TypedIntegerAsString());
  EXPECT_TRUE(options.SetAsString());
  EXPECT_FALSE(options.DateTimeAsString());
  EXPECT_TRUE(options.FloatAsString());
  EXPECT_TRUE(options.DefaultIfReadConvertError());
  EXPECT_FALSE(options.DefaultIfValueNotExists());
}

// One list, and the text that TrueText and FalseText must both give when it is set as their list.
struct FirstEntryCase {
  const char* list;
  const char* first;
};

// The cut is made at the first comma even within quotes, so the list "x, y", z gives a quote sign
// and x. TextInList, by contrast, honours the quotes. Blanks, tabs and line ends around the entry
// are dropped, those inside it are kept, as in "a b".
TEST(StorageOptions, TrueTextIsTheTrimmedTextBeforeTheFirstComma) {
  const FirstEntryCase cases[] = {
      {"TRUE, YES, Y", "TRUE"}, {"  on  ", "on"}, {"\tJa\r\n,x", "Ja"}, {",YES", ""},
      {"", ""},                 {"a b, c", "a b"}, {"\"x, y\", z", "\"x"},
  };
  for (const FirstEntryCase& c : cases) {
    TAppStorageOptions options;
    options.SetBooleanStringTrueValues(c.list);
    options.SetBooleanStringFalseValues(c.list);
    EXPECT_EQ(options.TrueText(), c.first) << c.list;
    EXPECT_EQ(options.FalseText(), c.first) << c.list;
  }
}

struct InListCase {
  const char* value;
  const char* list;
  bool found;
};

// Blanks separate entries just as commas do, so "a b" holds b. Quotes keep a comma inside an
// entry, and a doubled quote stands for one. An empty text is found only where the list has an
// empty entry: "a," ends with one, "a, " does not, and an empty list has no entries. Case is
// ignored.
TEST(StorageOptions, TextInListFollowsTheCommaTextRule) {
  const InListCase cases[] = {
      {"yes", "TRUE, YES, Y", true},  {"Y", "TRUE, YES, Y", true},     {"true", "TRUE, YES, Y", true},
      {"YE", "TRUE, YES, Y", false},  {"", "TRUE, YES, Y", false},     {"1", "TRUE, YES, Y", false},
      {"n", "FALSE, NO, N", true},    {"False", "FALSE, NO, N", true}, {"0", "FALSE, NO, N", false},
      {"on", "FALSE, NO, N", false},  {"ja, klar", "\"ja, klar\", on", true},
      {"ON", "\"ja, klar\", on", true}, {"ja", "\"ja, klar\", on", false},
      {"", "a,", true},               {"", "a, ", false},              {"", "a,,b", true},
      {"b", "a b", true},             {"a\"b", "\"a\"\"b\"", true},    {"x", "", false},
  };
  TAppStorageOptions options;
  for (const InListCase& c : cases)
    EXPECT_EQ(options.TextInList(c.value, c.list), c.found) << c.value << " in " << c.list;
}

TEST(StorageOptions, TrueAndFalseTextsUseTheirLists) {
  TAppStorageOptions options;
  EXPECT_TRUE(options.IsTrueText("yes"));
  EXPECT_FALSE(options.IsTrueText("no"));
  EXPECT_TRUE(options.IsFalseText("no"));
  EXPECT_FALSE(options.IsFalseText("yes"));
  // A new list replaces the old one as a whole, so "yes" is no longer a true text.
  options.SetBooleanStringTrueValues("An, Ein");
  EXPECT_TRUE(options.IsTrueText("ein"));
  EXPECT_FALSE(options.IsTrueText("yes"));
}

TEST(StorageOptions, AssignCopiesOptionsAndRefusesOtherObjects) {
  TAppStorageOptions source;
  // The source ends up with an empty list and the switch off, a pair that the copy has to carry
  // over unchanged.
  source.SetBooleanStringTrueValues("");  // also switches BooleanAsString off
  source.SetFloatAsString(true);
  source.SetDefaultIfValueNotExists(false);
  TAppStorageOptions target;
  target.Assign(source);
  EXPECT_EQ(target.BooleanStringTrueValues(), "");
  EXPECT_FALSE(target.BooleanAsString());
  EXPECT_TRUE(target.FloatAsString());
  EXPECT_FALSE(target.DefaultIfValueNotExists());
  EXPECT_EQ(target.BooleanStringFalseValues(), "FALSE, NO, N");

  // A string list is a different kind of object, so Assign raises and names both classes in the
  // message.
  TStringList list;
  try {
    target.Assign(list);
    ADD_FAILURE() << "accepted";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TStringList to a TAppStorageOptions");
  }
}

// SetStorageOptions copies values into the object the storage already has, so references to it
// stay valid and the caller keeps ownership of what it passes. Passing null or the storage's own
// object leaves the values as they are.
TEST(StorageOptions, StorageKeepsItsOwnOptionsObject) {
  TMemoryStorage storage;
  TCustomAppStorageOptions* own = &storage.StorageOptions();
  TAppStorageOptions given;
  given.SetDefaultIfReadConvertError(true);
  storage.SetStorageOptions(&given);
  EXPECT_EQ(&storage.StorageOptions(), own);
  EXPECT_TRUE(storage.StorageOptions().DefaultIfReadConvertError());
  storage.SetStorageOptions(nullptr);
  storage.SetStorageOptions(own);
  EXPECT_TRUE(storage.StorageOptions().DefaultIfReadConvertError());
}

// An options class of a descendant storage, made at construction.
class TStrictOptions : public TAppStorageOptions {
public:
  // Set in the constructor, so a storage that makes its options from this class raises on missing
  // values from the start.
  TStrictOptions() { SetDefaultIfValueNotExists(false); }
  const char* ClassName() const override { return "TStrictOptions"; }
};

// The factory is named twice for a reason: a virtual call made while a base constructor runs does
// not reach this class's override, so the constructor passes it as an argument. Both places must
// name the same class, or OptionsClass would disagree with the object in use.
class TStrictStorage : public TMemoryStorage {
public:
  TStrictStorage() : TMemoryStorage(&NewAppStorageOptions<TStrictOptions>) {}
  TAppStorageOptionsClass OptionsClass() const override { return &NewAppStorageOptions<TStrictOptions>; }
};

TEST(StorageOptions, DescendantsChooseTheirOptionsClass) {
  TMemoryStorage plain;
  EXPECT_STREQ(plain.StorageOptions().ClassName(), "TAppStorageOptions");
  // The first call fetches the factory and the second runs it, making a new object apart from the
  // storage's own.
  EXPECT_STREQ(plain.OptionsClass()()->ClassName(), "TAppStorageOptions");
  TStrictStorage strict;
  EXPECT_STREQ(strict.StorageOptions().ClassName(), "TStrictOptions");
  EXPECT_STREQ(strict.OptionsClass()()->ClassName(), "TStrictOptions");
  EXPECT_THROW(strict.ReadString("Missing", ""), EQuilException);
}

}  // namespace
}  // namespace korvane::testing
