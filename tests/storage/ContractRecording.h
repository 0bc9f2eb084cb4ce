/*
 * Runs a call against a storage whose virtual operations are logged and can be made to misbehave,
 * then compares the log and the caller's result with a table row. CheckRow builds a fresh world,
 * lets the row arrange data and plants, clears the log, runs the road and filters what was logged.
 * Meanwhile an override records its arguments first and then asks TPlants, which throws, answers
 * or calls the base. The storage and its options object write to one TCallLog under one tag, so
 * the order of calls across the two is kept.
 */
#pragma once
// Recording descendants for the contract tests: every virtual operation a descendant may override
// is overridden here. Each override writes "Name(arguments)" into a log the test owns, then
// delegates to its base, or does what the test planted for it instead: return a distinctive
// result, skip the base, or throw a distinctive exception.

#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "storage/MemoryStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cstdio>
#include <functional>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvane::testing {

// Thrown by planted operations: nothing in the library throws it.
KORVANE_DECLARE_EXCEPTION(EPlanted, Exception);

// The order of the branches matters: bool and char are integral types too, so they are tested
// before the integral branch. Otherwise true would be logged as 1 and 'A' as 65.
template <class T>
std::string ArgText(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_same_v<T, char>) {
    return std::string(1, value);
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    char buffer[64];
    // The cast lets one format serve float, double and long double. Ten significant digits turn
    // 2.50 into 2.5 and 1.0 into 1, and values that differ only beyond the tenth digit give the
    // same text.
    std::snprintf(buffer, sizeof buffer, "%.10Lg", static_cast<long double>(value));
    return buffer;
  } else {
    // Whatever else is logged must convert to a string_view, such as a string, a literal or a
    // non-null C string; other types do not compile.
    return std::string(std::string_view(value));
  }
}

// The calls the overrides saw, in order.
class TCallLog {
public:
  // Builds the entry from left to right with a comma between arguments and no space: PathIsFolder
  // with \A and true becomes PathIsFolder(\A,true), and a call without arguments becomes Flush().
  // Commas inside an argument are not escaped, so a list text such as "JA, J" appears as it is.
  template <class... Args>
  void Add(std::string_view name, const Args&... args) {
    std::string entry(name);
    entry += '(';
    bool first = true;
    ((entry += (first ? "" : ","), entry += ArgText(args), first = false), ...);
    entry += ')';
    calls_.push_back(std::move(entry));
  }
  void Clear() { calls_.clear(); }
  const std::vector<std::string>& Calls() const { return calls_; }
  // The calls of the named operations only (the text before the opening parenthesis).
  std::vector<std::string> Only(const std::set<std::string>& names) const {
    // Names are compared whole with the text before the first parenthesis, so a tagged entry
    // matches only a tagged name. Order and repeated calls survive the filter.
    std::vector<std::string> result;
    for (const std::string& call : calls_)
      if (names.contains(call.substr(0, call.find('(')))) result.push_back(call);
    return result;
  }

private:
  std::vector<std::string> calls_;
};

// What a test planted for named operations.
class TPlants {
public:
  // The value is stored under its exact type and Run asks for the operation's exact result type,
  // so the types must agree. A string literal planted for an operation returning std::string is
  // held as a const char* and ends in std::bad_any_cast. A second plant for the same name replaces
  // the first.
  template <class T>
  void Return(const std::string& name, T value) {
    results_[name] = std::any(std::move(value));
  }
  // The override does nothing instead of delegating (void operations).
  void Skip(const std::string& name) { results_[name] = std::any(); }
  // An empty message is replaced by one naming the operation, so a plant for Assign is reported as
  // "planted Assign".
  template <class E = EPlanted>
  void Throw(const std::string& name, std::string message = {}) {
    if (message.empty()) message = "planted " + name;
    // The lambda keeps its own copy of the message and hides the type E, which lets plants of
    // different exception classes share one map.
    throws_[name] = [message] { throw E(message); };
  }

