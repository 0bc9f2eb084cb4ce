// The XML storage's value primitives: the text each type leaves in its element, what each text
// reads back as, the hexadecimal conversions and the rules for missing and unreadable values.

#include "storage/StorageErrors.h"
#include "xmlstorage/AppXMLStorage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <limits>

namespace korvane {
namespace {

// Checks how typed values become element text and come back. Typed stores are compared with the
// raw text they leave in the element, and hand-written text is planted to see what the typed reads
// make of it, including text no store would produce. The fixture gives each test a fresh in-memory
// storage, so option changes and values do not leak between tests. The hexadecimal conversions
// that the binary values and float texts build on are also tested on their own, without a storage.
class XmlValues : public ::testing::Test {
protected:
  // The text of the value element at path below the root.
  std::string Text(const char* path) {
    // FindNode wants the root element's name in front, whereas the Store and Fetch calls take
    // paths that start with a backslash. The marker returned for an absent element keeps it
    // distinct from one with empty text.
    TSimpleXMLElem* element = storage.FindNode(std::string("Configuration\\") + path);
    return std::string(element != nullptr ? element->Value() : "<missing>");
  }
  // Plants any text, readable or not, because a string is stored unchanged.
  void SetText(const char* path, const std::string& text) { storage.StoreString(std::string("\\") + path, text); }

  TAppXMLFileStorage storage;
};

TEST_F(XmlValues, IntegerText) {
  // The lowest value is written as a subtraction because 2147483648 does not fit a 32-bit int.
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "0"}, {3, "3"}, {-7, "-7"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(text);
    storage.StoreInteger("\\I", value);
    EXPECT_EQ(Text("I"), text);
    // The default 99 matches none of the cases, so a read that fell back to it would show.
    EXPECT_EQ(storage.FetchInteger("\\I", 99), value);
  }
}

TEST_F(XmlValues, IntegerFromText) {
  // Unreadable text, the empty one included, gives -1 and not the default 99, which is for missing
  // values. Numbers past 32 bits keep their low 32 bits: 4294967297 is 2^32 + 1 and reads as 1. A
  // leading $ marks hexadecimal, so $10 is 16.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"42", 42},       {"-42", -42},    {" 5", 5},          {"abc", -1},          {"", -1},
      {"4294967297", 1}, {"4294967295", -1}, {"$10", 16},    {"99999999999999999999", -1}, {"1.5", -1},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    SetText("I", text);
    EXPECT_EQ(storage.FetchInteger("\\I", 99), value);
    EXPECT_EQ(storage.ReadInteger("I", 99), value);
  }
}

TEST_F(XmlValues, BooleanText) {
  storage.StoreBoolean("\\T", true);
  storage.StoreBoolean("\\F", false);
  EXPECT_EQ(Text("T"), "-1");
  EXPECT_EQ(Text("F"), "0");
  const std::pair<const char*, bool> cases[] = {
      {"-1", true}, {"0", false}, {"1", true}, {"true", true}, {"TRUE", true}, {"yes", false}, {"", false}, {"0.0", false}};
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    SetText("B", text);
    // The default is the opposite of the expected result, so "yes" and "" must really read as
    // false and not merely fall back.
    EXPECT_EQ(storage.FetchBoolean("\\B", !value), value);
  }
}

TEST_F(XmlValues, StringTextIsTheValueItself) {
  // Markup characters, bytes that are not valid UTF-8 and line breaks must all stay unescaped and
  // unchanged in the element's value.
  for (const std::string& text : {std::string(""), std::string("plain"), std::string("a<b&c>\"'"),
                                 std::string("\xE9\xFF"), std::string("line\r\nbreak"), std::string(1000, 'x')}) {
    storage.StoreString("\\S", text);
    EXPECT_EQ(Text("S"), text);
    EXPECT_EQ(storage.FetchString("\\S", "d"), text);
  }
}

struct FloatCase {
  long double value;
  const char* text;
};

TEST_F(XmlValues, FloatTextIsTheExtendedValueInMemoryOrder) {
  // Ten bytes, lowest first: eight of mantissa, then two of exponent and sign. 1.0 has mantissa
  // 8000000000000000 and exponent 3FFF, hence ...80 FF3F; the sign sets the top bit of the last
  // byte, turning 3F into BF.
  const FloatCase cases[] = {
      {1.0L, "0000000000000080FF3F"},
      {-1.0L, "0000000000000080FFBF"},
      {0.0L, "00000000000000000000"},
      {-0.0L, "00000000000000000080"},
      {2.0L, "00000000000000800040"},
      {0.5L, "0000000000000080FE3F"},
      {1.5L, "00000000000000C0FF3F"},
      {std::numeric_limits<long double>::infinity(), "0000000000000080FF7F"},
      {-std::numeric_limits<long double>::infinity(), "0000000000000080FFFF"},
  };
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.text);
    storage.StoreFloat("\\F", c.value);
    EXPECT_EQ(Text("F"), c.text);
    const long double back = storage.FetchFloat("\\F", 42.0L);
    EXPECT_EQ(back, c.value);
    // Needed for the zeros: -0.0 == 0.0 holds, so equality alone would miss a lost sign.
    EXPECT_EQ(std::signbit(back), std::signbit(c.value));
  }
}

