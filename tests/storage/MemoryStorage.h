#pragma once
// A storage whose store is a map from the full key path to the value text, with a second map as
// its "file": Flush copies the store there, Reload copies it back. Key paths compare without
// regard to ASCII case, as element names of the XML storage do. Counters let tests see which
// primitives ran; switches let them make the medium read-only or make a flush or a read fail.

#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "storage/AppStorage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace korvane::testing {

struct LessIgnoreCase {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
};

using TKeyMap = std::map<std::string, std::string, LessIgnoreCase>;

class TMemoryStorage : public TCustomAppStorage {
public:
  explicit TMemoryStorage(TAppStorageOptionsClass OptionsClass = nullptr) : TCustomAppStorage(OptionsClass) {}
  ~TMemoryStorage() override { FlushOnDestroy(); }
  const char* ClassName() const override { return "TMemoryStorage"; }
  // The helpers a backend uses, opened for the tests that drive them directly.
  using TCustomAppStorage::DecryptValueText;
  using TCustomAppStorage::EncryptValueText;
  using TCustomAppStorage::FlushIfDue;
  using TCustomAppStorage::IsListItemName;
  using TCustomAppStorage::ListExists;
  using TCustomAppStorage::ReloadIfDue;

  TKeyMap& Store() { return store_; }
  TKeyMap& Medium() { return medium_; }
  void SetMediumReadOnly(bool value) { mediumReadOnly_ = value; }
  void SetFailFlush(bool value) { failFlush_ = value; }
  void SetFailFetch(bool value) { failFetch_ = value; }
  // A copy of the medium that outlives the storage, as a file would.
  void SetOutlivingMedium(TKeyMap* target) { outliving_ = target; }

  int FetchCalls() const { return fetchCalls_; }
  int FlushCalls() const { return flushCalls_; }
  int ReloadCalls() const { return reloadCalls_; }

  void ListFolders(std::string_view P, TStringList& Strings) override {
    ReloadIfDue();
    Strings.BeginUpdate();
    Strings.Clear();
    ForEachBelow(P, [&](std::string_view rest, const std::string&) {
      const std::size_t split = rest.find('\\');
      if (split != std::string_view::npos && Strings.IndexOf(rest.substr(0, split)) < 0)
        Strings.Add(std::string(rest.substr(0, split)));
    });
    Strings.EndUpdate();
  }

  void ListValues(std::string_view P, TStringList& Strings, bool ListsAsValues) override {
    ReloadIfDue();
    Strings.BeginUpdate();
    Strings.Clear();
    ForEachBelow(P, [&](std::string_view rest, const std::string&) {
      const std::size_t split = rest.find('\\');
      if (split == std::string_view::npos) {
        Strings.Add(std::string(rest));
      } else if (ListsAsValues && SameText(rest.substr(split + 1), "Count") &&
                 rest.find('\\', split + 1) == std::string_view::npos) {
        Strings.Add(std::string(rest.substr(0, split)));  // a list counts as one value
      }
    });
    Strings.EndUpdate();
  }

  bool PathIsFolder(std::string_view P, bool ListIsValue) override {
    ReloadIfDue();
    if (ListIsValue && store_.contains(Prefix(P) + "Count")) return false;
    bool found = false;
    ForEachBelow(P, [&](std::string_view, const std::string&) { found = true; });
    return found;
  }

  bool EntryExists(std::string_view P) override { return ValueExists(P) || PathIsFolder(P, false); }

  bool ValueExists(std::string_view P) override {
    ReloadIfDue();
    return store_.find(ExpandPath(P)) != store_.end();
  }

  void RemoveValue(std::string_view P) override {
    ReloadIfDue();
    if (store_.erase(ExpandPath(P)) > 0) FlushIfDue();
  }

  void RemoveFolder(std::string_view P) override {
    ReloadIfDue();
    const std::string prefix = Prefix(P);
    std::erase_if(store_, [&](const auto& entry) { return HasPrefix(entry.first, prefix); });
    FlushIfDue();
  }

