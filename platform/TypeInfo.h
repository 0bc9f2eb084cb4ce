#pragma once
/// \file
/// Descriptors of ordinal and set types, for code that stores values of types it does not know at
/// compile time. A type is described once, by a constant built from a table of names:
///
/// \code
///   enum TShade { shLight, shMedium, shDark };
///   inline constexpr std::string_view kShadeNames[] = {"shLight", "shMedium", "shDark"};
///   inline constexpr TTypeInfo kShadeInfo = DescribeEnumeration<TShade>("TShade", kShadeNames);
///   inline constexpr TTypeInfo kShadesInfo = DescribeSet("TShades", kShadeInfo);
/// \endcode
///
/// Descriptors are compared by address: keep each one in a single inline constexpr variable.

#include "platform/EnumSet.h"
#include "platform/Export.h"

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace korvane {

/// What a descriptor describes.
enum TTypeKind { tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet };
/// \var tkUnknown
/// Nothing: a default descriptor.
/// \var tkInteger
/// An integer type, or a subrange of one.
/// \var tkChar
/// Characters: bytes with the ordinal values 0..255.
/// \var tkEnumeration
/// An enumeration, the boolean types among them.
/// \var tkFloat
/// A floating-point type.
/// \var tkString
/// A text type.
/// \var tkSet
/// A set over an ordinal type.

/// Width and signedness of an ordinal value in memory.
enum TOrdType { otSByte, otUByte, otSWord, otUWord, otSLong, otULong };
/// \var otSByte
/// 8 bits, signed.
/// \var otUByte
/// 8 bits, unsigned.
/// \var otSWord
/// 16 bits, signed.
/// \var otUWord
/// 16 bits, unsigned.
/// \var otSLong
/// 32 bits, signed.
/// \var otULong
/// 32 bits, unsigned.

/// One entry of an integer type's identifier map.
struct TIdentMapEntry {
  /// The value the identifier stands for.
  std::int32_t Value;
  /// The identifier.
  std::string_view Name;
};

/// The descriptor of an ordinal or set type; built once as a constant by the Describe functions.
struct TTypeInfo {
  /// What the descriptor describes.
  TTypeKind Kind = tkUnknown;
  /// The type's name, as messages and texts give it.
  std::string_view Name;
  /// Width and signedness of a value in memory.
  TOrdType OrdType = otSLong;
  /// The lowest ordinal value; the range is 64 bits wide so that an unsigned 32-bit type fits.
  std::int64_t MinValue = 0;
  /// The highest ordinal value.
  std::int64_t MaxValue = 0;
  /// Enumerations: the type whose Names these members index (a subrange points to its full
  /// type); none means the descriptor itself.
  const TTypeInfo* BaseType = nullptr;
  /// Enumerations: the member names of the base type in value order, from its MinValue on.
  std::span<const std::string_view> Names;
  /// Integer types: the identifier map, empty when none is registered.
  std::span<const TIdentMapEntry> IdentMap;
  /// Sets: the element type.
  const TTypeInfo* CompType = nullptr;
};

namespace typeinfo_detail {
// Not constexpr: reaching it while building a constant descriptor stops the compilation.
[[noreturn]] KORVANE_PLATFORM_EXPORT void BadDescriptor(const char* why);

template <class T>
constexpr TOrdType OrdTypeOf() {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4, "ordinal values are 8, 16 or 32 bits wide");
  constexpr bool isSigned = std::is_signed_v<T>;
  if constexpr (sizeof(T) == 1) return isSigned ? otSByte : otUByte;
  if constexpr (sizeof(T) == 2) return isSigned ? otSWord : otUWord;
  return isSigned ? otSLong : otULong;
}
}  // namespace typeinfo_detail

/// An enumeration with the members 0 .. Names.size() - 1.
template <class E>
constexpr TTypeInfo DescribeEnumeration(std::string_view Name, std::span<const std::string_view> Names) {
  static_assert(std::is_enum_v<E>);
  if (Names.empty()) typeinfo_detail::BadDescriptor("an enumeration needs members");
  TTypeInfo info;
  info.Kind = tkEnumeration;
  info.Name = Name;
  info.OrdType = typeinfo_detail::OrdTypeOf<std::underlying_type_t<E>>();
  info.MinValue = 0;
  info.MaxValue = static_cast<std::int64_t>(Names.size()) - 1;
  info.Names = Names;
  return info;
}