  // The planted result of Name, or the base's.
  template <class T, class Base>
  T Run(const std::string& name, Base&& base) const {
    // A planted exception wins over a planted result for the same name, and the base is not called
    // in either case.
    if (auto t = throws_.find(name); t != throws_.end()) t->second();
    if (auto r = results_.find(name); r != results_.end()) return std::any_cast<T>(r->second);
    return base();
  }
  // Only the presence of a result counts here, never its value, so Return on a void operation has
  // the same effect as Skip. Run, by contrast, needs a value: a skipped operation that returns one
  // fails in the any_cast.
  template <class Base>
  void RunVoid(const std::string& name, Base&& base) const {
    if (auto t = throws_.find(name); t != throws_.end()) t->second();
    if (results_.contains(name)) return;
    base();
  }

private:
  std::map<std::string, std::any> results_;
  std::map<std::string, std::function<void()>> throws_;
};

// What the caller of a road got: its result as text, or the exception's class and message.
template <class F>
std::string Outcome(F&& road) {
  // The leading "!" tells an exception from an ordinary result in the same string, as in
  // "!EPlanted: planted Assign". Exceptions that do not derive from Exception, std::bad_any_cast
  // among them, pass through to the test framework.
  try {
    return road();
  } catch (const Exception& e) {
    return std::string("!") + e.ClassName() + ": " + e.Message();
  }
}

// ---- Options -------------------------------------------------------------------------------------

// Made by the storages' options class maker, which takes no arguments: the log is attached
// afterwards, so the writers the options constructor calls are not seen (a constructor reaches
// no override anyway).
class TRecordingOptions : public TAppStorageOptions {
public:
  const char* ClassName() const override { return "TRecordingOptions"; }
  // The log is borrowed, not owned, and must outlive these options. Until this call log_ is null
  // and the overrides work without recording.
  void Attach(TCallLog* log, std::string tag) {
    log_ = log;
    tag_ = std::move(tag);
  }
  // Names planted through this accessor must already carry the tag, because the overrides look up
  // tag_ plus the name. The storage's own Return, Skip and Throw add the tag themselves.
  TPlants& Plants() { return plants_; }

