// Typed values through the XML file storage: the text each type and option leaves in the file,
// and what stored texts, good and bad, read back as.

#include "platform/DateTimeText.h"
#include "platform/TypeInfo.h"
#include "storage/StorageErrors.h"
#include "support/TestTypes.h"
#include "xmlstorage/AppXMLStorage.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace korvane {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

using namespace korvane::testtypes;
// Checks both directions separately: a typed write followed by a look at the raw element text, and
// a raw text put into the file followed by a typed read. FileValue serves the first and Stored the
// second, and the cases sit in tables of an option setup, an action and an expected result.
// Options belong to a storage object, so they must be set again whenever a test replaces its
// storage. Most reads pass a default that differs from the expected result, so a silent fallback
// shows up.
inline constexpr TIdentMapEntry kColorMap[] = {{0x0000FF, "clRed"}, {0x00FF00, "clLime"}};
// The map has no entry for -1, the number an unknown identifier such as "clBlue" reads as.
inline constexpr TTypeInfo kColorInfo = DescribeInteger<std::int32_t>("TColor", kColorMap);

class XmlTypedValues : public ::testing::Test {
protected:
  // The folder is declared before fileName and so exists when its initializer runs; Open needs the
  // name and therefore waits for the body.
  XmlTypedValues() : fileName(folder.File("typed.xml")) { storage = Open(); }

  std::unique_ptr<TAppXMLFileStorage> Open() {
    auto opened = std::make_unique<TAppXMLFileStorage>();
    opened->SetLocation(flCustom);
    opened->SetFileName(fileName);
    return opened;
  }
  // The text between <Name> and </Name> in the flushed file.
  std::string FileValue(const std::string& name) {
    // Writes are held in memory until a flush, so the file has to be brought up to date before it
    // is searched.
    storage->Flush();
    const std::string text = ReadFileBytes(fileName);
    const std::string open = "<" + name + ">";
    // A plain search for the first match: the name must occur once in the file and its tag must
    // carry no attributes. For "V" in "<V>TRUE</V>" the value starts 3 characters after begin and
    // is 4 long.
    const std::size_t begin = text.find(open);
    const std::size_t end = text.find("</" + name + ">");
    if (begin == std::string::npos || end == std::string::npos) return "<missing>";
    return text.substr(begin + open.size(), end - begin - open.size());
  }
  // A file holding one value with the given text, read by a fresh storage.
  void Stored(const std::string& text) {
    // The text goes in as it stands, without escaping, so a case must not contain markup. The
    // previous storage is released only after this write, so it should have no changes pending.
    WriteFileBytes(fileName, "<?xml version=\"1.0\"?>\r\n<Configuration><V>" + text + "</V></Configuration>\r\n");
    storage = Open();
  }
  // Refers to the current storage; a reference kept from before a call of Stored would dangle.
  TAppXMLStorageOptions& Options() { return storage->StorageOptions(); }

  // Declared first and so destroyed last: the storage lets go of its file while the folder still
  // exists.
  TempFolder folder;
  std::string fileName;
  std::unique_ptr<TAppXMLFileStorage> storage;
};

// setUp chooses the options, write puts one value at V, and text is what must then stand between
// the tags.
struct WrittenCase {
  const char* name;
  std::function<void(TAppXMLFileStorage&)> setUp;
  std::function<void(TAppXMLFileStorage&)> write;
  const char* text;
};

