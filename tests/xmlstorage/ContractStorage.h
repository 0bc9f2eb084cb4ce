#pragma once
// The contract of the XML storages towards their descendants: every virtual operation that the
// library routes through must be met by a descendant's override, as often and in the order the
// design gives, and what the override answers is what the caller gets.
//
// TContractXMLStorage overrides every virtual operation of TAppXMLFileStorage, its own and those
// it inherits; TContractOptions overrides the virtual writers and TextInList of the XML storage
// options. Each override writes "Name(key arguments)" into a shared log, then delegates, unless
// the test planted a result (returned instead; for an operation without a result, the base is
// skipped) or an exception (thrown instead). A table row names a road (a public operation or a
// lifecycle event), the operations it watches, the calls of those it expects and what the caller
// must get.

#include "platform/DateTimeText.h"
#include "platform/FloatText.h"
#include "platform/TypeInfo.h"
#include "storage/StorageErrors.h"
#include "xmlstorage/AppXMLStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace korvane::contract {

// An exception the library never raises: it must reach the caller whatever the options say.
KORVANE_DECLARE_EXCEPTION(EPlanted, Exception);

class TCallLog {
public:
  void Add(std::string Entry) { calls_.push_back(std::move(Entry)); }
  void Clear() { calls_.clear(); }
  const std::vector<std::string>& Calls() const { return calls_; }
  // The calls of the named operations, in order.
  std::vector<std::string> Of(const std::vector<std::string>& Ops) const {
    std::vector<std::string> result;
    for (const std::string& call : calls_) {
      const std::string op = call.substr(0, call.find('('));
      if (std::find(Ops.begin(), Ops.end(), op) != Ops.end()) result.push_back(call);
    }
    return result;
  }
  int Count(std::string_view Op) const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const std::string& call) {
      return std::string_view(call).substr(0, call.find('(')) == Op;
    }));
  }

private:
  std::vector<std::string> calls_;
};

inline std::string Arg(std::string_view V) { return std::string(V); }
inline std::string Arg(const char* V) { return V; }
inline std::string Arg(bool V) { return V ? "1" : "0"; }
inline std::string Arg(char V) { return std::string(1, V); }
inline std::string Arg(std::int32_t V) { return std::to_string(V); }
inline std::string Arg(long double V) { return FloatToStr(V); }
inline std::string Arg(double V) { return FloatToStr(V); }

template <class... A>
std::string Call(const char* Op, const A&... Args) {
  std::string entry = Op;
  entry += '(';
  bool first = true;
  ((entry += (first ? "" : ","), entry += Arg(Args), first = false), ...);
  entry += ')';
  return entry;
}

// What one override does instead of delegating.
class TPlants {
public:
  struct Skip {};
  void Result(const std::string& Op, std::any Value) { results_[Op] = std::move(Value); }
  void Skipped(const std::string& Op) { results_[Op] = Skip{}; }
  void Raise(const std::string& Op, std::function<void()> Thrower) { raises_[Op] = std::move(Thrower); }
  // EConvertError "planted <Op>", which the read rules may absorb.
  void RaiseConvert(const std::string& Op) {
    Raise(Op, [Op] { throw EConvertError("planted " + Op); });
  }
  // EPlanted "planted <Op>", which nothing may absorb.
  void RaiseOther(const std::string& Op) {
    Raise(Op, [Op] { throw EPlanted("planted " + Op); });
  }
  void Clear() {
    results_.clear();
    raises_.clear();
  }

  // Throws a planted exception; else the planted result, or nullptr to delegate.
  const std::any* Find(const std::string& Op) const {
    if (auto raise = raises_.find(Op); raise != raises_.end()) raise->second();
    auto result = results_.find(Op);
    return result != results_.end() ? &result->second : nullptr;
  }
  template <class R, class Base>
  R Answer(const std::string& Op, Base&& base) const {
    if (const std::any* planted = Find(Op)) {
      if constexpr (std::is_void_v<R>)
        return;
      else
        return std::any_cast<R>(*planted);
    }
    return base();
  }

private:
  std::map<std::string, std::any> results_;
  std::map<std::string, std::function<void()>> raises_;
};