TEST_F(XmlValues, FloatRoundTripsExactly) {
  const long double values[] = {0.1L,
                                -123456.789L,
                                3.14159265358979323846264338327950288L,
                                std::numeric_limits<long double>::max(),
                                std::numeric_limits<long double>::lowest(),
                                std::numeric_limits<long double>::min(),
                                std::numeric_limits<long double>::denorm_min(),
                                std::numeric_limits<long double>::min() / 3,
                                std::numeric_limits<long double>::epsilon()};
  for (long double value : values) {
    SCOPED_TRACE(static_cast<double>(value));
    storage.StoreFloat("\\F", value);
    EXPECT_EQ(storage.FetchFloat("\\F", 0), value);
    if constexpr (std::numeric_limits<long double>::digits == 64) {
      // On the x87 format the text is the value's own bytes.
      unsigned char bytes[16] = {};
      // Only the first ten bytes carry the value; the rest of the long double is padding with no
      // defined content.
      std::memcpy(bytes, &value, 10);
      EXPECT_EQ(Text("F"), TCustomAppXMLStorage::BufferToHex(bytes, 10));
    }
  }
  storage.StoreFloat("\\N", std::numeric_limits<long double>::quiet_NaN());
  // NaN compares unequal even to itself, so EXPECT_EQ could not be used.
  EXPECT_TRUE(std::isnan(storage.FetchFloat("\\N", 0)));
}

// Without a conversion error the length decides: fewer than 20 digits give the default, and longer
// text is decoded from its first ten bytes.
struct FloatTextCase {
  const char* text;
  bool convertError;  // else: Default
};

TEST_F(XmlValues, FloatFromUnusableText) {
  const FloatTextCase cases[] = {
      {"", false},
      {"0000000000000080FF", false},  // 18 digits give 9 bytes
      {"0000000000000080FF3G", true},  // no hexadecimal digit
      {"0x00000000000000000000", true},
      {"0000000000000080FF3F00", false},  // more than ten bytes: the first ten count
  };
  for (const FloatTextCase& c : cases) {
    SCOPED_TRACE(c.text);
    SetText("F", c.text);
    // Reset in each round, since a case that raises leaves the option switched on.
    storage.StorageOptions().SetDefaultIfReadConvertError(false);
    if (c.convertError) {
      EXPECT_THROW(storage.FetchFloat("\\F", 7.0L), EConvertError);
      storage.StorageOptions().SetDefaultIfReadConvertError(true);
      EXPECT_EQ(storage.FetchFloat("\\F", 7.0L), 7.0L);
    } else if (std::strlen(c.text) < 20) {
      EXPECT_EQ(storage.FetchFloat("\\F", 7.0L), 7.0L);
    } else {
      EXPECT_EQ(storage.FetchFloat("\\F", 7.0L), 1.0L);
    }
  }
}

// The size is the capacity offered to the conversion and filled is its return value; bytes past
// filled must keep their AA.
struct HexCase {
  const char* text;
  std::int32_t size;
  std::int32_t filled;
  std::vector<unsigned char> bytes;  // the buffer afterwards, which starts as AA AA AA AA
};

TEST(XmlHex, HexToBuffer) {
  // With an odd number of digits the first one forms a byte alone: F10 becomes 0F 10. Surplus
  // digits are ignored once the capacity is reached, and a zero or negative capacity writes
  // nothing.
  const HexCase cases[] = {
      {"00FF10", 4, 3, {0x00, 0xFF, 0x10, 0xAA}},
      {"F10", 4, 2, {0x0F, 0x10, 0xAA, 0xAA}},
      {"f10", 4, 2, {0x0F, 0x10, 0xAA, 0xAA}},
      {"0102030405", 2, 2, {0x01, 0x02, 0xAA, 0xAA}},
      {"", 4, 0, {0xAA, 0xAA, 0xAA, 0xAA}},
      {"12", 0, 0, {0xAA, 0xAA, 0xAA, 0xAA}},
      {"12", -5, 0, {0xAA, 0xAA, 0xAA, 0xAA}},
      {"1", 4, 1, {0x01, 0xAA, 0xAA, 0xAA}},
  };
  for (const HexCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<unsigned char> buffer(4, 0xAA);
    EXPECT_EQ(TCustomAppXMLStorage::HexToBuffer(c.text, buffer.data(), c.size), c.filled);
    EXPECT_EQ(buffer, c.bytes);
  }
}