TEST_F(XmlTypedValues, WhatEachTypeLeavesInTheFile) {
  static const unsigned char bytes[] = {0, 255, 16};
  const auto none = [](TAppXMLFileStorage&) {};
  // Native floats are the ten bytes of an extended value in hexadecimal, lowest byte first. 1e7
  // days is too far for a date text and takes this form: 10000000 is 0x989680, whose top bit is
  // bit 23, so the exponent is 0x3FFF + 23 = 0x4016 and the bytes end in 80 96 98 16 40.
  const WrittenCase cases[] = {
      {"float native", none, [](TAppXMLFileStorage& s) { s.WriteFloat("V", 1.0L); }, "0000000000000080FF3F"},
      {"float text", [](TAppXMLFileStorage& s) { s.StorageOptions().SetFloatAsString(true); },
       [](TAppXMLFileStorage& s) { s.WriteFloat("V", -0.125L); }, "-0.125"},
      {"float text infinity", [](TAppXMLFileStorage& s) { s.StorageOptions().SetFloatAsString(true); },
       [](TAppXMLFileStorage& s) { s.WriteFloat("V", -HUGE_VALL); }, "-INF"},
      {"date-time text", none, [](TAppXMLFileStorage& s) { s.WriteDateTime("V", EncodeDateTime(2024, 2, 29, 23, 5, 0, 0)); },
       "2024-02-29 23:05:00"},
      {"date-time native", [](TAppXMLFileStorage& s) { s.StorageOptions().SetDateTimeAsString(false); },
       [](TAppXMLFileStorage& s) { s.WriteDateTime("V", 1.0); }, "0000000000000080FF3F"},
      {"date-time without a date text", none, [](TAppXMLFileStorage& s) { s.WriteDateTime("V", 1e7); },
       "00000000008096981640"},
      {"boolean text", none, [](TAppXMLFileStorage& s) { s.WriteBoolean("V", false); }, "FALSE"},
      {"boolean native", [](TAppXMLFileStorage& s) { s.StorageOptions().SetBooleanAsString(false); },
       [](TAppXMLFileStorage& s) { s.WriteBoolean("V", true); }, "-1"},
      {"binary", none, [](TAppXMLFileStorage& s) { s.WriteBinary("V", bytes, 3); }, "00FF10"},
      {"enumeration name", none, [](TAppXMLFileStorage& s) { s.WriteEnumeration("V", kGreekInfo, grBeta); }, "Beta"},
      {"enumeration number", [](TAppXMLFileStorage& s) { s.StorageOptions().SetEnumerationAsString(false); },
       [](TAppXMLFileStorage& s) { s.WriteEnumeration("V", kGreekInfo, grBeta); }, "1"},
      {"identifier", none, [](TAppXMLFileStorage& s) { s.WriteEnumeration("V", kColorInfo, 0xFF00); }, "clLime"},
      {"boolean type", none, [](TAppXMLFileStorage& s) { s.WriteEnumeration("V", kBooleanTypeInfo, true); }, "TRUE"},
      {"character", none, [](TAppXMLFileStorage& s) { s.WriteEnumeration("V", kCharTypeInfo, 'z'); }, "122"},
      {"set text", [](TAppXMLFileStorage& s) { s.StorageOptions().SetSetAsString(true); },
       [](TAppXMLFileStorage& s) { s.WriteSet("V", kGreekSetInfo, TSet<TGreek>{grAlpha, grGamma}); }, "[Alpha, Gamma]"},
      {"empty set text", [](TAppXMLFileStorage& s) { s.StorageOptions().SetSetAsString(true); },
       [](TAppXMLFileStorage& s) { s.WriteSet("V", kGreekSetInfo, TSet<TGreek>{}); }, "[]"},
  };
  for (const WrittenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The old storage goes first, then its file, so neither earlier values nor a late write reach
    // the next case.
    storage = nullptr;
    std::remove(fileName.c_str());
    storage = Open();
    c.setUp(*storage);
    c.write(*storage);
    EXPECT_EQ(FileValue("V"), c.text);
  }
}

// A set stored as a folder names every member of its type, absent ones with FALSE.
TEST_F(XmlTypedValues, SetFolderInTheFile) {
  storage->WriteSet("S", kGreekSetInfo, TSet<TGreek>{grAlpha, grGamma});
  storage->Flush();
  EXPECT_EQ(ReadFileBytes(fileName),
            "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
            "<Configuration>\r\n"
            "  <S>\r\n"
            "    <Alpha>TRUE</Alpha>\r\n"
            "    <Beta>FALSE</Beta>\r\n"
            "    <Gamma>TRUE</Gamma>\r\n"
            "  </S>\r\n"
            "</Configuration>\r\n");
  auto fresh = Open();
  EXPECT_TRUE(fresh->HasFolder("S", true));
  // Beta is the default but not in the stored set, so falling back to the default would fail here.
  EXPECT_TRUE((fresh->ReadSet("S", kGreekSetInfo, TSet<TGreek>{grBeta}) == TSet<TGreek>{grAlpha, grGamma}));
}

