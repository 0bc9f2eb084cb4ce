// Round trip of every typed value through an XML file: random values with a fixed seed are
// written, flushed, and read back by a fresh storage on the same file. Floats and native
// date-times must come back bit for bit, infinities, NaNs and denormals included.

#include "platform/DateTimeText.h"
#include "platform/TypeInfo.h"
#include "support/TestTypes.h"
#include "xmlstorage/AppXMLStorage.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace korvane {
namespace {

using testing::TempFolder;

using namespace korvane::testtypes;
// Tests each kind of typed value through a table of generators. A generator draws a value, writes
// it and returns a closure that knows what must be read back; the closures run later against a
// second storage opened with the same options. One random generator runs through the whole table
// in order, so an added or removed draw changes the values that follow it. Comparisons work on
// bits where a value must be exact, since NaN is unequal to itself and the two zeros compare
// equal.
inline constexpr TIdentMapEntry kColorMap[] = {{0x0000FF, "clRed"}, {0x00FF00, "clLime"}, {-1, "clNone"}};
inline constexpr TTypeInfo kColorInfo = DescribeInteger<std::int32_t>("TColor", kColorMap);
// Covers the upper half of the 32-bit range, which a signed integer cannot hold.
inline constexpr TTypeInfo kCardinalInfo = DescribeInteger<std::uint32_t>("Cardinal");
inline constexpr TTypeInfo kShortInfo = DescribeInteger<std::int16_t>("SmallInt");

// 64 mantissa digits mark the x87 extended format, whose bytes Extended fills in directly; the
// test skips itself on other hosts.
constexpr bool kExtendedHost = std::numeric_limits<long double>::digits == 64;
constexpr int kValuesPerKind = 300;

using Random = std::mt19937_64;
// Writes one random value at the path and returns the check of what a fresh storage reads there.
using Check = std::function<void(TCustomAppStorage&)>;
using MakeValue = std::function<Check(Random&, TCustomAppStorage&, const std::string&)>;

// A valid 80-bit extended value from its fields: the integer bit follows the exponent.
long double Extended(bool negative, unsigned exponent, std::uint64_t fraction) {
  // Bit 63 is the explicit integer bit: set for normal numbers, infinity and NaN, clear for zero
  // and denormals. Exponent 0x3FFF with fraction 0 gives mantissa 0x8000000000000000, which is
  // 1.0.
  const std::uint64_t mantissa = (fraction & 0x7FFFFFFFFFFFFFFFULL) | (exponent != 0 ? 1ULL << 63 : 0);
  // The sign sits in bit 15, above the 15 exponent bits.
  const unsigned field = exponent | (negative ? 0x8000U : 0);
  // Zeroed first, because the format uses ten bytes and the type may be larger; the padding is
  // then defined.
  unsigned char bytes[sizeof(long double)] = {};
  // Lowest byte first, as x87 keeps the value in memory.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(mantissa >> (8 * i));
  bytes[8] = static_cast<unsigned char>(field);
  bytes[9] = static_cast<unsigned char>(field >> 8);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Of eight equally likely draws, one picks special values, one a NaN, one a denormal and five an
// ordinary exponent. Uniform bits alone would hardly ever reach the first three.
long double RandomExtended(Random& random) {
  const bool negative = random() & 1;
  const std::uint64_t fraction = random();
  switch (random() % 8) {
    case 0:  // zero, infinity, the extremes
      switch (random() % 4) {
        case 0:
          return Extended(negative, 0, 0);
        case 1:
          return Extended(negative, 0x7FFF, 0);
        case 2:
          return negative ? -std::numeric_limits<long double>::max() : std::numeric_limits<long double>::max();
        default:
          return negative ? -std::numeric_limits<long double>::denorm_min() : std::numeric_limits<long double>::denorm_min();
      }
    case 1:  // NaN with a payload, quiet or signalling
      return Extended(negative, 0x7FFF, fraction == 0 ? 1 : fraction);
    case 2:  // denormal
      return Extended(negative, 0, fraction);
    default:
      // The remainder stays at 0x7FFE or below, so this branch makes neither infinities nor NaNs.
      return Extended(negative, static_cast<unsigned>(random() % 0x7FFF), fraction);
  }
}

// Takes the ten bytes that carry the value and leaves out the padding, whose content may differ
// between equal values.
std::string ExtendedBytes(long double value) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &value, sizeof value);
  return std::string(reinterpret_cast<const char*>(bytes), 10);
}

