// Type descriptors: ordinal widths in memory, member names, identifier maps and the set's text form.

#include "platform/Exceptions.h"
#include "platform/TypeInfo.h"
#include "support/TestTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace korvane {
namespace {

using namespace korvane::testtypes;
// The members Beta..Gamma of TGreek.
inline constexpr TTypeInfo kLateGreekInfo{tkEnumeration, "TLateGreek", otUByte, 1, 2, &kGreekInfo, {}, {}, nullptr};
inline constexpr TTypeInfo kSmallInfo = DescribeSubrange<std::uint8_t>("TSmall", 3, 20);
// Members keep the place of their own value, not their distance from 3: the text cases below
// compare this set with one that includes 3 and 20 directly.
inline constexpr TTypeInfo kSmallSetInfo = DescribeSet("TSmallSet", kSmallInfo);

struct OrdinalCase {
  TOrdType type;
  std::uint32_t stored;  // the bytes in memory, low ones used
  std::int64_t read;
};

TEST(TypeInfo, OrdinalWidthsExtendBySignedness) {
  // The same bytes read differently by type: 0xFF is -1 as a signed byte and 255 as an unsigned
  // one. In the last two cases the stored value is wider than the type, and only its low part
  // counts: 0x1234 gives 0x34.
  const OrdinalCase cases[] = {
      {otSByte, 0xFF, -1},          {otUByte, 0xFF, 255},          {otSByte, 0x7F, 127},
      {otSWord, 0x8000, -32768},    {otUWord, 0x8000, 32768},      {otSLong, 0xFFFFFFFF, -1},
      {otULong, 0xFFFFFFFF, 4294967295LL}, {otUByte, 0x1234, 0x34}, {otUWord, 0x12345678, 0x5678},
  };
  for (const OrdinalCase& c : cases) {
    SCOPED_TRACE(c.read);
    TTypeInfo info;
    info.OrdType = c.type;
    const std::size_t size = OrdinalSize(info);
    std::uint32_t value = c.stored;
    if (size == 1) {
      // A variable of the exact width holds the low byte whatever the byte order of the host; the
      // first byte of the 32-bit value would be the high one on a big-endian machine.
      std::uint8_t narrow = static_cast<std::uint8_t>(c.stored);
      EXPECT_EQ(ReadOrdinal(&narrow, c.type), c.read);
    } else if (size == 2) {
      std::uint16_t narrow = static_cast<std::uint16_t>(c.stored);
      EXPECT_EQ(ReadOrdinal(&narrow, c.type), c.read);
    } else {
      EXPECT_EQ(ReadOrdinal(&value, c.type), c.read);
    }
  }
  // An unknown width reads as -1 and writes nothing.
  std::uint32_t untouched = 0xAAAAAAAA;
  EXPECT_EQ(ReadOrdinal(&untouched, static_cast<TOrdType>(17)), -1);
  WriteOrdinal(&untouched, static_cast<TOrdType>(17), 5);
  EXPECT_EQ(untouched, 0xAAAAAAAAU);
}

TEST(TypeInfo, WritesOnlyTheLowBitsOfTheWidth) {
  // The 0xAA filler shows up a write that reaches past its width.
  unsigned char memory[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  // 0x1FF needs nine bits; the ninth must be dropped, not carried into memory[1].
  WriteOrdinal(memory, otUByte, 0x1FF);
  EXPECT_EQ(memory[0], 0xFF);
  EXPECT_EQ(memory[1], 0xAA);
  WriteOrdinal(memory, otSWord, -2);
  EXPECT_EQ(ReadOrdinal(memory, otSWord), -2);
  EXPECT_EQ(memory[2], 0xAA);
  // The value is above the signed 32-bit maximum: read back with sign extension it would be
  // -294967296.
  WriteOrdinal(memory, otULong, 4000000000LL);
  EXPECT_EQ(ReadOrdinal(memory, otULong), 4000000000LL);
}

TEST(TypeInfo, DescriptorsFromTables) {
  EXPECT_EQ(kGreekInfo.Kind, tkEnumeration);
  EXPECT_EQ(kGreekInfo.OrdType, otUByte);
  EXPECT_EQ(kGreekInfo.MaxValue, 2);
  EXPECT_EQ(EnumName(kGreekInfo, grGamma), "Gamma");
  // The last member is 2, so 3 has no name and gives an empty text, not an error.
  EXPECT_EQ(EnumName(kGreekInfo, 3), "");
  // Names are matched without regard to case, and -1 stands for a name that is not found.
  EXPECT_EQ(EnumValue(kGreekInfo, "bETA"), grBeta);
  EXPECT_EQ(EnumValue(kGreekInfo, "Delta"), -1);
  // A subrange names its members through its base type, and only its own.
  EXPECT_EQ(EnumName(kLateGreekInfo, 2), "Gamma");
  // Alpha is a name of the base type, but its value 0 lies below the subrange 1..2.
  EXPECT_EQ(EnumValue(kLateGreekInfo, "Alpha"), -1);
  EXPECT_EQ(DescribeInteger<std::int16_t>("TShort").OrdType, otSWord);
  EXPECT_EQ(DescribeInteger<std::uint32_t>("TCardinal").MaxValue, 4294967295LL);
  EXPECT_EQ(SetSize(kGreekSetInfo), 1U);
  // One bit for each value from 0 to 255 makes 32 bytes.
  EXPECT_EQ(SetSize(kCharSetTypeInfo), 32U);
  // The highest member, 20, falls in the third byte, since 20 / 8 is 2.
  EXPECT_EQ(SetSize(kSmallSetInfo), 3U);
  // A type that is not a set has size 0.
  EXPECT_EQ(SetSize(kGreekInfo), 0U);
  EXPECT_LT(BaseTypeOf(kLongBoolTypeInfo).MinValue, 0);
  EXPECT_EQ(BaseTypeOf(kBooleanTypeInfo).MinValue, 0);
}

// Here -1 is an ordinary value with a name. The lookups report success through their bool result,
// so it cannot be mistaken for "not found".
inline constexpr TIdentMapEntry kColorMap[] = {{0x0000FF, "clRed"}, {0x00FF00, "clLime"}, {-1, "clNone"}};
inline constexpr TTypeInfo kColorInfo = DescribeInteger<std::int32_t>("TColor", kColorMap);

TEST(TypeInfo, IdentifierMaps) {
  std::int32_t value = 0;
  std::string ident;
  EXPECT_TRUE(HasIdentMap(kColorInfo));
  EXPECT_FALSE(HasIdentMap(kByteTypeInfo));
  EXPECT_TRUE(IdentToInt(kColorInfo, "CLLIME", value));
  EXPECT_EQ(value, 0x00FF00);
  EXPECT_FALSE(IdentToInt(kColorInfo, "clBlue", value));
  EXPECT_TRUE(IntToIdent(kColorInfo, -1, ident));
  EXPECT_EQ(ident, "clNone");
  EXPECT_FALSE(IntToIdent(kColorInfo, 7, ident));
}

struct SetTextCase {
  const TTypeInfo* type;
  const char* text;
  std::vector<int> members;
  const char* written;  // the text the members are written as
};

TEST(TypeInfo, SetTextReadsNamesNumbersAndRanges) {
  // The written form is normalized: members ascend, ranges are spelled out and duplicates appear
  // once. On reading, the brackets may be left out together, empty entries are skipped, and a
  // range that runs backwards adds nothing. Base types without member names use numbers.
  const SetTextCase cases[] = {
      {&kGreekSetInfo, "[Alpha, Gamma]", {0, 2}, "[Alpha, Gamma]"},
      {&kGreekSetInfo, "[]", {}, "[]"},
      {&kGreekSetInfo, "", {}, "[]"},
      {&kGreekSetInfo, "gamma,alpha", {0, 2}, "[Alpha, Gamma]"},
      {&kGreekSetInfo, "[Alpha..Gamma]", {0, 1, 2}, "[Alpha, Beta, Gamma]"},
      {&kGreekSetInfo, "[ Beta , , Beta ]", {1}, "[Beta]"},
      {&kGreekSetInfo, "[Gamma..Alpha]", {}, "[]"},
      {&kCharSetTypeInfo, "[9, 65..67]", {9, 65, 66, 67}, "[9, 65, 66, 67]"},
      {&kCharSetTypeInfo, "[255, 0]", {0, 255}, "[0, 255]"},
      {&kSmallSetInfo, "[3..5, 20]", {3, 4, 5, 20}, "[3, 4, 5, 20]"},
  };
  for (const SetTextCase& c : cases) {
    SCOPED_TRACE(c.text);
    TOrdinalSet set;
    // For TSmallSet, 1 lies below the range 3..20, so the read has to clear that bit too, not just
    // those of valid members.
    set.Include(1);  // cleared by the read
    StringToSet(*c.type, c.text, set.Data());
    TOrdinalSet expected;
    for (int m : c.members) expected.Include(m);
    EXPECT_TRUE(set == expected);
    EXPECT_EQ(SetToString(*c.type, set.Data()), c.written);
  }
}

struct SetErrorCase {
  const TTypeInfo* type;
  const char* text;
  const char* message;
};

TEST(TypeInfo, SetTextErrorsLeaveTheSetAlone) {
  // An enumeration with names takes no numbers, so "[1]" is an unknown identifier. Range errors
  // name the base type, not the set, and a number too large for 32 bits is still reported as out
  // of range, not as malformed.
  const SetErrorCase cases[] = {
      {&kGreekSetInfo, "[Alpha, Delta]", "Unknown identifier 'Delta'."},
      {&kGreekSetInfo, "[Alpha..Omega]", "Unknown identifier 'Omega'."},
      {&kGreekSetInfo, "[1]", "Unknown identifier '1'."},
      {&kGreekSetInfo, "[Alpha, Beta", "Missing ']' in '[Alpha, Beta'"},
      {&kGreekSetInfo, "[", "Missing ']' in '['"},
      {&kCharSetTypeInfo, "[A]", "'A' is not a valid integer value"},
      {&kCharSetTypeInfo, "[256]", "'256' is out of the range of Char"},
      {&kCharSetTypeInfo, "[0..99999999999]", "'99999999999' is out of the range of Char"},
      {&kSmallSetInfo, "[2..4]", "'2' is out of the range of TSmall"},
  };
  for (const SetErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    TOrdinalSet set;
    // A member set beforehand reveals a read that clears the set before it fails.
    set.Include(1);
    try {
      StringToSet(*c.type, c.text, set.Data());
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // Several texts begin with a valid entry, such as Alpha in "[Alpha, Delta]". The set must
    // still hold just 1 afterwards, so StringToSet may change the caller's memory only once the
    // whole text has been accepted.
    EXPECT_TRUE(set == TOrdinalSet().Include(1));
  }
}

// A member's ordinal is its place in the untyped set: Alpha is 0 and Gamma is 2, with Beta's 1
// left out. Converting back must give an equal typed set.
TEST(TypeInfo, OrdinalSetsMatchTheEnumerationSets) {
  const TSet<TGreek> greek{grAlpha, grGamma};
  const TOrdinalSet bits = TOrdinalSet::From(greek);
  EXPECT_TRUE(bits.Contains(0));
  EXPECT_FALSE(bits.Contains(1));
  EXPECT_TRUE(bits.Contains(2));
  EXPECT_TRUE(bits.To<TGreek>() == greek);
  EXPECT_EQ(SetToString(kGreekSetInfo, bits.Data()), "[Alpha, Gamma]");
}

}  // namespace
}  // namespace korvane