TEST_F(XmlTypedValues, CharacterSetFolderKeepsEveryCharacterApart) {
  TOrdinalSet chars;
  chars.Include('A').Include('\t');
  storage->WriteSet("S", kCharSetTypeInfo, chars);
  EXPECT_EQ(FileValue("Char_A"), "TRUE");
  EXPECT_EQ(FileValue("Char#9"), "TRUE");
  // The small letter, and the characters an element name cannot hold, go by their code.
  EXPECT_EQ(FileValue("Char#97"), "FALSE");
  // Code 60 is "<", which would break the markup, and 92 is the backslash that separates path
  // parts.
  EXPECT_EQ(FileValue("Char#60"), "FALSE");
  EXPECT_EQ(FileValue("Char#92"), "FALSE");
  EXPECT_EQ(FileValue("Char_&"), "FALSE");
  auto fresh = Open();
  EXPECT_TRUE(fresh->ReadSet("S", kCharSetTypeInfo, TOrdinalSet()) == chars);
  TOrdinalSet all;
  for (int code = 0; code < 256; ++code) all.Include(code);
  // Written over the folder from above, so the entries that were FALSE must turn TRUE.
  storage->WriteSet("S", kCharSetTypeInfo, all);
  storage->Flush();
  EXPECT_TRUE(Open()->ReadSet("S", kCharSetTypeInfo, TOrdinalSet()) == all);
}

// asString is the option in force while reading; the stored text does not depend on it.
struct BooleanTextCase {
  const char* text;
  bool asString;
  bool read;
};

// Texts are understood whichever form the option prefers: "TRUE" reads as true with the text form
// switched off. Junk and an empty value read as false and do not yield the default.
TEST_F(XmlTypedValues, BooleanTexts) {
  const BooleanTextCase cases[] = {
      {"Yes", true, true},  {"n", true, false},     {"1", true, true},  {"-1", true, true},
      {"0", true, false},   {"TRUE", false, true},  {"junk", true, false}, {"", true, false},
  };
  for (const BooleanTextCase& c : cases) {
    SCOPED_TRACE(c.text);
    Stored(c.text);
    Options().SetBooleanAsString(c.asString);
    // The default is the opposite of the expected result, so the answer must come from the stored
    // text.
    EXPECT_EQ(storage->ReadBoolean("V", !c.read), c.read);
  }
}

// Rows that raise may leave read empty; the loop then tries the text both as a float and as a
// date-time.
struct BadTextCase {
  const char* name;
  std::function<void(TAppXMLStorageOptions&)> setUp;
  const char* text;
  std::function<void(TAppXMLFileStorage&)> read;  // raises EConvertError or checks the result
  bool raises;
};

