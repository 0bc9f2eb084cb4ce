// Enumerations, other ordinal values and sets, through the integer, string and boolean values.

#include "storage/AppStorage.h"

#include "platform/Format.h"
#include "platform/Text.h"
#include "platform/TypeInfo.h"

#include <cstring>

namespace korvane {

namespace {

// The default text of the name read: no member has it, so a missing value falls through to the
// integer read.
constexpr std::string_view kNotKnown = " #!@not known@!# ";

bool IsBooleanType(const TTypeInfo& info) {
  return &info == &kBooleanTypeInfo || (info.Kind == tkEnumeration && BaseTypeOf(info).MinValue < 0);
}

bool IsSetElementKind(const TTypeInfo& info) {
  return info.Kind == tkInteger || info.Kind == tkChar || info.Kind == tkEnumeration;
}

// An unsigned 32-bit value goes through the 32-bit signed integer value; read it back as unsigned.
std::int64_t FromStoredInteger(const TTypeInfo& info, std::int32_t value) {
  return info.OrdType == otULong ? static_cast<std::int64_t>(static_cast<std::uint32_t>(value)) : value;
}

// Sets the temporary value of DefaultIfReadConvertError and puts the old one back, also when
// the read in between fails.
class TReadConvertDefault {
public:
  TReadConvertDefault(TCustomAppStorageOptions& options, bool value)
      : options_(options), old_(options.DefaultIfReadConvertError()) {
    options_.SetDefaultIfReadConvertError(value);
  }
  ~TReadConvertDefault() { options_.SetDefaultIfReadConvertError(old_); }
  TReadConvertDefault(const TReadConvertDefault&) = delete;
  TReadConvertDefault& operator=(const TReadConvertDefault&) = delete;

private:
  TCustomAppStorageOptions& options_;
  bool old_;
};

// The element type of a set type whose members the folder and text forms can name.
const TTypeInfo& SetElementType(const TTypeInfo& setType) {
  if (SetSize(setType) == 0 || !IsSetElementKind(*setType.CompType))
    throw EQuilAppStorageError("Unknown base type for given set");
  return *setType.CompType;
}

// The path of a set member's boolean value in the folder form.
std::string SetMemberPath(const TCustomAppStorage& storage, std::string_view P, const TTypeInfo& Element,
                          std::int64_t Member) {
  std::string name;
  switch (Element.Kind) {
    case tkEnumeration:
      name = EnumName(Element, Member);
      break;
    case tkChar:
      name = storage.CharElementName(static_cast<char>(Member));
      break;
    default:
      name = storage.IntElementName(static_cast<std::int32_t>(Member));
      break;
  }
  // P is absolute on this storage; the member's path stays so.
  std::string path(1, '\\');
  path += TCustomAppStorage::JoinPaths({P, name});
  return path;
}

}  // namespace

void TCustomAppStorage::WriteEnumerationAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Value) {
  const std::int64_t v = ReadOrdinal(Value, TypeInfo.OrdType);
  if (IsBooleanType(TypeInfo)) {
    WriteBooleanAt(P, v != 0);
    return;
  }
  switch (TypeInfo.Kind) {
    case tkChar:
      WriteIntegerAt(P, static_cast<std::int32_t>(v));
      return;
    case tkInteger: {
      std::string ident;
      if (StorageOptions().TypedIntegerAsString() && IntToIdent(TypeInfo, static_cast<std::int32_t>(v), ident))
        WriteStringAt(P, ident);
      else
        WriteIntegerAt(P, static_cast<std::int32_t>(v));
      return;
    }
    case tkEnumeration: {
      // A value that is no member has no name; its number reads back through the integer fallback.
      const std::string_view name = EnumName(TypeInfo, v);
      if (StorageOptions().EnumerationAsString() && !name.empty())
        WriteStringAt(P, name);
      else
        WriteIntegerAt(P, static_cast<std::int32_t>(v));
      return;
    }
    default:
      throw EQuilAppStorageError("Invalid type");
  }
}

void TCustomAppStorage::ReadEnumerationAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Default,
                                          void* Value) {
  const std::size_t size = OrdinalSize(TypeInfo);
  if (!ValueExists(P) && StorageOptions().DefaultIfValueNotExists()) {
    std::memmove(Value, Default, size);
    return;
  }
  const std::int64_t defaultValue = ReadOrdinal(Default, TypeInfo.OrdType);
  std::int64_t v = defaultValue;
  if (IsBooleanType(TypeInfo)) {
    v = ReadBooleanAt(P, v != 0) ? 1 : 0;
  } else {
    try {
      switch (TypeInfo.Kind) {
        case tkInteger:
          if (HasIdentMap(TypeInfo)) {
            std::string text;
            {
              TReadConvertDefault quiet(StorageOptions(), true);
              text = ReadStringAt(P, {});
            }
            std::int32_t mapped = 0;
            if (!text.empty() && IdentToInt(TypeInfo, text, mapped)) {
              v = FromStoredInteger(TypeInfo, mapped);
              break;
            }
          }
          v = FromStoredInteger(TypeInfo, ReadIntegerAt(P, static_cast<std::int32_t>(v)));
          break;
        case tkChar:
          v = FromStoredInteger(TypeInfo, ReadIntegerAt(P, static_cast<std::int32_t>(v)));
          break;
        case tkEnumeration: {
          const std::string text = ReadStringAt(P, kNotKnown);
          v = EnumValue(TypeInfo, text);
          if (v < 0) v = FromStoredInteger(TypeInfo, ReadIntegerAt(P, static_cast<std::int32_t>(defaultValue)));
          break;
        }
        default:
          throw EQuilAppStorageError("Invalid type");
      }
      // A number the type cannot hold does not convert to it: an enumeration, a character or a
      // byte would otherwise take a value outside its members.
      if (v < TypeInfo.MinValue || v > TypeInfo.MaxValue)
        throw EConvertError(Format("%d is not a valid %s value", {static_cast<long long>(v), TypeInfo.Name}));
    } catch (const EConvertError&) {
      if (!StorageOptions().DefaultIfReadConvertError()) throw;
      std::memmove(Value, Default, size);
      return;
    }
  }
  WriteOrdinal(Value, TypeInfo.OrdType, v);
}

void TCustomAppStorage::WriteSetAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Value) {
  if (StorageOptions().SetAsString()) {
    SetElementType(TypeInfo);
    WriteStringAt(P, SetToString(TypeInfo, Value));
    return;
  }
  const TTypeInfo& element = SetElementType(TypeInfo);
  for (std::int64_t member = element.MinValue; member <= element.MaxValue; ++member)
    WriteBooleanAt(SetMemberPath(*this, P, element, member), SetContains(Value, member));
}

void TCustomAppStorage::ReadSetAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Default, void* Value) {
  const TTypeInfo& element = SetElementType(TypeInfo);
  const std::size_t size = SetSize(TypeInfo);
  // Built aside, so that a failing read leaves Value as it was.
  TOrdinalSet result;
  if (PathIsFolder(P, true)) {
    for (std::int64_t member = element.MinValue; member <= element.MaxValue; ++member)
      if (ReadBooleanAt(SetMemberPath(*this, P, element, member), false)) result.Include(member);
  } else {
    StringToSet(TypeInfo, ReadStringAt(P, SetToString(TypeInfo, Default)), result.Data());
  }
  std::memcpy(Value, result.Data(), size);
}

}  // namespace korvane