// The options descendant. Its constructor is the base's: the writers it calls there cannot reach
// these overrides (C++), so the log is handed over once the storage has the object.
class TContractOptions : public TAppXMLStorageOptions {
public:
  const char* ClassName() const override { return "TContractOptions"; }
  void Attach(TCallLog* Log) { log_ = Log; }
  TPlants& Plants() { return plants_; }

  void SetBooleanAsString(bool V) override { Writer("SetBooleanAsString", V, [&] { TAppXMLStorageOptions::SetBooleanAsString(V); }); }
  void SetBooleanStringTrueValues(std::string_view V) override {
    Writer("SetBooleanStringTrueValues", V, [&] { TAppXMLStorageOptions::SetBooleanStringTrueValues(V); });
  }
  void SetBooleanStringFalseValues(std::string_view V) override {
    Writer("SetBooleanStringFalseValues", V, [&] { TAppXMLStorageOptions::SetBooleanStringFalseValues(V); });
  }
  void SetEnumerationAsString(bool V) override {
    Writer("SetEnumerationAsString", V, [&] { TAppXMLStorageOptions::SetEnumerationAsString(V); });
  }
  void SetTypedIntegerAsString(bool V) override {
    Writer("SetTypedIntegerAsString", V, [&] { TAppXMLStorageOptions::SetTypedIntegerAsString(V); });
  }
  void SetSetAsString(bool V) override { Writer("SetSetAsString", V, [&] { TAppXMLStorageOptions::SetSetAsString(V); }); }
  void SetDateTimeAsString(bool V) override {
    Writer("SetDateTimeAsString", V, [&] { TAppXMLStorageOptions::SetDateTimeAsString(V); });
  }
  void SetFloatAsString(bool V) override { Writer("SetFloatAsString", V, [&] { TAppXMLStorageOptions::SetFloatAsString(V); }); }
  void SetDefaultIfReadConvertError(bool V) override {
    Writer("SetDefaultIfReadConvertError", V, [&] { TAppXMLStorageOptions::SetDefaultIfReadConvertError(V); });
  }
  void SetDefaultIfValueNotExists(bool V) override {
    Writer("SetDefaultIfValueNotExists", V, [&] { TAppXMLStorageOptions::SetDefaultIfValueNotExists(V); });
  }
  bool TextInList(std::string_view Value, std::string_view List) const override {
    if (log_ != nullptr) log_->Add(Call("TextInList", Value, List));
    return plants_.Answer<bool>("TextInList", [&] { return TAppXMLStorageOptions::TextInList(Value, List); });
  }

private:
  template <class V, class Base>
  void Writer(const char* Op, const V& Value, Base&& base) {
    if (log_ != nullptr) log_->Add(Call(Op, Value));
    plants_.Answer<void>(Op, base);
  }

  TCallLog* log_ = nullptr;
  TPlants plants_;
};

inline std::string Hex(const void* Buffer, std::int32_t Size) { return TCustomAppXMLStorage::BufferToHex(Buffer, Size); }

// The storage descendant.
class TContractXMLStorage : public TAppXMLFileStorage {
public:
  // OptionsClass is overridden, so the same class goes to the constructor (the documented form:
  // no constructor reaches an override).
  explicit TContractXMLStorage(TCallLog& Log)
      : TAppXMLFileStorage(&NewAppStorageOptions<TContractOptions>), log_(Log) {
    if (auto* options = dynamic_cast<TContractOptions*>(&StorageOptions())) options->Attach(&Log);
  }
  // The documented form for a Flush that must run on release: the descendant's own destructor,
  // while its override exists.
  ~TContractXMLStorage() override { FlushOnDestroy(); }
  const char* ClassName() const override { return "TContractXMLStorage"; }

  TPlants& Plants() { return plants_; }
  TContractOptions& Options() { return dynamic_cast<TContractOptions&>(StorageOptions()); }