TEST_F(XmlTypedValues, BadStoredTexts) {
  const auto none = [](TAppXMLStorageOptions&) {};
  const auto defaultOnError = [](TAppXMLStorageOptions& o) { o.SetDefaultIfReadConvertError(true); };
  // The default passed is 4.5, so an expected 4.5 means that the text was given up and the default
  // returned.
  const auto floatIs = [](long double expected) {
    return [expected](TAppXMLFileStorage& s) { EXPECT_EQ(s.ReadFloat("V", 4.5L), expected); };
  };
  // The same text can end differently by type. An empty value gives the default for floats and
  // date-times but an empty set for sets. An unknown name becomes -1, which raises for the
  // enumeration, where it is no member, and is returned as it is for the integer type TColor.
  const BadTextCase cases[] = {
      // Nineteen digits get a leading 0 and fill all ten bytes.
      {"float of 19 digits", none, "000000000000080FF3F", floatIs(1.0L), false},
      {"float of 18 digits", none, "00000000000080FF3F", floatIs(4.5L), false},
      {"float with a bad digit", none, "0000000000000080FG3F", {}, true},
      {"float with a bad digit, default", defaultOnError, "0000000000000080FG3F", floatIs(4.5L), false},
      {"float as decimal text", none, "2.5", floatIs(2.5L), false},
      {"float text preferred, hexadecimal stored", [](TAppXMLStorageOptions& o) { o.SetFloatAsString(true); },
       "0000000000000080FF3F", floatIs(1.0L), false},
      {"float both forms bad", [](TAppXMLStorageOptions& o) { o.SetFloatAsString(true); }, "xyz", {}, true},
      {"float empty", none, "", floatIs(4.5L), false},
      {"date-time empty", none, "", [](TAppXMLFileStorage& s) { EXPECT_EQ(s.ReadDateTime("V", 3.0), 3.0); }, false},
      {"date-time bad", none, "2023-02-29", {}, true},
      {"date-time bad, default", defaultOnError, "2023-02-29",
       [](TAppXMLFileStorage& s) { EXPECT_EQ(s.ReadDateTime("V", 3.0), 3.0); }, false},
      {"enumeration in other case", none, "gamma",
       [](TAppXMLFileStorage& s) { EXPECT_EQ(s.ReadEnumeration("V", kGreekInfo, grAlpha), grGamma); }, false},
      {"enumeration by number", none, "1",
       [](TAppXMLFileStorage& s) { EXPECT_EQ(s.ReadEnumeration("V", kGreekInfo, grAlpha), grBeta); }, false},
      // An unknown name reads as the number -1, which is no member.
      {"enumeration unknown", none, "Delta", [](TAppXMLFileStorage& s) { s.ReadEnumeration("V", kGreekInfo, grAlpha); },
       true},
      {"enumeration unknown, default", defaultOnError, "Delta",
       [](TAppXMLFileStorage& s) { EXPECT_EQ(s.ReadEnumeration("V", kGreekInfo, grBeta), grBeta); }, false},
      {"enumeration empty, default", defaultOnError, "",
       [](TAppXMLFileStorage& s) { EXPECT_EQ(s.ReadEnumeration("V", kGreekInfo, grBeta), grBeta); }, false},
      {"identifier unknown", none, "clBlue",
       [](TAppXMLFileStorage& s) { EXPECT_EQ(s.ReadEnumeration("V", kColorInfo, 5), -1); }, false},
      {"set text unknown member", none, "[Alpha, Delta]",
       [](TAppXMLFileStorage& s) { s.ReadSet("V", kGreekSetInfo, TSet<TGreek>{}); }, true},
      {"set text empty", none, "", [](TAppXMLFileStorage& s) {
         // The default holds Beta, so the empty result comes from the empty text.
         EXPECT_TRUE((s.ReadSet("V", kGreekSetInfo, TSet<TGreek>{grBeta}) == TSet<TGreek>{}));
       }, false},
      {"character set text", none, "[65..67]", [](TAppXMLFileStorage& s) {
         // The text is a range of codes: 65 to 67 are A, B and C.
         EXPECT_TRUE(s.ReadSet("V", kCharSetTypeInfo, TOrdinalSet()) == TOrdinalSet().Include('A').Include('B').Include('C'));
       }, false},
  };
  for (const BadTextCase& c : cases) {
    SCOPED_TRACE(c.name);
    Stored(c.text);
    // Has to follow Stored, which replaces the storage and with it the options.
    c.setUp(Options());
    if (c.raises) {
      // An empty std::function tests false; calling it would raise std::bad_function_call instead
      // of the expected error.
      if (c.read) {
        EXPECT_THROW(c.read(*storage), EConvertError);
      } else {
        EXPECT_THROW(storage->ReadFloat("V", 0), EConvertError);
        EXPECT_THROW(storage->ReadDateTime("V", 0), EConvertError);
      }
    } else {
      c.read(*storage);
    }
  }
}

TEST_F(XmlTypedValues, MissingValuesFollowTheOption) {
  EXPECT_EQ(storage->ReadFloat("Missing", 2.5L), 2.5L);
  EXPECT_EQ(storage->ReadEnumeration("Missing", kGreekInfo, grGamma), grGamma);
  EXPECT_TRUE((storage->ReadSet("Missing", kGreekSetInfo, TSet<TGreek>{grBeta}) == TSet<TGreek>{grBeta}));
  // From here on a missing value is an error, even though each call still passes a default.
  Options().SetDefaultIfValueNotExists(false);
  EXPECT_THROW(storage->ReadFloat("Missing", 2.5L), EQuilException);
  EXPECT_THROW(storage->ReadEnumeration("Missing", kGreekInfo, grGamma), EQuilException);
  EXPECT_THROW(storage->ReadSet("Missing", kGreekSetInfo, TSet<TGreek>{}), EQuilException);
}

TEST_F(XmlTypedValues, ReadOnlyStorageWritesNothing) {
  storage->WriteFloat("Kept", 1.0L);
  storage->Flush();
  const std::string before = ReadFileBytes(fileName);
  auto readOnly = Open();
  readOnly->SetReadOnly(true);
  readOnly->WriteFloat("F", 2.0L);
  readOnly->WriteDateTime("D", 2.0);
  readOnly->WriteBoolean("B", true);
  readOnly->WriteBinary("Bin", "x", 1);
  readOnly->WriteEnumeration("E", kGreekInfo, grBeta);
  readOnly->WriteSet("S", kGreekSetInfo, TSet<TGreek>{grBeta});
  // The writes are dropped at once and not merely kept from the file: the storage itself does not
  // show them either.
  EXPECT_FALSE(readOnly->HasValue("F") || readOnly->HasValue("E") || readOnly->HasFolder("S", true));
  // Released before the comparison, so anything written on release would be noticed.
  readOnly = nullptr;
  EXPECT_EQ(ReadFileBytes(fileName), before);
}

}  // namespace
}  // namespace korvane