  // The inherited copy goes through the virtual writers, so their entries follow the Assign entry
  // in the log. A skipped Assign therefore leaves no writer entries either.
  void Assign(const TPersistent& Source) override {
    Record("Assign", Source.ClassName());
    plants_.RunVoid(tag_ + "Assign", [&] { TAppStorageOptions::Assign(Source); });
  }
  void SetBooleanAsString(bool Value) override {
    // The log holds the value the caller passed, even when Write goes on to store its opposite.
    Record("SetBooleanAsString", Value);
    Write("SetBooleanAsString", Value, [&](bool v) { TAppStorageOptions::SetBooleanAsString(v); });
  }
  // The inherited list writer chains to SetBooleanAsString, which is overridden here as well.
  // Passing "JA" to fresh options thus logs SetBooleanStringTrueValues(JA) and then
  // SetBooleanAsString(true).
  void SetBooleanStringTrueValues(std::string_view Value) override {
    Record("SetBooleanStringTrueValues", Value);
    WriteText("SetBooleanStringTrueValues", Value,
              [&](std::string_view v) { TAppStorageOptions::SetBooleanStringTrueValues(v); });
  }
  void SetBooleanStringFalseValues(std::string_view Value) override {
    Record("SetBooleanStringFalseValues", Value);
    WriteText("SetBooleanStringFalseValues", Value,
              [&](std::string_view v) { TAppStorageOptions::SetBooleanStringFalseValues(v); });
  }
  void SetEnumerationAsString(bool Value) override {
    Record("SetEnumerationAsString", Value);
    Write("SetEnumerationAsString", Value, [&](bool v) { TAppStorageOptions::SetEnumerationAsString(v); });
  }
  void SetTypedIntegerAsString(bool Value) override {
    Record("SetTypedIntegerAsString", Value);
    Write("SetTypedIntegerAsString", Value, [&](bool v) { TAppStorageOptions::SetTypedIntegerAsString(v); });
  }
  void SetSetAsString(bool Value) override {
    Record("SetSetAsString", Value);
    Write("SetSetAsString", Value, [&](bool v) { TAppStorageOptions::SetSetAsString(v); });
  }
  void SetDateTimeAsString(bool Value) override {
    Record("SetDateTimeAsString", Value);
    Write("SetDateTimeAsString", Value, [&](bool v) { TAppStorageOptions::SetDateTimeAsString(v); });
  }
  void SetFloatAsString(bool Value) override {
    Record("SetFloatAsString", Value);
    Write("SetFloatAsString", Value, [&](bool v) { TAppStorageOptions::SetFloatAsString(v); });
  }
  void SetDefaultIfReadConvertError(bool Value) override {
    Record("SetDefaultIfReadConvertError", Value);
    Write("SetDefaultIfReadConvertError", Value,
          [&](bool v) { TAppStorageOptions::SetDefaultIfReadConvertError(v); });
  }
  void SetDefaultIfValueNotExists(bool Value) override {
    Record("SetDefaultIfValueNotExists", Value);
    Write("SetDefaultIfValueNotExists", Value, [&](bool v) { TAppStorageOptions::SetDefaultIfValueNotExists(v); });
  }
  // A planted answer replaces the comparison for both the true and the false list, since the plant
  // is found by name and not by arguments. With true planted, ReadBoolean stops after asking the
  // true list.
  bool TextInList(std::string_view Value, std::string_view List) const override {
    Record("TextInList", Value, List);
    return plants_.Run<bool>(tag_ + "TextInList", [&] { return TAppStorageOptions::TextInList(Value, List); });
  }

private:
  template <class... Args>
  void Record(std::string_view name, const Args&... args) const {
    // Options that have not been attached have no log, so the call is dropped rather than
    // recorded.
    if (log_ != nullptr) log_->Add(tag_ + std::string(name), args...);
  }
  // A planted boolean writer stores the opposite of what it was given.
  template <class Base>
  void Write(const std::string& name, bool value, Base base) {
    // The given value goes through the plants first, and an inverting writer then calls the base
    // again. For false the base sees false and then true, and true remains. A planted exception
    // leaves before the second call; a skip drops only the first.
    plants_.RunVoid(tag_ + name, [&] { base(value); });
    // This set is searched by the plain name, without the tag that the plants use.
    if (inverting_.contains(name)) base(!value);
  }
  template <class Base>
  void WriteText(const std::string& name, std::string_view value, Base base) {
    plants_.RunVoid(tag_ + name, [&] { base(value); });
    // The base runs a second time here, so an inverting list writer also chains to
    // SetBooleanAsString twice. A row sees those extra entries only if it names or watches that
    // operation.
    if (inverting_.contains(name)) base("PLANTED, P");
  }

public:
  // Writers that store the opposite value (booleans) or the text "PLANTED, P" (lists).
  std::set<std::string> inverting_;

private:
  TCallLog* log_ = nullptr;
  std::string tag_;
  TPlants plants_;
};

// ---- Storage -------------------------------------------------------------------------------------

// The in-memory storage with every virtual operation of the storage component recorded. Its
// options class is TRecordingOptions, handed to the constructor as well as answered by
// OptionsClass.
class TRecordingStorage : public TMemoryStorage {
public:
  // The maker is handed to the base constructor because a virtual call made there cannot reach the
  // OptionsClass override below. The log is held by reference and must outlive the storage, since
  // the destructor can still record a flush.
  explicit TRecordingStorage(TCallLog& log, std::string tag = {})
      : TMemoryStorage(&NewAppStorageOptions<TRecordingOptions>), log_(log), tag_(std::move(tag)) {
    // This can only happen in the body, once the base has made the options. It passes tag_ because
    // the parameter has already been moved from.
    Options().Attach(&log_, tag_);
  }
  // The documented form of the flush on release: a descendant whose Flush matters calls
  // FlushOnDestroy from its own destructor, while its override still exists.
  ~TRecordingStorage() override { FlushOnDestroy(); }
  const char* ClassName() const override { return "TRecordingStorage"; }

