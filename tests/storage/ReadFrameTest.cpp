// The read frame around the primitives: defaults for missing values, the conversion-error rule,
// and the typed reads with their fallback between text and native form.

#include "platform/Base64.h"
#include "storage/MemoryStorage.h"

#include <gtest/gtest.h>

namespace korvane::testing {
namespace {

// Runs the public reads and writes over a store whose raw texts the tests can see and set. Put
// bypasses the write path, so it can plant texts that the writers would not produce, such as "abc"
// under an integer. Options gives the storage's own options object, so a change applies from the
// next call on and stays in force for later rows of a table. gtest makes a new fixture, and with
// it an empty storage, for each test.
class ReadFrameTest : public ::testing::Test {
protected:
  TCustomAppStorageOptions& Options() { return storage.StorageOptions(); }
  // Puts a text straight into the store, the way a loaded file would bring it.
  void Put(const std::string& key, const std::string& text) { storage.Store()[key] = text; }

  TMemoryStorage storage;
};

TEST_F(ReadFrameTest, MissingValueGivesTheDefaultWithoutCallingThePrimitive) {
  EXPECT_EQ(storage.ReadInteger("Missing", 5), 5);
  EXPECT_EQ(storage.ReadString("Missing", "d"), "d");
  EXPECT_EQ(storage.ReadFloatAt("\\Missing", 1.25L), 1.25L);
  EXPECT_TRUE(storage.ReadBooleanAt("\\Missing", true));
  // The existence check does not go through Fetch, so a count of zero proves that the default came
  // from the frame.
  EXPECT_EQ(storage.FetchCalls(), 0);
}

TEST_F(ReadFrameTest, MissingValueWithoutTheDefaultRuleLeavesItToThePrimitive) {
  Options().SetDefaultIfValueNotExists(false);
  try {
    storage.ReadInteger("A\\Missing", 5);
    ADD_FAILURE() << "no exception";
  } catch (const EQuilException& e) {
    // The message shows a leading backslash because the primitive is handed the resolved, absolute
    // path and not the text the caller gave.
    EXPECT_EQ(e.Message(), "Path '\\A\\Missing' does not exists");
  }
  EXPECT_EQ(storage.FetchCalls(), 1);
}

// When raises is set, result is not looked at.
struct ConvertCase {
  const char* stored;
  bool defaultOnError;
  bool raises;
  std::int32_t result;
};

// An empty text is a conversion error, not a missing value. 99999999999 is beyond the 32-bit
// maximum of 2147483647 and fails in the same way, while a leading blank is accepted. The default
// of -1 equals no stored number, so it can only come from the error rule.
TEST_F(ReadFrameTest, ConversionErrorRaisesOrGivesTheDefault) {
  const ConvertCase cases[] = {
      {"12", false, false, 12},  {"12", true, false, 12},    {"abc", false, true, 0},
      {"abc", true, false, -1},  {"", false, true, 0},       {"", true, false, -1},
      {"99999999999", true, false, -1}, {" -4", false, false, -4},
  };
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(c.stored);
    Put("V", c.stored);
    Options().SetDefaultIfReadConvertError(c.defaultOnError);
    if (c.raises) {
      EXPECT_THROW(storage.ReadInteger("V", -1), EConvertError);
    } else {
      EXPECT_EQ(storage.ReadInteger("V", -1), c.result);
    }
  }
}

TEST_F(ReadFrameTest, OtherFailuresAlwaysPassOn) {
  // The value has to exist: for a missing one the default would be returned before the failing
  // fetch is reached.
  Put("V", "1");
  Options().SetDefaultIfReadConvertError(true);
  storage.SetFailFetch(true);
  EXPECT_THROW(storage.ReadInteger("V", 0), EFOpenError);
  EXPECT_THROW(storage.ReadString("V", ""), EFOpenError);
}

struct BooleanCase {
  const char* stored;
  bool asString;
  bool defaultValue;
  bool result;
};

// "1", "0" and "-1" are in neither text list, so they are read as numbers, where anything but zero
// is true. "Yes" is understood even with asString off. "maybe" fits neither form; it appears with
// both defaults to show that the result is the default and not a fixed value.
TEST_F(ReadFrameTest, BooleansReadTextsFirstThenNumbers) {
  Options().SetDefaultIfReadConvertError(true);
  const BooleanCase cases[] = {
      {"Yes", true, false, true},   {"n", true, true, false},     {"TRUE", true, false, true},
      {"1", true, false, true},     {"0", true, true, false},     {"-1", true, false, true},
      {"maybe", true, true, true},  {"maybe", true, false, false}, {"Yes", false, false, true},
      {"0", false, true, false},    {"7", false, false, true},
  };
  for (const BooleanCase& c : cases) {
    SCOPED_TRACE(c.stored);
    Put("B", c.stored);
    Options().SetBooleanAsString(c.asString);
    EXPECT_EQ(storage.ReadBooleanAt("\\B", c.defaultValue), c.result);
  }
  Options().SetDefaultIfReadConvertError(false);
  Put("B", "maybe");
  EXPECT_THROW(storage.ReadBooleanAt("\\B", true), EConvertError);
}

// FetchFloat refuses a text without "0x", so with asString off "2.5" fails natively and is then
// read as text. With asString on, "0x1.8p+1" takes the opposite way: 1.5 times 2 is 3. "two" fails
// both ways, and only then does the conversion-error rule decide.
TEST_F(ReadFrameTest, FloatsFallBackToTheOtherForm) {
  // Natively the memory backend keeps hexadecimal floats; a decimal text needs the text form.
  Put("Text", "2.5");
  Put("Native", "0x1.8p+1");
  Put("Bad", "two");
  for (bool asString : {false, true}) {
    SCOPED_TRACE(asString);
    Options().SetFloatAsString(asString);
    // Has to be reset in each pass, as the end of the previous one turns it on and "two" would
    // then give the default instead of raising.
    Options().SetDefaultIfReadConvertError(false);
    EXPECT_EQ(storage.ReadFloatAt("\\Text", 0), 2.5L);
    EXPECT_EQ(storage.ReadFloatAt("\\Native", 0), 3.0L);
    EXPECT_THROW(storage.ReadFloatAt("\\Bad", 0), EConvertError);
    Options().SetDefaultIfReadConvertError(true);
    EXPECT_EQ(storage.ReadFloatAt("\\Bad", 4.5L), 4.5L);
  }
}

TEST_F(ReadFrameTest, TypedWritesFollowTheOptions) {
  Options().SetFloatAsString(true);
  storage.WriteFloatAt("\\F", 0.1L);
  EXPECT_EQ(storage.Store()["F"], "0.1");
  Options().SetFloatAsString(false);
  storage.WriteFloatAt("\\F", 0.5L);
  // 8 times 2 to the power of -4 is 0.5. The leading digit depends on the platform's long double
  // format; another format may print the same number as 0x1p-1.
  EXPECT_EQ(storage.Store()["F"], "0x8p-4");

  storage.WriteBooleanAt("\\B", false);
  EXPECT_EQ(storage.Store()["B"], "FALSE");
  Options().SetBooleanAsString(false);
  storage.WriteBooleanAt("\\B", true);
  EXPECT_EQ(storage.Store()["B"], "1");
}

TEST_F(ReadFrameTest, BinaryGoesStraightToThePrimitives) {
  // The leading NUL and the byte above 0x7F show that the length comes from the count and not from
  // a terminator or a text conversion.
  const char bytes[] = {'\0', '\xFF', '\x10'};
  storage.WriteBinaryAt("\\Bin", bytes, 3);
  char buffer[8] = {};
  EXPECT_EQ(storage.ReadBinaryAt("\\Bin", buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), std::string(bytes, 3));
}

TEST_F(ReadFrameTest, StringDefaultIsCodedOnItsWayThroughThePrimitive) {
  // With the default rule off, a missing string goes through the primitive, and the default
  // must come back as given.
  Options().SetDefaultIfValueNotExists(false);
  storage.SetOnEncryptPropertyValue([](std::string& v) { v += "+"; });
  // Undoes the encrypt hook by dropping the character it added; pop_back needs a non-empty text.
  storage.SetOnDecryptPropertyValue([](std::string& v) { v.pop_back(); });
  storage.BeginValueCoding();
  // The stored form is Base64 over the hook's output, so reading decodes the Base64 first and then
  // calls the decrypt hook.
  Put("S", EncodeBase64("plain+"));
  EXPECT_EQ(storage.ReadString("S", "d"), "plain");
  EXPECT_EQ(storage.EncryptValueText("abc"), EncodeBase64("abc+"));
  EXPECT_EQ(storage.DecryptValueText(EncodeBase64("abc+")), "abc");
  storage.EndValueCoding();
  // One call more than there were begins: the depth stays at zero instead of going negative, so a
  // later begin still opens a bracket.
  storage.EndValueCoding();
  EXPECT_EQ(storage.ValueCodingDepth(), 0);
  EXPECT_EQ(storage.EncryptValueText("abc"), "abc");
}

struct ElementNameCase {
  char c;
  const char* name;
};

// The rows sit on the edges of the range that is written as a character: '!' and 'z' are inside,
// the blank (32) and '{' (123) outside, where the code is used instead. 0xFF must give 255 and not
// -1, so the character is taken as an unsigned byte.
TEST(ElementNames, CharactersAndIntegers) {
  TMemoryStorage storage;
  const ElementNameCase cases[] = {
      {' ', "Char#32"}, {'!', "Char_!"}, {'A', "Char_A"}, {'z', "Char_z"},
      {'{', "Char#123"}, {'\t', "Char#9"}, {'\0', "Char#0"}, {'\xFF', "Char#255"},
  };
  for (const ElementNameCase& c : cases) EXPECT_EQ(storage.CharElementName(c.c), c.name);
  EXPECT_EQ(storage.IntElementName(-5), "Int_-5");
  EXPECT_EQ(storage.IntElementName(42), "Int_42");
}

}  // namespace
}  // namespace korvane::testing