  TAppStorageOptionsClass OptionsClass() const override {
    Log(Call("OptionsClass"));
    return plants_.Answer<TAppStorageOptionsClass>("OptionsClass", [] { return &NewAppStorageOptions<TContractOptions>; });
  }
  void SplitPath(std::string_view P, std::string& Key, std::string& ValueName) const override {
    Log(Call("SplitPath", P));
    plants_.Find("SplitPath");  // a planted exception
    TAppXMLFileStorage::SplitPath(P, Key, ValueName);
    // A planted value name sends the primitive elsewhere.
    if (const std::any* planted = plants_.Find("SplitPath")) ValueName = std::any_cast<std::string>(*planted);
  }
  void ListFolders(std::string_view P, TStringList& Strings) override {
    Log(Call("ListFolders", P));
    if (const std::any* planted = plants_.Find("ListFolders")) return Strings.SetCommaText(std::any_cast<std::string>(*planted));
    TAppXMLFileStorage::ListFolders(P, Strings);
  }
  void ListValues(std::string_view P, TStringList& Strings, bool ListsAsValues) override {
    Log(Call("ListValues", P, ListsAsValues));
    if (const std::any* planted = plants_.Find("ListValues")) return Strings.SetCommaText(std::any_cast<std::string>(*planted));
    TAppXMLFileStorage::ListValues(P, Strings, ListsAsValues);
  }
  bool PathIsFolder(std::string_view P, bool ListIsValue) override {
    Log(Call("PathIsFolder", P, ListIsValue));
    return plants_.Answer<bool>("PathIsFolder", [&] { return TAppXMLFileStorage::PathIsFolder(P, ListIsValue); });
  }
  bool EntryExists(std::string_view P) override {
    Log(Call("EntryExists", P));
    return plants_.Answer<bool>("EntryExists", [&] { return TAppXMLFileStorage::EntryExists(P); });
  }
  bool ValueExists(std::string_view P) override {
    Log(Call("ValueExists", P));
    return plants_.Answer<bool>("ValueExists", [&] { return TAppXMLFileStorage::ValueExists(P); });
  }
  void RemoveValue(std::string_view P) override {
    Log(Call("RemoveValue", P));
    plants_.Answer<void>("RemoveValue", [&] { TAppXMLFileStorage::RemoveValue(P); });
  }
  void RemoveFolder(std::string_view P) override {
    Log(Call("RemoveFolder", P));
    plants_.Answer<void>("RemoveFolder", [&] { TAppXMLFileStorage::RemoveFolder(P); });
  }
  std::int32_t FetchInteger(std::string_view P, std::int32_t Default) override {
    Log(Call("FetchInteger", P, Default));
    return plants_.Answer<std::int32_t>("FetchInteger", [&] { return TAppXMLFileStorage::FetchInteger(P, Default); });
  }
  void StoreInteger(std::string_view P, std::int32_t Value) override {
    Log(Call("StoreInteger", P, Value));
    plants_.Answer<void>("StoreInteger", [&] { TAppXMLFileStorage::StoreInteger(P, Value); });
  }
  long double FetchFloat(std::string_view P, long double Default) override {
    Log(Call("FetchFloat", P, Default));
    return plants_.Answer<long double>("FetchFloat", [&] { return TAppXMLFileStorage::FetchFloat(P, Default); });
  }
  void StoreFloat(std::string_view P, long double Value) override {
    Log(Call("StoreFloat", P, Value));
    plants_.Answer<void>("StoreFloat", [&] { TAppXMLFileStorage::StoreFloat(P, Value); });
  }
  std::string FetchString(std::string_view P, std::string_view Default) override {
    Log(Call("FetchString", P, Default));
    return plants_.Answer<std::string>("FetchString", [&] { return TAppXMLFileStorage::FetchString(P, Default); });
  }
  void StoreString(std::string_view P, std::string_view Value) override {
    Log(Call("StoreString", P, Value));
    plants_.Answer<void>("StoreString", [&] { TAppXMLFileStorage::StoreString(P, Value); });
  }
  std::int32_t FetchBinary(std::string_view P, void* Buffer, std::int32_t BufSize) override {
    Log(Call("FetchBinary", P, BufSize));
    return plants_.Answer<std::int32_t>("FetchBinary",
                                        [&] { return TAppXMLFileStorage::FetchBinary(P, Buffer, BufSize); });
  }
  void StoreBinary(std::string_view P, const void* Buffer, std::int32_t BufSize) override {
    Log(Call("StoreBinary", P, Hex(Buffer, BufSize)));
    plants_.Answer<void>("StoreBinary", [&] { TAppXMLFileStorage::StoreBinary(P, Buffer, BufSize); });
  }
  TDateTime FetchDateTime(std::string_view P, TDateTime Default) override {
    Log(Call("FetchDateTime", P, Default));
    return plants_.Answer<TDateTime>("FetchDateTime", [&] { return TAppXMLFileStorage::FetchDateTime(P, Default); });
  }
  void StoreDateTime(std::string_view P, TDateTime Value) override {
    Log(Call("StoreDateTime", P, Value));
    plants_.Answer<void>("StoreDateTime", [&] { TAppXMLFileStorage::StoreDateTime(P, Value); });
  }
  bool FetchBoolean(std::string_view P, bool Default) override {
    Log(Call("FetchBoolean", P, Default));
    return plants_.Answer<bool>("FetchBoolean", [&] { return TAppXMLFileStorage::FetchBoolean(P, Default); });
  }
  void StoreBoolean(std::string_view P, bool Value) override {
    Log(Call("StoreBoolean", P, Value));
    plants_.Answer<void>("StoreBoolean", [&] { TAppXMLFileStorage::StoreBoolean(P, Value); });
  }