/// An integer type over the whole range of T, with an optional identifier map.
template <class T>
constexpr TTypeInfo DescribeInteger(std::string_view Name, std::span<const TIdentMapEntry> IdentMap = {}) {
  static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
  TTypeInfo info;
  info.Kind = tkInteger;
  info.Name = Name;
  info.OrdType = typeinfo_detail::OrdTypeOf<T>();
  info.MinValue = std::numeric_limits<T>::min();
  info.MaxValue = std::numeric_limits<T>::max();
  info.IdentMap = IdentMap;
  return info;
}

/// An integer subrange Min..Max stored as T.
template <class T>
constexpr TTypeInfo DescribeSubrange(std::string_view Name, std::int64_t Min, std::int64_t Max,
                                     std::span<const TIdentMapEntry> IdentMap = {}) {
  TTypeInfo info = DescribeInteger<T>(Name, IdentMap);
  if (Min > Max || Min < info.MinValue || Max > info.MaxValue) typeinfo_detail::BadDescriptor("bad subrange");
  info.MinValue = Min;
  info.MaxValue = Max;
  return info;
}

/// A set over an ordinal element type whose values lie in 0..255. In memory the set is a bit
/// array: bit n % 8 of byte n / 8 holds member n, for bytes 0 .. MaxValue / 8 of the element type.
constexpr TTypeInfo DescribeSet(std::string_view Name, const TTypeInfo& Element) {
  if (Element.Kind != tkInteger && Element.Kind != tkChar && Element.Kind != tkEnumeration)
    typeinfo_detail::BadDescriptor("a set needs an ordinal element type");
  if (Element.MinValue < 0 || Element.MaxValue > 255) typeinfo_detail::BadDescriptor("set elements lie in 0..255");
  TTypeInfo info;
  info.Kind = tkSet;
  info.Name = Name;
  info.OrdType = otUByte;
  info.CompType = &Element;
  return info;
}

/// The member names of the boolean types, False and True.
inline constexpr std::string_view kBooleanNames[] = {"False", "True"};
/// The boolean type: the storage recognises it by this address.
KORVANE_PLATFORM_EXPORT inline constexpr TTypeInfo kBooleanTypeInfo{tkEnumeration, "Boolean", otUByte, 0, 1, nullptr, kBooleanNames, {},
                                            nullptr};
/// A boolean of 8 bits. Booleans of other widths, where every value but 0 means true: their
/// range begins below 0.
KORVANE_PLATFORM_EXPORT inline constexpr TTypeInfo kByteBoolTypeInfo{tkEnumeration, "ByteBool", otSByte, -128, 127, nullptr, kBooleanNames,
                                             {}, nullptr};
/// A boolean of 16 bits, every value but 0 true.
KORVANE_PLATFORM_EXPORT inline constexpr TTypeInfo kWordBoolTypeInfo{tkEnumeration, "WordBool", otSWord, -32768, 32767, nullptr,
                                             kBooleanNames, {}, nullptr};
/// A boolean of 32 bits, every value but 0 true.
KORVANE_PLATFORM_EXPORT inline constexpr TTypeInfo kLongBoolTypeInfo{
    tkEnumeration, "LongBool", otSLong, -2147483647LL - 1, 2147483647, nullptr, kBooleanNames, {}, nullptr};
/// The character type. Characters are bytes with the ordinal values 0..255.
KORVANE_PLATFORM_EXPORT inline constexpr TTypeInfo kCharTypeInfo{tkChar, "Char", otUByte, 0, 255, nullptr, {}, {}, nullptr};
/// A set of characters.
KORVANE_PLATFORM_EXPORT inline constexpr TTypeInfo kCharSetTypeInfo = DescribeSet("TSysCharSet", kCharTypeInfo);
/// The unsigned 8-bit integer type.
KORVANE_PLATFORM_EXPORT inline constexpr TTypeInfo kByteTypeInfo = DescribeInteger<std::uint8_t>("Byte");
/// A set of bytes.
KORVANE_PLATFORM_EXPORT inline constexpr TTypeInfo kByteSetTypeInfo = DescribeSet("TByteSet", kByteTypeInfo);

/// The descriptor whose Names an enumeration's members index.
inline const TTypeInfo& BaseTypeOf(const TTypeInfo& Info) { return Info.BaseType != nullptr ? *Info.BaseType : Info; }