  TPlants& Plants() { return plants_; }
  // The cast is unchecked. It holds because the maker given to the constructor creates
  // TRecordingOptions.
  TRecordingOptions& Options() { return static_cast<TRecordingOptions&>(StorageOptions()); }
  // Plants are named with the storage's tag, as the log names its calls.
  template <class T>
  void Return(const std::string& name, T value) {
    plants_.Return(tag_ + name, std::move(value));
  }
  void Skip(const std::string& name) { plants_.Skip(tag_ + name); }
  template <class E = EPlanted>
  void Throw(const std::string& name, std::string message = {}) {
    // The default message contains the tagged name, so with the tag "b." a planted Flush reports
    // "planted b.Flush".
    plants_.Throw<E>(tag_ + name, message.empty() ? "planted " + tag_ + name : message);
  }

  // Without a plant this answers with the recording class itself and does not ask the base, unlike
  // the operations below. A planted maker must be stored as a TAppStorageOptionsClass.
  TAppStorageOptionsClass OptionsClass() const override {
    Record("OptionsClass");
    return plants_.Run<TAppStorageOptionsClass>(tag_ + "OptionsClass",
                                                [] { return &NewAppStorageOptions<TRecordingOptions>; });
  }
  void SplitPath(std::string_view P, std::string& Key, std::string& ValueName) const override {
    Record("SplitPath", P);
    // The two output parameters are joined into a pair so that one plant can supply both. The base
    // fills local strings, so Key and ValueName stay untouched when it or a plant throws.
    const auto parts = plants_.Run<std::pair<std::string, std::string>>(tag_ + "SplitPath", [&] {
      std::string key, valueName;
      TMemoryStorage::SplitPath(P, key, valueName);
      return std::pair(key, valueName);
    });
    Key = parts.first;
    ValueName = parts.second;
  }
  // The list is not logged. When the operation is skipped, Strings keeps whatever the caller put
  // in it.
  void ListFolders(std::string_view P, TStringList& Strings) override {
    Record("ListFolders", P);
    plants_.RunVoid(tag_ + "ListFolders", [&] { TMemoryStorage::ListFolders(P, Strings); });
  }
  void ListValues(std::string_view P, TStringList& Strings, bool ListsAsValues) override {
    Record("ListValues", P, ListsAsValues);
    plants_.RunVoid(tag_ + "ListValues", [&] { TMemoryStorage::ListValues(P, Strings, ListsAsValues); });
  }
  bool PathIsFolder(std::string_view P, bool ListIsValue) override {
    Record("PathIsFolder", P, ListIsValue);
    return plants_.Run<bool>(tag_ + "PathIsFolder", [&] { return TMemoryStorage::PathIsFolder(P, ListIsValue); });
  }
  bool EntryExists(std::string_view P) override {
    Record("EntryExists", P);
    return plants_.Run<bool>(tag_ + "EntryExists", [&] { return TMemoryStorage::EntryExists(P); });
  }
  bool ValueExists(std::string_view P) override {
    Record("ValueExists", P);
    return plants_.Run<bool>(tag_ + "ValueExists", [&] { return TMemoryStorage::ValueExists(P); });
  }
  void RemoveValue(std::string_view P) override {
    Record("RemoveValue", P);
    plants_.RunVoid(tag_ + "RemoveValue", [&] { TMemoryStorage::RemoveValue(P); });
  }
  void RemoveFolder(std::string_view P) override {
    Record("RemoveFolder", P);
    plants_.RunVoid(tag_ + "RemoveFolder", [&] { TMemoryStorage::RemoveFolder(P); });
  }
  std::int32_t FetchInteger(std::string_view P, std::int32_t Default) override {
    Record("FetchInteger", P, Default);
    return plants_.Run<std::int32_t>(tag_ + "FetchInteger", [&] { return TMemoryStorage::FetchInteger(P, Default); });
  }
  void StoreInteger(std::string_view P, std::int32_t Value) override {
    Record("StoreInteger", P, Value);
    plants_.RunVoid(tag_ + "StoreInteger", [&] { TMemoryStorage::StoreInteger(P, Value); });
  }
  // A plant for this operation has to be a long double: 1.5L is found, while 1.5 is stored as a
  // double and fails the any_cast.
  long double FetchFloat(std::string_view P, long double Default) override {
    Record("FetchFloat", P, Default);
    return plants_.Run<long double>(tag_ + "FetchFloat", [&] { return TMemoryStorage::FetchFloat(P, Default); });
  }
  void StoreFloat(std::string_view P, long double Value) override {
    Record("StoreFloat", P, Value);
    plants_.RunVoid(tag_ + "StoreFloat", [&] { TMemoryStorage::StoreFloat(P, Value); });
  }
  std::string FetchString(std::string_view P, std::string_view Default) override {
    Record("FetchString", P, Default);
    return plants_.Run<std::string>(tag_ + "FetchString", [&] { return TMemoryStorage::FetchString(P, Default); });
  }
  void StoreString(std::string_view P, std::string_view Value) override {
    Record("StoreString", P, Value);
    plants_.RunVoid(tag_ + "StoreString", [&] { TMemoryStorage::StoreString(P, Value); });
  }
  // Only the path and the buffer size are logged. A planted count is returned without writing to
  // Buffer, so the caller finds its own old bytes there.
  std::int32_t FetchBinary(std::string_view P, void* Buffer, std::int32_t BufSize) override {
    Record("FetchBinary", P, BufSize);
    return plants_.Run<std::int32_t>(tag_ + "FetchBinary",
                                     [&] { return TMemoryStorage::FetchBinary(P, Buffer, BufSize); });
  }
  void StoreBinary(std::string_view P, const void* Buffer, std::int32_t BufSize) override {
    Record("StoreBinary", P, BufSize);
    plants_.RunVoid(tag_ + "StoreBinary", [&] { TMemoryStorage::StoreBinary(P, Buffer, BufSize); });
  }
  TDateTime FetchDateTime(std::string_view P, TDateTime Default) override {
    Record("FetchDateTime", P, Default);
    return plants_.Run<TDateTime>(tag_ + "FetchDateTime", [&] { return TMemoryStorage::FetchDateTime(P, Default); });
  }
  void StoreDateTime(std::string_view P, TDateTime Value) override {
    Record("StoreDateTime", P, Value);
    plants_.RunVoid(tag_ + "StoreDateTime", [&] { TMemoryStorage::StoreDateTime(P, Value); });
  }
  bool FetchBoolean(std::string_view P, bool Default) override {
    Record("FetchBoolean", P, Default);
    return plants_.Run<bool>(tag_ + "FetchBoolean", [&] { return TMemoryStorage::FetchBoolean(P, Default); });
  }
  void StoreBoolean(std::string_view P, bool Value) override {
    Record("StoreBoolean", P, Value);
    plants_.RunVoid(tag_ + "StoreBoolean", [&] { TMemoryStorage::StoreBoolean(P, Value); });
  }