  std::int32_t ReadIntegerAt(std::string_view P, std::int32_t Default) override {
    Log(Call("ReadIntegerAt", P, Default));
    return plants_.Answer<std::int32_t>("ReadIntegerAt", [&] { return TAppXMLFileStorage::ReadIntegerAt(P, Default); });
  }
  void WriteIntegerAt(std::string_view P, std::int32_t Value) override {
    Log(Call("WriteIntegerAt", P, Value));
    plants_.Answer<void>("WriteIntegerAt", [&] { TAppXMLFileStorage::WriteIntegerAt(P, Value); });
  }
  long double ReadFloatAt(std::string_view P, long double Default) override {
    Log(Call("ReadFloatAt", P, Default));
    return plants_.Answer<long double>("ReadFloatAt", [&] { return TAppXMLFileStorage::ReadFloatAt(P, Default); });
  }
  void WriteFloatAt(std::string_view P, long double Value) override {
    Log(Call("WriteFloatAt", P, Value));
    plants_.Answer<void>("WriteFloatAt", [&] { TAppXMLFileStorage::WriteFloatAt(P, Value); });
  }
  std::string ReadStringAt(std::string_view P, std::string_view Default) override {
    Log(Call("ReadStringAt", P, Default));
    return plants_.Answer<std::string>("ReadStringAt", [&] { return TAppXMLFileStorage::ReadStringAt(P, Default); });
  }
  void WriteStringAt(std::string_view P, std::string_view Value) override {
    Log(Call("WriteStringAt", P, Value));
    plants_.Answer<void>("WriteStringAt", [&] { TAppXMLFileStorage::WriteStringAt(P, Value); });
  }
  std::int32_t ReadBinaryAt(std::string_view P, void* Buffer, std::int32_t BufSize) override {
    Log(Call("ReadBinaryAt", P, BufSize));
    return plants_.Answer<std::int32_t>("ReadBinaryAt",
                                        [&] { return TAppXMLFileStorage::ReadBinaryAt(P, Buffer, BufSize); });
  }
  void WriteBinaryAt(std::string_view P, const void* Buffer, std::int32_t BufSize) override {
    Log(Call("WriteBinaryAt", P, Hex(Buffer, BufSize)));
    plants_.Answer<void>("WriteBinaryAt", [&] { TAppXMLFileStorage::WriteBinaryAt(P, Buffer, BufSize); });
  }
  TDateTime ReadDateTimeAt(std::string_view P, TDateTime Default) override {
    Log(Call("ReadDateTimeAt", P, Default));
    return plants_.Answer<TDateTime>("ReadDateTimeAt", [&] { return TAppXMLFileStorage::ReadDateTimeAt(P, Default); });
  }
  void WriteDateTimeAt(std::string_view P, TDateTime Value) override {
    Log(Call("WriteDateTimeAt", P, Value));
    plants_.Answer<void>("WriteDateTimeAt", [&] { TAppXMLFileStorage::WriteDateTimeAt(P, Value); });
  }
  bool ReadBooleanAt(std::string_view P, bool Default) override {
    Log(Call("ReadBooleanAt", P, Default));
    return plants_.Answer<bool>("ReadBooleanAt", [&] { return TAppXMLFileStorage::ReadBooleanAt(P, Default); });
  }
  void WriteBooleanAt(std::string_view P, bool Value) override {
    Log(Call("WriteBooleanAt", P, Value));
    plants_.Answer<void>("WriteBooleanAt", [&] { TAppXMLFileStorage::WriteBooleanAt(P, Value); });
  }
  // A planted result is the ordinal value written.
  void ReadEnumerationAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Default, void* Value) override {
    Log(Call("ReadEnumerationAt", P, TypeInfo.Name));
    if (const std::any* planted = plants_.Find("ReadEnumerationAt"))
      return WriteOrdinal(Value, TypeInfo.OrdType, std::any_cast<std::int64_t>(*planted));
    TAppXMLFileStorage::ReadEnumerationAt(P, TypeInfo, Default, Value);
  }
  void WriteEnumerationAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Value) override {
    Log(Call("WriteEnumerationAt", P, TypeInfo.Name));
    plants_.Answer<void>("WriteEnumerationAt", [&] { TAppXMLFileStorage::WriteEnumerationAt(P, TypeInfo, Value); });
  }
  // A planted result is the set written.
  void ReadSetAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Default, void* Value) override {
    Log(Call("ReadSetAt", P, TypeInfo.Name));
    if (const std::any* planted = plants_.Find("ReadSetAt"))
      return (void)std::memcpy(Value, std::any_cast<TOrdinalSet>(*planted).Data(), SetSize(TypeInfo));
    TAppXMLFileStorage::ReadSetAt(P, TypeInfo, Default, Value);
  }
  void WriteSetAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Value) override {
    Log(Call("WriteSetAt", P, TypeInfo.Name));
    plants_.Answer<void>("WriteSetAt", [&] { TAppXMLFileStorage::WriteSetAt(P, TypeInfo, Value); });
  }

  bool MediumReadOnly() const override {
    Log(Call("MediumReadOnly"));
    return plants_.Answer<bool>("MediumReadOnly", [&] { return TAppXMLFileStorage::MediumReadOnly(); });
  }
  // Flush and Reload log the file name in force, so that renaming shows which file each met.
  void Flush() override {
    Log(Call("Flush", FileName()));
    plants_.Answer<void>("Flush", [&] { TAppXMLFileStorage::Flush(); });
  }
  void Reload() override {
    Log(Call("Reload", FileName()));
    plants_.Answer<void>("Reload", [&] { TAppXMLFileStorage::Reload(); });
  }
  bool ShouldReload() const override {
    Log(Call("ShouldReload"));
    return plants_.Answer<bool>("ShouldReload", [&] { return TAppXMLFileStorage::ShouldReload(); });
  }
  bool ShouldFlush() const override {
    Log(Call("ShouldFlush"));
    return plants_.Answer<bool>("ShouldFlush", [&] { return TAppXMLFileStorage::ShouldFlush(); });
  }
  std::string CharElementName(char C) const override {
    Log(Call("CharElementName", C));
    return plants_.Answer<std::string>("CharElementName", [&] { return TAppXMLFileStorage::CharElementName(C); });
  }
  std::string IntElementName(std::int32_t N) const override {
    Log(Call("IntElementName", N));
    return plants_.Answer<std::string>("IntElementName", [&] { return TAppXMLFileStorage::IntElementName(N); });
  }
  std::string GetStoreText() override {
    Log(Call("GetStoreText"));
    return plants_.Answer<std::string>("GetStoreText", [&] { return TAppXMLFileStorage::GetStoreText(); });
  }
  void SetStoreText(const std::string& Value) override {
    Log(Call("SetStoreText", Value));
    plants_.Answer<void>("SetStoreText", [&] { TAppXMLFileStorage::SetStoreText(Value); });
  }
  std::string FileExtension() const override {
    Log(Call("FileExtension"));
    return plants_.Answer<std::string>("FileExtension", [&] { return TAppXMLFileStorage::FileExtension(); });
  }
  std::string CustomFileName() override {
    Log(Call("CustomFileName"));
    return plants_.Answer<std::string>("CustomFileName", [&] { return TAppXMLFileStorage::CustomFileName(); });
  }