/// The bytes of a value of the descriptor's ordinal width.
KORVANE_PLATFORM_EXPORT std::size_t OrdinalSize(const TTypeInfo& Info);
/// Reads a value of the descriptor's width: signed widths sign-extend, unsigned ones zero-extend;
/// any other width reads as -1.
KORVANE_PLATFORM_EXPORT std::int64_t ReadOrdinal(const void* Data, TOrdType OrdType);
/// Stores the low 8, 16 or 32 bits of Value; any other width stores nothing.
KORVANE_PLATFORM_EXPORT void WriteOrdinal(void* Data, TOrdType OrdType, std::int64_t Value);

/// The member name of an enumeration value; the empty text for a value that is no member.
KORVANE_PLATFORM_EXPORT std::string_view EnumName(const TTypeInfo& Info, std::int64_t Value);
/// The value of the member Name (letter case ignored), or -1.
KORVANE_PLATFORM_EXPORT std::int64_t EnumValue(const TTypeInfo& Info, std::string_view Name);

/// Whether the integer type has an identifier map.
KORVANE_PLATFORM_EXPORT bool HasIdentMap(const TTypeInfo& Info);
/// The value of Ident in the type's identifier map (letter case ignored) into Int; reports
/// success.
KORVANE_PLATFORM_EXPORT bool IdentToInt(const TTypeInfo& Info, std::string_view Ident, std::int32_t& Int);
/// The identifier of Int in the type's identifier map into Ident; reports success.
KORVANE_PLATFORM_EXPORT bool IntToIdent(const TTypeInfo& Info, std::int32_t Int, std::string& Ident);

/// The bytes of a set of the descriptor in memory (see DescribeSet); 0 for a malformed descriptor.
KORVANE_PLATFORM_EXPORT std::size_t SetSize(const TTypeInfo& SetInfo);
/// Whether the set at Set holds Ordinal (0..255; any other is not held).
KORVANE_PLATFORM_EXPORT bool SetContains(const void* Set, std::int64_t Ordinal);
/// Adds Ordinal (0..255; any other changes nothing) to the set at Set.
KORVANE_PLATFORM_EXPORT void SetInclude(void* Set, std::int64_t Ordinal);

/// Text form of a set: "[Alpha, Gamma]", members in ascending order by name (enumerations) or
/// by decimal value. SetToString reads SetSize(SetInfo) bytes at Set.
KORVANE_PLATFORM_EXPORT std::string SetToString(const TTypeInfo& SetInfo, const void* Set);
/// Clears the set and adds the pieces of Text: names or numbers, and ranges "A..B". Raises
/// EConvertError "Unknown identifier '%s'." for a name that is no member, the integer conversion
/// error for a piece that is no number where numbers are the members, "'%s' is out of the range
/// of %s" for a value outside the element type, and "Missing ']' in '%s'" for a text that opens a
/// bracket it does not close.
KORVANE_PLATFORM_EXPORT void StringToSet(const TTypeInfo& SetInfo, std::string_view Text, void* Set);

/// A set of ordinals 0..255 laid out as every set descriptor describes: usable for any set type.
class KORVANE_PLATFORM_EXPORT TOrdinalSet {
public:
  /// The empty set.
  TOrdinalSet() = default;
  /// The members of a TSet, by their ordinal values.
  template <class E>
  static TOrdinalSet From(TSet<E> Set) {
    TOrdinalSet result;
    for (unsigned n = 0; n < 64; ++n)
      if ((Set.Bits() >> n) & 1U) result.Include(n);
    return result;
  }
  /// The members 0..63 as a TSet of E.
  template <class E>
  TSet<E> To() const {
    std::uint64_t bits = 0;
    for (unsigned n = 0; n < 64; ++n)
      if (Contains(n)) bits |= std::uint64_t{1} << n;
    return TSet<E>::FromBits(bits);
  }

  /// Whether Ordinal is a member.
  bool Contains(std::int64_t Ordinal) const { return SetContains(bytes_.data(), Ordinal); }
  /// Adds Ordinal (0..255; any other changes nothing).
  TOrdinalSet& Include(std::int64_t Ordinal) {
    SetInclude(bytes_.data(), Ordinal);
    return *this;
  }
  /// The bytes of the set, as ReadSet and WriteSet take them.
  void* Data() { return bytes_.data(); }
  /// The bytes of the set, as ReadSet and WriteSet take them.
  const void* Data() const { return bytes_.data(); }
  /// Whether two sets have the same members.
  friend bool operator==(const TOrdinalSet&, const TOrdinalSet&) = default;

private:
  std::array<std::uint8_t, 32> bytes_{};
};

}  // namespace korvane