  // The At operations are logged and planted under their own names, separately from the Fetch and
  // Store ones. A plant for ReadIntegerAt says nothing about FetchInteger.
  std::int32_t ReadIntegerAt(std::string_view P, std::int32_t Default) override {
    Record("ReadIntegerAt", P, Default);
    return plants_.Run<std::int32_t>(tag_ + "ReadIntegerAt",
                                     [&] { return TMemoryStorage::ReadIntegerAt(P, Default); });
  }
  void WriteIntegerAt(std::string_view P, std::int32_t Value) override {
    Record("WriteIntegerAt", P, Value);
    plants_.RunVoid(tag_ + "WriteIntegerAt", [&] { TMemoryStorage::WriteIntegerAt(P, Value); });
  }
  long double ReadFloatAt(std::string_view P, long double Default) override {
    Record("ReadFloatAt", P, Default);
    return plants_.Run<long double>(tag_ + "ReadFloatAt", [&] { return TMemoryStorage::ReadFloatAt(P, Default); });
  }
  void WriteFloatAt(std::string_view P, long double Value) override {
    Record("WriteFloatAt", P, Value);
    plants_.RunVoid(tag_ + "WriteFloatAt", [&] { TMemoryStorage::WriteFloatAt(P, Value); });
  }
  std::string ReadStringAt(std::string_view P, std::string_view Default) override {
    Record("ReadStringAt", P, Default);
    // The hook runs after the entry is logged and before plants or the base, so it can change the
    // storage just ahead of the read. Calls it makes on this storage are logged after this entry,
    // and it runs even when an exception is planted.
    if (onReadStringAt) onReadStringAt(P);
    return plants_.Run<std::string>(tag_ + "ReadStringAt", [&] { return TMemoryStorage::ReadStringAt(P, Default); });
  }
  void WriteStringAt(std::string_view P, std::string_view Value) override {
    Record("WriteStringAt", P, Value);
    plants_.RunVoid(tag_ + "WriteStringAt", [&] { TMemoryStorage::WriteStringAt(P, Value); });
  }
  std::int32_t ReadBinaryAt(std::string_view P, void* Buffer, std::int32_t BufSize) override {
    Record("ReadBinaryAt", P, BufSize);
    return plants_.Run<std::int32_t>(tag_ + "ReadBinaryAt",
                                     [&] { return TMemoryStorage::ReadBinaryAt(P, Buffer, BufSize); });
  }
  void WriteBinaryAt(std::string_view P, const void* Buffer, std::int32_t BufSize) override {
    Record("WriteBinaryAt", P, BufSize);
    plants_.RunVoid(tag_ + "WriteBinaryAt", [&] { TMemoryStorage::WriteBinaryAt(P, Buffer, BufSize); });
  }
  TDateTime ReadDateTimeAt(std::string_view P, TDateTime Default) override {
    Record("ReadDateTimeAt", P, Default);
    return plants_.Run<TDateTime>(tag_ + "ReadDateTimeAt", [&] { return TMemoryStorage::ReadDateTimeAt(P, Default); });
  }
  void WriteDateTimeAt(std::string_view P, TDateTime Value) override {
    Record("WriteDateTimeAt", P, Value);
    plants_.RunVoid(tag_ + "WriteDateTimeAt", [&] { TMemoryStorage::WriteDateTimeAt(P, Value); });
  }
  bool ReadBooleanAt(std::string_view P, bool Default) override {
    Record("ReadBooleanAt", P, Default);
    return plants_.Run<bool>(tag_ + "ReadBooleanAt", [&] { return TMemoryStorage::ReadBooleanAt(P, Default); });
  }
  void WriteBooleanAt(std::string_view P, bool Value) override {
    Record("WriteBooleanAt", P, Value);
    plants_.RunVoid(tag_ + "WriteBooleanAt", [&] { TMemoryStorage::WriteBooleanAt(P, Value); });
  }
  void ReadEnumerationAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Default, void* Value) override {
    // The default arrives as untyped memory and is logged as its ordinal, read with the width that
    // OrdType gives. Default must therefore point at a value of that type even when a result is
    // planted.
    Record("ReadEnumerationAt", P, TypeInfo.Name, ReadOrdinal(Default, TypeInfo.OrdType));
    // Plants for the value use the name with "#" added, so Return("ReadEnumerationAt#",
    // std::optional<std::int64_t>(2)) hands the caller ordinal 2. This is looked up first; a skip
    // or an exception under the plain name takes effect only when no such ordinal is planted.
    if (auto planted = PlantedOrdinal("ReadEnumerationAt")) {
      WriteOrdinal(Value, TypeInfo.OrdType, *planted);
      return;
    }
    // A plain skip reaches this point and leaves Value exactly as the caller passed it.
    plants_.RunVoid(tag_ + "ReadEnumerationAt",
                    [&] { TMemoryStorage::ReadEnumerationAt(P, TypeInfo, Default, Value); });
  }
  void WriteEnumerationAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Value) override {
    Record("WriteEnumerationAt", P, TypeInfo.Name, ReadOrdinal(Value, TypeInfo.OrdType));
    plants_.RunVoid(tag_ + "WriteEnumerationAt", [&] { TMemoryStorage::WriteEnumerationAt(P, TypeInfo, Value); });
  }
  void ReadSetAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Default, void* Value) override {
    // Sets are logged as text through SetToString, so an expected entry lists elements and not raw
    // bytes.
    Record("ReadSetAt", P, TypeInfo.Name, SetToString(TypeInfo, Default));
    if (auto planted = PlantedOrdinal("ReadSetAt")) {
      TOrdinalSet set;
      set.Include(*planted);
      // Only as many bytes as the set type occupies are copied, which keeps the write inside the
      // caller's variable. A planted 3 thus arrives as a set with ordinal 3 included.
      std::memcpy(Value, set.Data(), SetSize(TypeInfo));
      return;
    }
    plants_.RunVoid(tag_ + "ReadSetAt", [&] { TMemoryStorage::ReadSetAt(P, TypeInfo, Default, Value); });
  }
  void WriteSetAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Value) override {
    Record("WriteSetAt", P, TypeInfo.Name, SetToString(TypeInfo, Value));
    plants_.RunVoid(tag_ + "WriteSetAt", [&] { TMemoryStorage::WriteSetAt(P, TypeInfo, Value); });
  }

  bool MediumReadOnly() const override {
    Record("MediumReadOnly");
    return plants_.Run<bool>(tag_ + "MediumReadOnly", [&] { return TMemoryStorage::MediumReadOnly(); });
  }
  // The destructor's FlushOnDestroy can still reach this override, because the object is a
  // TRecordingStorage until its destructor body ends.
  void Flush() override {
    Record("Flush");
    plants_.RunVoid(tag_ + "Flush", [&] { TMemoryStorage::Flush(); });
  }
  void Reload() override {
    Record("Reload");
    plants_.RunVoid(tag_ + "Reload", [&] { TMemoryStorage::Reload(); });
  }
  bool ShouldReload() const override {
    Record("ShouldReload");
    return plants_.Run<bool>(tag_ + "ShouldReload", [&] { return TMemoryStorage::ShouldReload(); });
  }
  bool ShouldFlush() const override {
    Record("ShouldFlush");
    return plants_.Run<bool>(tag_ + "ShouldFlush", [&] { return TMemoryStorage::ShouldFlush(); });
  }
  std::string CharElementName(char C) const override {
    // The character is logged as its code, so 'A' gives CharElementName(65) and control characters
    // stay readable. Going through unsigned char keeps the byte 0xE4 at 228, where a signed char
    // would give -28.
    Record("CharElementName", static_cast<int>(static_cast<unsigned char>(C)));
    return plants_.Run<std::string>(tag_ + "CharElementName", [&] { return TMemoryStorage::CharElementName(C); });
  }
  std::string IntElementName(std::int32_t N) const override {
    Record("IntElementName", N);
    return plants_.Run<std::string>(tag_ + "IntElementName", [&] { return TMemoryStorage::IntElementName(N); });
  }

  // Runs at the start of ReadStringAt, with the path it was handed.
  std::function<void(std::string_view)> onReadStringAt;