private:
  void Log(std::string Entry) const { log_.Add(std::move(Entry)); }

  TCallLog& log_;
  TPlants plants_;
};

// The text of the value element at a path below the root, read from the document itself (no
// operation of the storage runs); "<none>" when there is no such element.
inline std::string Stored(TCustomAppXMLStorage& Storage, std::string_view Path) {
  TSimpleXMLElem* node = &Storage.XmlDocument().Root();
  std::size_t start = 0;
  while (node != nullptr && start <= Path.size()) {
    const std::size_t end = std::min(Path.find('\\', start), Path.size());
    TSimpleXMLElems* children = node->ChildrenIfAny();
    node = children != nullptr ? children->Lookup(Path.substr(start, end - start)) : nullptr;
    start = end + 1;
  }
  return node != nullptr ? std::string(node->Value()) : std::string("<none>");
}

// The calls of Ops in Log with the text Prefix (a test folder's path) taken out of them.
inline std::vector<std::string> CallsWithout(const TCallLog& Log, const std::vector<std::string>& Ops,
                                             const std::string& Prefix) {
  std::vector<std::string> calls = Log.Of(Ops);
  for (std::string& call : calls)
    for (std::size_t at; (at = call.find(Prefix)) != std::string::npos;) call.erase(at, Prefix.size());
  return calls;
}