double RandomDouble(Random& random) {
  std::uint64_t bits = random();
  switch (random() % 6) {
    case 0:
      // Clears the exponent and keeps the sign and the fraction.
      bits &= 0x800FFFFFFFFFFFFFULL;  // denormal or zero
      break;
    case 1:
      bits |= 0x7FF0000000000000ULL;  // infinity or NaN
      if (bits & 0x000FFFFFFFFFFFFFULL) bits |= 0x0008000000000000ULL;  // quiet: a signalling one turns quiet in any load
      // Clears the whole fraction in half of these draws, which gives an infinity of either sign.
      // It comes after the quiet bit is set, because that bit belongs to the fraction and would
      // leave a NaN.
      if (random() & 1) bits &= 0xFFF0000000000000ULL;
      break;
    default:
      break;
  }
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::uint64_t DoubleBits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Each ordinal from 0 to members - 1 enters with a chance of one in three, so a small set is often
// empty.
TOrdinalSet RandomSet(Random& random, int members) {
  TOrdinalSet set;
  for (int m = 0; m < members; ++m)
    if (random() % 3 == 0) set.Include(m);
  return set;
}

// One row of the table: options is applied to the writing and to the reading storage, make is
// called once for each value.
struct Kind {
  const char* name;
  std::function<void(TAppXMLStorageOptions&)> options;
  MakeValue make;
};

const auto kDefaults = [](TAppXMLStorageOptions&) {};

// The returned checks capture the value and the path by copy, because they run after the generator
// has returned and the writer is gone.
std::vector<Kind> Kinds() {
  return {
      {"float", kDefaults,
       [](Random& random, TCustomAppStorage& s, const std::string& path) -> Check {
         const long double value = RandomExtended(random);
         s.WriteFloat(path, value);
         return [value, path](TCustomAppStorage& r) { EXPECT_EQ(ExtendedBytes(r.ReadFloat(path, 0)), ExtendedBytes(value)); };
       }},
      {"date-time native", [](TAppXMLStorageOptions& o) { o.SetDateTimeAsString(false); },
       [](Random& random, TCustomAppStorage& s, const std::string& path) -> Check {
         const double value = RandomDouble(random);
         s.WriteDateTime(path, value);
         return [value, path](TCustomAppStorage& r) { EXPECT_EQ(DoubleBits(r.ReadDateTime(path, 0)), DoubleBits(value)); };
       }},
      {"date-time text", kDefaults,
       [](Random& random, TCustomAppStorage& s, const std::string& path) -> Check {
         // Any double: those at whole milliseconds keep their text, the others their native form.
         double value = RandomDouble(random);
         // Three draws in four become a calendar date; the rest keep their random bits, which
         // mostly lie outside the range of dates.
         if (random() % 4 != 0) {
           // Stopping at day 28 keeps every combination of year and month valid.
           std::uniform_int_distribution<int> year(1, 9999), month(1, 12), day(1, 28), hour(0, 23), minute(0, 59),
               ms(0, 999);
           // The minute distribution also supplies the seconds, as both run from 0 to 59.
           value = EncodeDateTime(year(random), month(random), day(random), hour(random), minute(random), minute(random),
                                  ms(random));
         }
         s.WriteDateTime(path, value);
         TDateTimeParts parts;
         // Decides how the check compares: a value that decodes as a date is stored as text and
         // loses what lies below a millisecond, any other must match bit for bit.
         const bool hasText = TryDecodeDateTime(value, parts);
         return [value, path, hasText](TCustomAppStorage& r) {
           const double back = r.ReadDateTime(path, 0);
           if (hasText) {
             // The text keeps the value to the millisecond.
             EXPECT_EQ(DateTimeToStr(back), DateTimeToStr(value));
             // The values count days and a day has 86400000 ms, so this allows 0.6 ms: half a
             // millisecond of rounding and a little for the floating-point arithmetic.
             EXPECT_NEAR(back, value, 0.6 / 86400000);
           } else {
             EXPECT_EQ(DoubleBits(back), DoubleBits(value));
           }
         };
       }},
      {"boolean text", kDefaults,
       [](Random& random, TCustomAppStorage& s, const std::string& path) -> Check {
         const bool value = random() & 1;
         s.WriteBoolean(path, value);
         // The default is the opposite value, so a missing or ignored entry cannot pass.
         return [value, path](TCustomAppStorage& r) { EXPECT_EQ(r.ReadBoolean(path, !value), value); };
       }},
      {"boolean native", [](TAppXMLStorageOptions& o) { o.SetBooleanAsString(false); },
       [](Random& random, TCustomAppStorage& s, const std::string& path) -> Check {
         const bool value = random() & 1;
         s.WriteBoolean(path, value);
         return [value, path](TCustomAppStorage& r) { EXPECT_EQ(r.ReadBoolean(path, !value), value); };
       }},
      {"binary", kDefaults,
       [](Random& random, TCustomAppStorage& s, const std::string& path) -> Check {
         // Lengths run from 0 to 64, so the empty block is covered as well.
         std::string bytes(random() % 65, '\0');
         for (char& b : bytes) b = static_cast<char>(random());
         s.WriteBinary(path, bytes.data(), static_cast<std::int32_t>(bytes.size()));
         return [bytes, path](TCustomAppStorage& r) {
           // Larger than the longest block and filled with a marker, so the returned count alone
           // decides how much is compared.
           std::string buffer(80, '\x5A');
           const std::int32_t n = r.ReadBinary(path, buffer.data(), static_cast<std::int32_t>(buffer.size()));
           EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(n)), bytes);
         };
       }},
      {"enumerations by name", kDefaults,
       [](Random& random, TCustomAppStorage& s, const std::string& path) -> Check {
         const auto greek = static_cast<TGreek>(random() % 3);
         // Half of the draws have an identifier in kColorMap, the others are arbitrary integers
         // that mostly have none and must survive as numbers.
         const std::int32_t color = random() % 2 ? kColorMap[random() % 3].Value : static_cast<std::int32_t>(random());
         const auto cardinal = static_cast<std::uint32_t>(random());
         const auto shortValue = static_cast<std::int16_t>(random());
         const auto c = static_cast<char>(random());
         const bool flag = random() & 1;
         // The path serves as a folder here, with one entry below it for each type.
         s.WriteEnumeration(path + "\\G", kGreekInfo, greek);
         s.WriteEnumeration(path + "\\K", kColorInfo, color);
         s.WriteEnumeration(path + "\\U", kCardinalInfo, cardinal);
         s.WriteEnumeration(path + "\\S", kShortInfo, shortValue);
         s.WriteEnumeration(path + "\\C", kCharTypeInfo, c);
         s.WriteEnumeration(path + "\\B", kBooleanTypeInfo, flag);
         return [=](TCustomAppStorage& r) {
           EXPECT_EQ(r.ReadEnumeration(path + "\\G", kGreekInfo, grAlpha), greek);
           EXPECT_EQ(r.ReadEnumeration(path + "\\K", kColorInfo, 0), color);
           EXPECT_EQ(r.ReadEnumeration(path + "\\U", kCardinalInfo, 0U), cardinal);
           EXPECT_EQ(r.ReadEnumeration(path + "\\S", kShortInfo, std::int16_t{0}), shortValue);
           EXPECT_EQ(r.ReadEnumeration(path + "\\C", kCharTypeInfo, '\0'), c);
           EXPECT_EQ(r.ReadEnumeration(path + "\\B", kBooleanTypeInfo, !flag), flag);
         };
       }},
      {"enumerations by number",
       [](TAppXMLStorageOptions& o) {
         o.SetEnumerationAsString(false);
         o.SetTypedIntegerAsString(false);
       },
       [](Random& random, TCustomAppStorage& s, const std::string& path) -> Check {
         const auto greek = static_cast<TGreek>(random() % 3);
         const std::int32_t color = kColorMap[random() % 3].Value;
         s.WriteEnumeration(path + "\\G", kGreekInfo, greek);
         s.WriteEnumeration(path + "\\K", kColorInfo, color);
         return [=](TCustomAppStorage& r) {
           EXPECT_EQ(r.ReadEnumeration(path + "\\G", kGreekInfo, grAlpha), greek);
           EXPECT_EQ(r.ReadEnumeration(path + "\\K", kColorInfo, 0), color);
         };
       }},
      {"sets as folders", kDefaults,
       [](Random& random, TCustomAppStorage& s, const std::string& path) -> Check {
         const TSet<TGreek> greek = RandomSet(random, 3).To<TGreek>();
         const TOrdinalSet chars = RandomSet(random, 256);
         s.WriteSet(path + "\\G", kGreekSetInfo, greek);
         s.WriteSet(path + "\\C", kCharSetTypeInfo, chars);
         return [=](TCustomAppStorage& r) {
           // The default is not empty, so an empty set has to be read as stored and empty, not as
           // missing.
           EXPECT_TRUE(r.ReadSet(path + "\\G", kGreekSetInfo, TSet<TGreek>{grBeta}) == greek);
           EXPECT_TRUE(r.ReadSet(path + "\\C", kCharSetTypeInfo, TOrdinalSet().Include(1)) == chars);
         };
       }},
      {"sets as text", [](TAppXMLStorageOptions& o) { o.SetSetAsString(true); },
       [](Random& random, TCustomAppStorage& s, const std::string& path) -> Check {
         const TSet<TGreek> greek = RandomSet(random, 3).To<TGreek>();
         const TOrdinalSet bytes = RandomSet(random, 256);
         s.WriteSet(path + "\\G", kGreekSetInfo, greek);
         s.WriteSet(path + "\\Y", kByteSetTypeInfo, bytes);
         return [=](TCustomAppStorage& r) {
           EXPECT_TRUE(r.ReadSet(path + "\\G", kGreekSetInfo, TSet<TGreek>{grBeta}) == greek);
           EXPECT_TRUE(r.ReadSet(path + "\\Y", kByteSetTypeInfo, TOrdinalSet().Include(1)) == bytes);
         };
       }},
  };
}

