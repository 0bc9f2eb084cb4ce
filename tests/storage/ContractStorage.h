/*
 * Sets up two storages that write to one log, the second hung below the root path S of the first,
 * so a test can see which of the two a call reached and in what order. A row's setup plants data
 * or results in this world, and its road then calls the storage and brings the outcome back as
 * text. The enumeration and set read helpers keep the default and the value in separate memory,
 * because the storage takes both by address. The type descriptions are compile-time constants
 * shared by the tables.
 */
#pragma once
// The world of the storage contract tables: a recording storage with a recording sub-storage
// below the root path S, the types the typed rows use, and small helpers for the roads.

#include "platform/Base64.h"
#include "platform/DateTimeText.h"
#include "platform/TypeInfo.h"
#include "storage/ContractRecording.h"
#include "support/TestTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane::testing::contract {

struct StorageWorld {
  // Declared first, because both storages are built from it; destruction runs in reverse, so the
  // log is still there while their destructors may write to it.
  TCallLog log;
  TRecordingStorage s{log};
  TRecordingStorage sub{log, "sub."};
  StorageWorld() {
    sub.SetName("Sub");
    TAppSubStorage& item = s.SubStorages().Add();
    item.SetRootPath("S");
    item.SetAppStorage(&sub);
  }
  TCustomAppStorageOptions& Options() { return s.StorageOptions(); }
  void Put(const std::string& key, const std::string& text) { s.Store()[key] = text; }
  std::string Stored(const std::string& key) {
    auto it = s.Store().find(key);
    // find is used so that looking up a missing key does not add it, as operator[] would.
    return it == s.Store().end() ? "<missing>" : it->second;
  }
  std::string SubStored(const std::string& key) {
    auto it = sub.Store().find(key);
    return it == sub.Store().end() ? "<missing>" : it->second;
  }
  std::string OnMedium(const std::string& key) {
    auto it = s.Medium().find(key);
    return it == s.Medium().end() ? "<missing>" : it->second;
  }
  // Value coding on, with hooks that mark the text and log what they see.
  void CodeValues() {
    s.BeginValueCoding();
    // The hooks capture this, so the world must stay where it is once they are set.
    s.SetOnEncryptPropertyValue([this](std::string& v) {
      log.Add("Encrypt", v);
      v = "E:" + v;
    });
    s.SetOnDecryptPropertyValue([this](std::string& v) {
      log.Add("Decrypt", v);
      // Adds a mark and does not take E: off again, so a coded text E:v would be read back as
      // D:E:v.
      v = "D:" + v;
    });
  }
};

using Row = TContractRow<StorageWorld>;

using namespace korvane::testtypes;
inline constexpr TIdentMapEntry kColorMap[] = {{0x0000FF, "clRed"}, {0x00FF00, "clLime"}};
inline constexpr TTypeInfo kColorInfo = DescribeInteger<std::int32_t>("TColor", kColorMap);
inline constexpr TTypeInfo kPlainInfo = DescribeInteger<std::int32_t>("TPlain");
// Small element ranges keep the folder forms to a few members.
inline constexpr TTypeInfo kABCInfo{tkChar, "TABC", otUByte, 'A', 'C', nullptr, {}, {}, nullptr};
inline constexpr TTypeInfo kABCSetInfo = DescribeSet("TABCSet", kABCInfo);
inline constexpr TTypeInfo kPairInfo = DescribeSubrange<std::uint8_t>("TPair", 1, 2);
inline constexpr TTypeInfo kPairSetInfo = DescribeSet("TPairSet", kPairInfo);

inline std::string Text(auto value) { return ArgText(value); }

// Enumeration reads and writes through memory of the type's width.
inline std::string ReadEnumAt(TCustomAppStorage& s, std::string_view P, const TTypeInfo& type, std::int64_t def) {
  // Four zeroed bytes are the most a type may take here; WriteOrdinal fills the width that
  // type.OrdType gives.
  std::uint32_t d = 0;
  WriteOrdinal(&d, type.OrdType, def);
  std::uint32_t v = d;
  s.ReadEnumerationAt(P, type, &d, &v);
  return Text(ReadOrdinal(&v, type.OrdType));
}
inline std::string ReadEnum(TCustomAppStorage& s, std::string_view Path, const TTypeInfo& type, std::int64_t def) {
  std::uint32_t d = 0;
  WriteOrdinal(&d, type.OrdType, def);
  std::uint32_t v = d;
  s.ReadEnumeration(Path, type, &d, &v);
  return Text(ReadOrdinal(&v, type.OrdType));
}
inline void WriteEnumAt(TCustomAppStorage& s, std::string_view P, const TTypeInfo& type, std::int64_t value) {
  std::uint32_t v = 0;
  WriteOrdinal(&v, type.OrdType, value);
  s.WriteEnumerationAt(P, type, &v);
}
inline void WriteEnum(TCustomAppStorage& s, std::string_view Path, const TTypeInfo& type, std::int64_t value) {
  std::uint32_t v = 0;
  WriteOrdinal(&v, type.OrdType, value);
  s.WriteEnumeration(Path, type, &v);
}
inline TOrdinalSet Members(std::initializer_list<int> members) {
  TOrdinalSet set;
  for (int m : members) set.Include(m);
  return set;
}
inline std::string ReadSetAt(TCustomAppStorage& s, std::string_view P, const TTypeInfo& type,
                             const TOrdinalSet& def) {
  TOrdinalSet value = def;
  s.ReadSetAt(P, type, def.Data(), value.Data());
  return SetToString(type, value.Data());
}

}  // namespace korvane::testing::contract