protected:
  void Loaded() override {
    Record("Loaded");
    plants_.RunVoid(tag_ + "Loaded", [&] { TMemoryStorage::Loaded(); });
  }
  void Notification(TComponent& Component, TOperation Operation) override {
    // The component is identified by its name alone, and an operation other than opRemove is
    // logged as insert.
    Record("Notification", Component.Name(), Operation == TOperation::opRemove ? "remove" : "insert");
    plants_.RunVoid(tag_ + "Notification", [&] { TMemoryStorage::Notification(Component, Operation); });
  }

private:
  template <class... Args>
  void Record(std::string_view name, const Args&... args) const {
    // Const operations can record too, because constness of the storage does not extend to the log
    // it refers to.
    log_.Add(tag_ + std::string(name), args...);
  }
  // Enumeration and set reads return through memory: a planted ordinal stands for the result.
  std::optional<std::int64_t> PlantedOrdinal(const std::string& name) const {
    // An empty optional means that nothing is planted. The plant must itself be stored as
    // std::optional<std::int64_t>; a bare integer fails the any_cast.
    return plants_.Run<std::optional<std::int64_t>>(tag_ + name + "#",
                                                    [] { return std::optional<std::int64_t>(); });
  }

  TCallLog& log_;
  std::string tag_;
  TPlants plants_;
};