std::unique_ptr<TAppXMLFileStorage> OpenStorage(const std::string& fileName, const Kind& kind) {
  auto storage = std::make_unique<TAppXMLFileStorage>();
  storage->SetLocation(flCustom);
  storage->SetFileName(fileName);
  // Writer and reader both come through here and so agree on the form of the values.
  kind.options(storage->StorageOptions());
  return storage;
}

TEST(XmlTypedRoundTrip, RandomValuesReadBackFromAFreshStorage) {
  if (!kExtendedHost) GTEST_SKIP() << "the float values are built as 80-bit extended values";
  TempFolder folder;
  Random random(0x5EED2026);
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    const std::string fileName = folder.File(std::string(kind.name) + ".xml");
    // Declared outside the writer's block: the checks outlive the writer, which is destroyed
    // before the reader opens the file.
    std::vector<Check> checks;
    {
      auto writer = OpenStorage(fileName, kind);
      for (int i = 0; i < kValuesPerKind; ++i)
        checks.push_back(kind.make(random, *writer, "Values\\V" + std::to_string(i)));
      writer->Flush();
    }
    auto reader = OpenStorage(fileName, kind);
    for (std::size_t i = 0; i < checks.size(); ++i) {
      SCOPED_TRACE(i);
      checks[i](*reader);
      if (::testing::Test::HasFailure()) return;  // one report is enough to see the fault
    }
  }
}

}  // namespace
}  // namespace korvane