TEST(XmlHex, HexToBufferRefusesOtherCharacters) {
  // The message quotes the pair that failed, not the whole text: "12 3" splits into "12" and " 3".
  // Signs and blanks are refused even beside a valid digit.
  const std::pair<const char*, const char*> cases[] = {
      {"0G", "'$0G' is not a valid integer value"},
      {"12 3", "'$ 3' is not a valid integer value"},
      {"-1", "'$-1' is not a valid integer value"},
      {"+1", "'$+1' is not a valid integer value"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    unsigned char buffer[4] = {};
    try {
      TCustomAppXMLStorage::HexToBuffer(text, buffer, 4);
      ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
}

TEST(XmlHex, BufferToHex) {
  const unsigned char bytes[] = {0x00, 0xFF, 0x10, 0xAB};
  EXPECT_EQ(TCustomAppXMLStorage::BufferToHex(bytes, 3), "00FF10");
  EXPECT_EQ(TCustomAppXMLStorage::BufferToHex(bytes, 4), "00FF10AB");
  EXPECT_EQ(TCustomAppXMLStorage::BufferToHex(bytes, 0), "");
  // A negative size yields empty text without the pointer being read, so null is acceptable here.
  EXPECT_EQ(TCustomAppXMLStorage::BufferToHex(nullptr, -1), "");
}

TEST_F(XmlValues, BinaryIsHexadecimalText) {
  const unsigned char bytes[] = {0, 255, 16};
  storage.StoreBinary("\\Bin", bytes, 3);
  EXPECT_EQ(Text("Bin"), "00FF10");
  unsigned char back[8] = {};
  EXPECT_EQ(storage.FetchBinary("\\Bin", back, 8), 3);
  EXPECT_EQ(std::vector<unsigned char>(back, back + 3), std::vector<unsigned char>(bytes, bytes + 3));
  // A buffer smaller than the value takes what fits, and the count returned is the bytes copied,
  // here 2 of 3.
  EXPECT_EQ(storage.ReadBinaryAt("\\Bin", back, 2), 2);
  EXPECT_EQ(storage.FetchBinary("\\Missing", back, 8), 0);
  SetText("Bad", "0Z");
  storage.StorageOptions().SetDefaultIfReadConvertError(true);
  // The option that makes an unreadable float fall back to its default has no such effect on
  // binary values.
  EXPECT_THROW(storage.FetchBinary("\\Bad", back, 8), EConvertError);
}

TEST_F(XmlValues, MissingValueGivesTheDefaultOrRaises) {
  // Creates folder A, so that in the reads below only the last part of the path is missing.
  storage.WriteString("A\\B", "x");
  EXPECT_EQ(storage.FetchInteger("\\A\\C", 5), 5);
  EXPECT_EQ(storage.FetchString("\\A\\C", "d"), "d");
  EXPECT_EQ(storage.FetchFloat("\\A\\C", 2.5L), 2.5L);
  EXPECT_TRUE(storage.FetchBoolean("\\A\\C", true));

  storage.StorageOptions().SetDefaultIfValueNotExists(false);
  // Wrapping each call as void() lets reads with different result types share one loop.
  const std::function<void()> reads[] = {
      [&] { storage.FetchInteger("\\A\\C", 5); },  [&] { storage.FetchString("\\A\\C", "d"); },
      [&] { storage.FetchFloat("\\A\\C", 2.5L); }, [&] { storage.FetchBoolean("\\A\\C", true); },
      [&] { storage.ReadInteger("A\\C", 5); },     [&] { storage.ReadString("A\\C", "d"); },
  };
  for (const auto& read : reads) {
    try {
      read();
      ADD_FAILURE() << "no exception";
    } catch (const EQuilException& e) {
      // The Read calls pass the path without a leading backslash, yet the message names the same
      // full path as for the Fetch calls.
      EXPECT_EQ(e.Message(), "Path '\\A\\C' does not exists");
    }
  }
  EXPECT_EQ(storage.ReadString("A\\B", "d"), "x");
}

// One element can hold both its own text and child elements, so writing A's text must not replace
// the B below it.
TEST_F(XmlValues, ValueOnAFolderKeepsItsChildren) {
  storage.WriteString("A\\B", "x");
  storage.WriteString("A", "y");
  EXPECT_EQ(storage.ReadString("A", ""), "y");
  EXPECT_EQ(storage.ReadString("A\\B", ""), "x");
}

}  // namespace
}  // namespace korvane