// One row of a contract table: the road runs on a fresh world after arrange; the log, filtered
// to the operations the expectation names plus Op and Watch, must equal Expected; the caller's
// outcome must equal Outcome. Op must appear in Expected unless the row shows it is not reached.
template <class World>
struct TContractRow {
  // The operation under test, written as the log names it: with the tag if there is one, without
  // parentheses or arguments.
  std::string Op;
  std::string Road;
  // May be empty. Calls it causes are not checked, because the log is cleared after it has run.
  std::function<void(World&)> Arrange;
  std::function<std::string(World&)> Run;
  // Complete entries with their arguments, in the order they must occur. A repeated call has to be
  // listed as often as it happens.
  std::vector<std::string> Expected;
  // The text that Run returns, or the "!" form when an exception is expected.
  std::string Outcome;
  // Names whose unexpected calls should also fail the row. With Expected empty and
  // SetBooleanAsString watched, a single call to that writer is a mismatch, while calls to unnamed
  // operations are ignored.
  std::vector<std::string> Watch;
};

// World needs a default constructor and a member named log. The checks use EXPECT, so one failing
// row reports all its differences and the rows after it still run.
template <class World>
void CheckRow(const TContractRow<World>& row) {
  // A whole table runs inside one test, so this text is what tells which row a failure belongs to.
  SCOPED_TRACE(row.Op + " via " + row.Road);
  World world;
  if (row.Arrange) row.Arrange(world);
  // Drops what construction and Arrange logged, leaving only the calls made by the road.
  world.log.Clear();
  // Only Run is wrapped here; an exception thrown by Arrange is not turned into an outcome and
  // leaves CheckRow.
  const std::string outcome = Outcome([&] { return row.Run(world); });
  std::set<std::string> names(row.Watch.begin(), row.Watch.end());
  names.insert(row.Op);
  // Each expected entry adds its name to the filter, so further calls to that operation with other
  // arguments are kept and make the comparison fail.
  for (const std::string& call : row.Expected) names.insert(call.substr(0, call.find('(')));
  const std::vector<std::string> seen = world.log.Only(names);
  // Tells whether a list contains a call to Op at all, whatever its arguments. Applied to both
  // lists, it separates an operation that was not reached from one called with different arguments
  // or in a different order.
  const auto named = [&](const std::vector<std::string>& calls) {
    return std::any_of(calls.begin(), calls.end(),
                       [&](const std::string& call) { return call.substr(0, call.find('(')) == row.Op; });
  };
  // 1. reached (or, where the row says so, not reached)
  EXPECT_EQ(named(seen), named(row.Expected)) << "reach of " << row.Op;
  // 2. in the order and number the road gives
  EXPECT_EQ(seen, row.Expected);
  // 3. what the caller got
  EXPECT_EQ(outcome, row.Outcome);
}

}  // namespace korvane::testing
