// Ordinal values of a given width, enumeration names, identifier maps and the set's text form.

#include "platform/TypeInfo.h"

#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Text.h"

#include <cstring>
#include <vector>

namespace korvane {

namespace typeinfo_detail {
// Raises EConvertError with why in the message, so control does not come back to the caller.
void BadDescriptor(const char* why) { throw EConvertError(Format("Bad type descriptor: %s", {why})); }
}  // namespace typeinfo_detail

namespace {

template <class T>
std::int64_t Load(const void* data) {
  // Copying the bytes lets data have any alignment. T's signedness decides the widening: the byte
  // 0xFF loads as -1 for int8_t and as 255 for uint8_t.
  T value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

template <class T>
void Save(void* data, std::int64_t value) {
  // Keeps only the low bits that fit T: 300 saved as one byte becomes 44.
  const auto narrowed = static_cast<T>(value);
  std::memcpy(data, &narrowed, sizeof narrowed);
}

bool IsSetElementKind(const TTypeInfo& info) {
  return info.Kind == tkInteger || info.Kind == tkChar || info.Kind == tkEnumeration;
}

// The element type of a set descriptor that SetSize accepts.
const TTypeInfo& ElementOf(const TTypeInfo& setInfo) {
  // A size of 0 also covers a null CompType, so this check must come before the dereference below.
  if (SetSize(setInfo) == 0) throw EConvertError(Format("'%s' is no set type", {setInfo.Name}));
  return *setInfo.CompType;
}

// A member given by name or number in a set text.
std::int64_t MemberValue(const TTypeInfo& element, std::string_view piece) {
  if (element.Kind == tkEnumeration) {
    // EnumValue gives -1 for an unknown name. That cannot be mistaken for a member, because
    // ElementOf has accepted only element types whose MinValue is at least 0.
    const std::int64_t value = EnumValue(element, piece);
    if (value < 0) throw EConvertError(Format("Unknown identifier '%s'.", {piece}));
    return value;
  }
  // Character elements are written as numbers too, which matches what SetToString produces for
  // them.
  const std::int64_t value = StrToInt64(piece);
  if (value < element.MinValue || value > element.MaxValue)
    throw EConvertError(Format("'%s' is out of the range of %s", {piece, element.Name}));
  return value;
}

}  // namespace

// The width in bytes that ReadOrdinal and WriteOrdinal use for the same OrdType; 0 when the switch
// has no case for it.
std::size_t OrdinalSize(const TTypeInfo& Info) {
  switch (Info.OrdType) {
    case otSByte:
    case otUByte:
      return 1;
    case otSWord:
    case otUWord:
      return 2;
    case otSLong:
    case otULong:
      return 4;
  }
  return 0;
}

std::int64_t ReadOrdinal(const void* Data, TOrdType OrdType) {
  switch (OrdType) {
    case otSByte:
      return Load<std::int8_t>(Data);
    case otUByte:
      return Load<std::uint8_t>(Data);
    case otSWord:
      return Load<std::int16_t>(Data);
    case otUWord:
      return Load<std::uint16_t>(Data);
    case otSLong:
      return Load<std::int32_t>(Data);
    case otULong:
      return Load<std::uint32_t>(Data);
  }
  // An OrdType without a case gives -1, which the signed types can also hold as a real value, so
  // the result alone does not show an error.
  return -1;
}

// Signed and unsigned types of one width share a branch, since narrowing keeps the same low bits:
// -1 is stored as 0xFF for otSByte, and ReadOrdinal loads it as -1 again.
void WriteOrdinal(void* Data, TOrdType OrdType, std::int64_t Value) {
  switch (OrdType) {
    case otSByte:
    case otUByte:
      Save<std::uint8_t>(Data, Value);
      break;
    case otSWord:
    case otUWord:
      Save<std::uint16_t>(Data, Value);
      break;
    case otSLong:
    case otULong:
      Save<std::uint32_t>(Data, Value);
      break;
  }
}

std::string_view EnumName(const TTypeInfo& Info, std::int64_t Value) {
  const TTypeInfo& base = BaseTypeOf(Info);
  // Names are counted from the base type's MinValue, while the range test uses Info's own limits.
  // With a base of 0..4 and Info of 1..3, value 2 gives the third name and value 4 gives an empty
  // view.
  const std::int64_t index = Value - base.MinValue;
  if (Value < Info.MinValue || Value > Info.MaxValue || index < 0 || index >= static_cast<std::int64_t>(base.Names.size()))
    return {};
  return base.Names[static_cast<std::size_t>(index)];
}

std::int64_t EnumValue(const TTypeInfo& Info, std::string_view Name) {
  const TTypeInfo& base = BaseTypeOf(Info);
  for (std::size_t i = 0; i < base.Names.size(); ++i) {
    const std::int64_t value = base.MinValue + static_cast<std::int64_t>(i);
    // Names that the base type has but Info's range leaves out are passed over, so they count as
    // unknown.
    if (value >= Info.MinValue && value <= Info.MaxValue && SameText(base.Names[i], Name)) return value;
  }
  return -1;
}

bool HasIdentMap(const TTypeInfo& Info) { return Info.Kind == tkInteger && !Info.IdentMap.empty(); }

// Ignores ASCII case and takes the first match. Int is left alone when the result is false.
bool IdentToInt(const TTypeInfo& Info, std::string_view Ident, std::int32_t& Int) {
  for (const TIdentMapEntry& entry : Info.IdentMap)
    if (SameText(entry.Name, Ident)) {
      Int = entry.Value;
      return true;
    }
  return false;
}

// When several entries share a value, the first one in the map supplies the name.
bool IntToIdent(const TTypeInfo& Info, std::int32_t Int, std::string& Ident) {
  for (const TIdentMapEntry& entry : Info.IdentMap)
    if (entry.Value == Int) {
      Ident.assign(entry.Name);
      return true;
    }
  return false;
}

std::size_t SetSize(const TTypeInfo& SetInfo) {
  if (SetInfo.Kind != tkSet || SetInfo.CompType == nullptr) return 0;
  const TTypeInfo& element = *SetInfo.CompType;
  if (!IsSetElementKind(element) || element.MinValue < 0 || element.MaxValue > 255 ||
      element.MinValue > element.MaxValue)
    return 0;
  // Bits are counted from ordinal 0, not from MinValue, so elements 5..9 take 9 / 8 + 1 = 2 bytes.
  // The limit of 255 caps a set at 32 bytes.
  return static_cast<std::size_t>(element.MaxValue / 8 + 1);
}

// Ordinal 10 is bit 2 of byte 1. The 0..255 test does not know how long Set is, so for a shorter
// set the caller must keep Ordinal within the size SetSize gives.
bool SetContains(const void* Set, std::int64_t Ordinal) {
  if (Ordinal < 0 || Ordinal > 255) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(Set);
  return ((bytes[Ordinal / 8] >> (Ordinal % 8)) & 1U) != 0;
}

void SetInclude(void* Set, std::int64_t Ordinal) {
  if (Ordinal < 0 || Ordinal > 255) return;
  auto* bytes = static_cast<std::uint8_t*>(Set);
  bytes[Ordinal / 8] = static_cast<std::uint8_t>(bytes[Ordinal / 8] | (1U << (Ordinal % 8)));
}

std::string SetToString(const TTypeInfo& SetInfo, const void* Set) {
  const TTypeInfo& element = ElementOf(SetInfo);
  std::string text = "[";
  for (std::int64_t value = element.MinValue; value <= element.MaxValue; ++value) {
    if (!SetContains(Set, value)) continue;
    // More than the opening bracket means a member has been written, so a separator is due. A set
    // with no members gives "[]".
    if (text.size() > 1) text += ", ";
    if (element.Kind == tkEnumeration)
      text += EnumName(element, value);
    else
      text += IntToStr(value);
  }
  return text + "]";
}

// Parses into a local buffer and copies it to Set at the end, so a text that raises leaves Set
// unchanged. The brackets are optional, and an empty text gives the empty set.
void StringToSet(const TTypeInfo& SetInfo, std::string_view Text, void* Set) {
  const TTypeInfo& element = ElementOf(SetInfo);
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t comma = Text.find(',', start);
    pieces.push_back(Text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // The split yields at least one piece, so front and back exist. For "[]" they are the same
  // piece: the opening bracket goes first, leaving "]" for the check below, while a lone "["
  // leaves nothing and raises.
  if (!pieces.front().empty() && pieces.front().front() == '[') {
    pieces.front().remove_prefix(1);
    // The closing bracket ends the last piece; without it the text is cut short.
    if (pieces.back().empty() || pieces.back().back() != ']') throw EConvertError(Format("Missing ']' in '%s'", {Text}));
    pieces.back().remove_suffix(1);
  }
  std::array<std::uint8_t, 32> result{};
  for (std::string_view piece : pieces) {
    piece = Trim(piece);
    // Empty pieces are skipped, so stray commas add no member.
    if (piece.empty()) continue;
    const std::size_t dots = piece.find("..");
    if (dots == std::string_view::npos) {
      SetInclude(result.data(), MemberValue(element, piece));
      continue;
    }
    const std::int64_t low = MemberValue(element, Trim(piece.substr(0, dots)));
    const std::int64_t high = MemberValue(element, Trim(piece.substr(dots + 2)));
    // "2..5" sets bits 2 to 5, making the first byte 0x3C. A range whose low end is above its high
    // end adds nothing.
    for (std::int64_t value = low; value <= high; ++value) SetInclude(result.data(), value);
  }
  // MemberValue kept each ordinal within the element's range, so no set bit lies past the bytes
  // copied.
  std::memcpy(Set, result.data(), SetSize(SetInfo));
}

}  // namespace korvane