// What the caller gets: the road's text, or "!Class: message" for an exception.
inline std::string Outcome(const std::function<std::string()>& Act) {
  try {
    return Act();
  } catch (const Exception& e) {
    return std::string("!") + e.ClassName() + ": " + e.Message();
  }
}

// A storage below a plain one: the plain storage hands the paths below "Sub" to it.
struct TStage {
  TCallLog log;
  TContractXMLStorage s{log};
  TAppXMLFileStorage main;
  TStage() {
    TAppSubStorage& item = main.SubStorages().Add();
    item.SetRootPath("Sub");
    item.SetAppStorage(&s);
  }
};

// The values most rows read: an integer, a text, and a list with two items and one other value.
inline void Seed(TStage& st) {
  st.s.WriteInteger("A", 12);
  st.s.WriteString("S", "text");
  st.s.WriteInteger("L\\Count", 2);
  st.s.WriteString("L\\Item0", "a");
  st.s.WriteString("L\\Item1", "b");
  st.s.WriteString("L\\X", "x");
}

struct ContractRow {
  const char* road;                                           // public operation or event, and the case
  std::function<void(TStage&)> setup;                         // options, content, plants
  std::function<std::string(TStage&)> act;                    // the road; returns what the caller gets
  std::vector<std::string> watch;                             // the operations compared
  std::vector<std::string> calls;                             // their calls, in order
  std::string result;                                         // what the caller must get
};

// Runs each row on a fresh stage: Seed, the row's setup, then the road with an empty log.
inline void RunContractRows(std::span<const ContractRow> Rows, const std::function<void(TStage&)>& Seed) {
  for (const ContractRow& row : Rows) {
    SCOPED_TRACE(row.road);
    TStage stage;
    stage.s.Reload();  // loaded (no file): the first access loads nothing over the seed
    if (Seed) Seed(stage);
    if (row.setup) row.setup(stage);
    stage.log.Clear();
    const std::string result = Outcome([&] { return row.act(stage); });
    EXPECT_EQ(stage.log.Of(row.watch), row.calls);
    EXPECT_EQ(result, row.result);
    stage.s.Plants().Clear();
    if (auto* options = dynamic_cast<TContractOptions*>(&stage.s.StorageOptions())) options->Plants().Clear();
  }
}

}  // namespace korvane::contract