  std::int32_t FetchInteger(std::string_view P, std::int32_t Default) override {
    const std::string* text = Fetch(P);
    return text == nullptr ? Default : StrToInt(*text);
  }
  void StoreInteger(std::string_view P, std::int32_t Value) override { Store(P, IntToStr(Value)); }

  // Floats are kept in hexadecimal float notation, which reads back exactly; any other text is a
  // conversion error.
  long double FetchFloat(std::string_view P, long double Default) override {
    const std::string* text = Fetch(P);
    if (text == nullptr) return Default;
    const char* begin = text->c_str();
    char* end = nullptr;
    const bool hexForm = std::strncmp(begin + (*begin == '-' ? 1 : 0), "0x", 2) == 0;
    const long double value = hexForm ? std::strtold(begin, &end) : 0;
    if (!hexForm || end != begin + text->size())
      throw EConvertError(Format("'%s' is not a valid floating point value", {*text}));
    return value;
  }
  void StoreFloat(std::string_view P, long double Value) override {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%La", Value);
    Store(P, buffer);
  }

  std::string FetchString(std::string_view P, std::string_view Default) override {
    const std::string* text = Fetch(P);
    return text == nullptr ? std::string(Default) : *text;
  }
  void StoreString(std::string_view P, std::string_view Value) override { Store(P, std::string(Value)); }

  std::int32_t FetchBinary(std::string_view P, void* Buffer, std::int32_t BufSize) override {
    const std::string* text = Fetch(P);
    if (text == nullptr || BufSize <= 0) return 0;
    const std::size_t n = std::min(text->size(), static_cast<std::size_t>(BufSize));
    std::memcpy(Buffer, text->data(), n);
    return static_cast<std::int32_t>(n);
  }
  void StoreBinary(std::string_view P, const void* Buffer, std::int32_t BufSize) override {
    Store(P, std::string(static_cast<const char*>(Buffer), BufSize > 0 ? static_cast<std::size_t>(BufSize) : 0));
  }

  bool MediumReadOnly() const override { return mediumReadOnly_; }

  void Flush() override {
    ++flushCalls_;
    if (ReadOnly()) return;
    if (failFlush_) throw FileCreateError("memory medium");
    medium_ = store_;
    if (outliving_ != nullptr) *outliving_ = medium_;
  }

  void Reload() override {
    ++reloadCalls_;
    store_ = medium_;
  }

private:
  static bool HasPrefix(std::string_view key, std::string_view prefix) {
    return key.size() >= prefix.size() && SameText(key.substr(0, prefix.size()), prefix);
  }

  // The full key path of folder P with a trailing backslash, or empty for the top.
  std::string Prefix(std::string_view P) const {
    std::string prefix = ExpandPath(P);
    if (!prefix.empty() && prefix.back() != '\\') prefix += '\\';
    return prefix;
  }

  template <class Visit>
  void ForEachBelow(std::string_view P, Visit visit) const {
    const std::string prefix = Prefix(P);
    for (const auto& [key, value] : store_)
      if (HasPrefix(key, prefix) && key.size() > prefix.size())
        visit(std::string_view(key).substr(prefix.size()), value);
  }

  // The stored text of P; nullptr for a missing value that reads as the default, else raises.
  const std::string* Fetch(std::string_view P) {
    ReloadIfDue();
    ++fetchCalls_;
    if (failFetch_) throw FileOpenError("memory medium");
    auto it = store_.find(ExpandPath(P));
    if (it != store_.end()) return &it->second;
    if (StorageOptions().DefaultIfValueNotExists()) return nullptr;
    throw EQuilException(Format("Path '%s' does not exists", {P}));
  }

  void Store(std::string_view P, std::string text) {
    ReloadIfDue();
    store_[ExpandPath(P)] = std::move(text);
    FlushIfDue();
  }

  TKeyMap store_;
  TKeyMap medium_;
  bool mediumReadOnly_ = false;
  bool failFlush_ = false;
  bool failFetch_ = false;
  TKeyMap* outliving_ = nullptr;
  int fetchCalls_ = 0;
  int flushCalls_ = 0;
  int reloadCalls_ = 0;
};

}  // namespace korvane::testing
