// The public operations of every value kind: each routes its path to the storage that keeps it
// (a sub-storage or this one) and reads or writes there; writes to a read-only target do nothing.

#include "storage/AppStorage.h"

namespace korvane {

// The callback must use the target and the path it is given, not this storage and Path:
// ResolvePath, for a sub-storage rooted at "Sub", turns "\Sub\A" into "\A", which means something
// only there.
std::int32_t TCustomAppStorage::ReadInteger(std::string_view Path, std::int32_t Default) {
  return ReadRouted(Path,
                    [&](TCustomAppStorage& target, std::string_view P) { return target.ReadIntegerAt(P, Default); });
}

void TCustomAppStorage::WriteInteger(std::string_view Path, std::int32_t Value) {
  WriteRouted(Path, [&](TCustomAppStorage& target, std::string_view P) { target.WriteIntegerAt(P, Value); });
}

// The result owns its text, so Default, a mere view, has to stay valid only during the call.
std::string TCustomAppStorage::ReadString(std::string_view Path, std::string_view Default) {
  return ReadRouted(Path,
                    [&](TCustomAppStorage& target, std::string_view P) { return target.ReadStringAt(P, Default); });
}

void TCustomAppStorage::WriteString(std::string_view Path, std::string_view Value) {
  WriteRouted(Path, [&](TCustomAppStorage& target, std::string_view P) { target.WriteStringAt(P, Value); });
}

bool TCustomAppStorage::HasValue(std::string_view Path) {
  return ReadRouted(Path, [](TCustomAppStorage& target, std::string_view P) { return target.ValueExists(P); });
}

bool TCustomAppStorage::HasList(std::string_view Path) {
  return ReadRouted(Path, [](TCustomAppStorage& target, std::string_view P) { return target.ListExists(P); });
}

// ListIsValue is handed on as it is: the target, not this method, decides whether a folder that
// holds a list still counts as one.
bool TCustomAppStorage::HasFolder(std::string_view Path, bool ListIsValue) {
  return ReadRouted(Path,
                    [&](TCustomAppStorage& target, std::string_view P) { return target.PathIsFolder(P, ListIsValue); });
}

// The value stays a long double all the way to the target, so no precision is lost by a narrower
// type on the way.
long double TCustomAppStorage::ReadFloat(std::string_view Path, long double Default) {
  return ReadRouted(Path, [&](TCustomAppStorage& target, std::string_view p) { return target.ReadFloatAt(p, Default); });
}

void TCustomAppStorage::WriteFloat(std::string_view Path, long double Value) {
  WriteRouted(Path, [&](TCustomAppStorage& target, std::string_view p) { target.WriteFloatAt(p, Value); });
}

TDateTime TCustomAppStorage::ReadDateTime(std::string_view Path, TDateTime Default) {
  return ReadRouted(Path,
                    [&](TCustomAppStorage& target, std::string_view p) { return target.ReadDateTimeAt(p, Default); });
}

void TCustomAppStorage::WriteDateTime(std::string_view Path, TDateTime Value) {
  WriteRouted(Path, [&](TCustomAppStorage& target, std::string_view p) { target.WriteDateTimeAt(p, Value); });
}

bool TCustomAppStorage::ReadBoolean(std::string_view Path, bool Default) {
  return ReadRouted(Path,
                    [&](TCustomAppStorage& target, std::string_view p) { return target.ReadBooleanAt(p, Default); });
}

void TCustomAppStorage::WriteBoolean(std::string_view Path, bool Value) {
  WriteRouted(Path, [&](TCustomAppStorage& target, std::string_view p) { target.WriteBooleanAt(p, Value); });
}

// Buffer and BufSize go to the target as given, with no check here, so the caller must make sure
// they belong together. The result is whatever the target's ReadBinaryAt returns.
std::int32_t TCustomAppStorage::ReadBinary(std::string_view Path, void* Buffer, std::int32_t BufSize) {
  return ReadRouted(
      Path, [&](TCustomAppStorage& target, std::string_view p) { return target.ReadBinaryAt(p, Buffer, BufSize); });
}

void TCustomAppStorage::WriteBinary(std::string_view Path, const void* Buffer, std::int32_t BufSize) {
  WriteRouted(Path, [&](TCustomAppStorage& target, std::string_view p) { target.WriteBinaryAt(p, Buffer, BufSize); });
}

// Default and Value are untyped memory, which the compiler cannot check against TypeInfo; the
// caller must pass memory of the type it describes. The callback returns nothing: the result
// arrives through Value.
void TCustomAppStorage::ReadEnumeration(std::string_view Path, const TTypeInfo& TypeInfo, const void* Default,
                                        void* Value) {
  ReadRouted(Path, [&](TCustomAppStorage& target, std::string_view p) {
    target.ReadEnumerationAt(p, TypeInfo, Default, Value);
  });
}

// As in the read, Value must point to memory of the type that TypeInfo describes.
void TCustomAppStorage::WriteEnumeration(std::string_view Path, const TTypeInfo& TypeInfo, const void* Value) {
  WriteRouted(Path,
              [&](TCustomAppStorage& target, std::string_view p) { target.WriteEnumerationAt(p, TypeInfo, Value); });
}

// SetType describes the set itself, and both pointers must lead to memory laid out for it; the
// result is left in Value.
void TCustomAppStorage::ReadSet(std::string_view Path, const TTypeInfo& SetType, const void* Default, void* Value) {
  ReadRouted(Path,
             [&](TCustomAppStorage& target, std::string_view p) { target.ReadSetAt(p, SetType, Default, Value); });
}

void TCustomAppStorage::WriteSet(std::string_view Path, const TTypeInfo& SetType, const void* Value) {
  WriteRouted(Path, [&](TCustomAppStorage& target, std::string_view p) { target.WriteSetAt(p, SetType, Value); });
}

// Offers the untyped read with a result returned by value. It does no routing of its own, since
// the overload it calls does that.
TOrdinalSet TCustomAppStorage::ReadSet(std::string_view Path, const TTypeInfo& SetType, const TOrdinalSet& Default) {
  // Starting from a copy of Default gives the untyped read a result object to fill, while Default
  // itself stays unchanged and serves as the fallback.
  TOrdinalSet value = Default;
  // The fourth argument selects the overload on untyped memory, so this is no recursion.
  ReadSet(Path, SetType, Default.Data(), value.Data());
  return value;
}

void TCustomAppStorage::WriteSet(std::string_view Path, const TTypeInfo& SetType, const TOrdinalSet& Value) {
  // Both overloads take three arguments here, and only the pointer from Data() selects the untyped
  // one; passing Value itself would make this method call itself without end.
  WriteSet(Path, SetType, Value.Data());
}

}  // namespace korvane
