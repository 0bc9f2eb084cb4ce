#pragma once
// The storage component: a tree of named values addressed by backslash-separated paths, kept by a
// backend that supplies the primitives. Parts of the tree can be handed to other storages
// (sub-storages). The options object decides what a read returns for a missing or unreadable value.
//
// Ownership: a storage owns its options object and its sub-storage collection. A sub-storage item
// refers to another storage without owning it; when that storage goes, the item goes with it.
// The storage keeps a copy of each event handler: what a handler refers to must outlive it.
//
// Threads: nothing here is synchronised. A storage, together with every storage its sub-storages
// lead to, is used by one thread at a time.
//
// Errors: a missing value reads as the caller's default while DefaultIfValueNotExists is set (the
// default), else the backend decides (the XML storage raises EQuilException); a text that does not
// convert raises EConvertError unless DefaultIfReadConvertError is set. Misused paths and
// sub-storages raise EQuilAppStorageError. Writes to a read-only storage are dropped without a
// word; loading and saving raise the backend's file errors (EFOpenError, EFCreateError, ...).

#include "platform/Component.h"
#include "platform/DateTimeText.h"
#include "platform/Export.h"
#include "platform/StringList.h"
#include "platform/TypeInfo.h"
#include "storage/StorageErrors.h"
#include "storage/StorageOptions.h"
#include "storage/SubStorages.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace korvane {

class TCustomAppStorage;

using TAppStorageCryptEvent = std::function<void(std::string& Value)>;
using TAppStoragePropTranslateEvent =
    std::function<void(TCustomAppStorage& Sender, TPersistent* Instance, std::string& Name, bool Reading)>;
// Makes a new options object of a given options class.
using TAppStorageOptionsClass = std::unique_ptr<TCustomAppStorageOptions> (*)();

template <class Options>
std::unique_ptr<TCustomAppStorageOptions> NewAppStorageOptions() {
  return std::make_unique<Options>();
}

class KORVANE_STORAGE_EXPORT TCustomAppStorage : public TComponent {
public:
  // A descendant that overrides OptionsClass passes the same class here: a constructor cannot
  // reach the override, and the options object exists from construction on. nullptr stands for
  // TAppStorageOptions.
  explicit TCustomAppStorage(TAppStorageOptionsClass OptionsClass = nullptr);
  // Writes nothing itself: a destructor reaches no override, and this class's Flush has nothing
  // to write. Descendants whose Flush writes call FlushOnDestroy from their own destructor, while
  // their content and their override still exist; a failure there is dropped (call Flush to see
  // it).
  ~TCustomAppStorage() override;
  const char* ClassName() const override { return "TCustomAppStorage"; }

  // ---- Paths -------------------------------------------------------------------------------
  // The normalising join: an absolute part (after the first) discards the parts before it, empty
  // segments vanish, a segment of n full stops steps back n - 1 segments. The result has no
  // leading or trailing backslash; a result of only blanks and control characters is empty.
  static std::string JoinPaths(std::initializer_list<std::string_view> Parts);
  static std::string JoinPaths(std::span<const std::string_view> Parts);
  // Appends the join of Parts to Result, leaving the text already in Result alone.
  static void AppendJoinedPaths(std::string& Result, std::span<const std::string_view> Parts);

  // The full key path of P: BasePath, then P joined to CurrentPath.
  std::string ExpandPath(std::string_view P) const;
  // The same into Result, reusing its room; P must not be a view of Result.
  void AssignExpandedPath(std::string& Result, std::string_view P) const;
  // Routes Path to the storage that keeps it: this one or the storage of the sub-storage whose
  // root path lies above it. TargetPath is the path on that storage, beginning with a backslash.
  // Raises EQuilAppStorageError "Invalid path" when Path names a sub-storage's root itself.
  void ResolvePath(std::string_view Path, TCustomAppStorage*& Target, std::string& TargetPath);

  // ---- Public value access (routed through the sub-storages) -------------------------------
  std::int32_t ReadInteger(std::string_view Path, std::int32_t Default);
  // Writes are ignored without a word when the target storage is read-only.
  void WriteInteger(std::string_view Path, std::int32_t Value);
  std::string ReadString(std::string_view Path, std::string_view Default);
  void WriteString(std::string_view Path, std::string_view Value);
  long double ReadFloat(std::string_view Path, long double Default);
  void WriteFloat(std::string_view Path, long double Value);
  TDateTime ReadDateTime(std::string_view Path, TDateTime Default);
  void WriteDateTime(std::string_view Path, TDateTime Value);
  bool ReadBoolean(std::string_view Path, bool Default);
  void WriteBoolean(std::string_view Path, bool Value);
  std::int32_t ReadBinary(std::string_view Path, void* Buffer, std::int32_t BufSize);
  void WriteBinary(std::string_view Path, const void* Buffer, std::int32_t BufSize);
  // Default and Value point to values of the described type, of that type's width.
  void ReadEnumeration(std::string_view Path, const TTypeInfo& TypeInfo, const void* Default, void* Value);
  void WriteEnumeration(std::string_view Path, const TTypeInfo& TypeInfo, const void* Value);
  template <class E>
    requires std::is_enum_v<E> || std::is_integral_v<E>
  E ReadEnumeration(std::string_view Path, const TTypeInfo& TypeInfo, E Default);
  template <class E>
    requires std::is_enum_v<E> || std::is_integral_v<E>
  void WriteEnumeration(std::string_view Path, const TTypeInfo& TypeInfo, E Value);
  // Default and Value point to sets of the described set type (see DescribeSet).
  void ReadSet(std::string_view Path, const TTypeInfo& SetType, const void* Default, void* Value);
  void WriteSet(std::string_view Path, const TTypeInfo& SetType, const void* Value);
  TOrdinalSet ReadSet(std::string_view Path, const TTypeInfo& SetType, const TOrdinalSet& Default);
  void WriteSet(std::string_view Path, const TTypeInfo& SetType, const TOrdinalSet& Value);
  template <class E>
  TSet<E> ReadSet(std::string_view Path, const TTypeInfo& SetType, TSet<E> Default);
  template <class E>
  void WriteSet(std::string_view Path, const TTypeInfo& SetType, TSet<E> Value);
  bool HasValue(std::string_view Path);
  // Whether Path holds a list: a value named Count below it.
  bool HasList(std::string_view Path);
  bool HasFolder(std::string_view Path, bool ListIsValue = true);

  // ---- Properties --------------------------------------------------------------------------
  const std::string& BasePath() const { return basePath_; }
  void SetBasePath(std::string_view Value) { basePath_ = JoinPaths({Value}); }
  // The path that relative paths are joined to; kept normalised, without a leading backslash.
  const std::string& CurrentPath() const { return currentPath_; }
  // Sets it to Value taken from the top.
  void SetCurrentPath(std::string_view Value) { currentPath_ = JoinPaths({Value}); }
  // Moves it as a relative path would: ".." goes up one segment, "\X" starts from the top.
  void ChangeCurrentPath(std::string_view Path) { currentPath_ = JoinPaths({currentPath_, Path}); }

  TCustomAppStorageOptions& StorageOptions() const { return *storageOptions_; }
  // Copies the given options into this storage's own options object, which it always keeps.
  void SetStorageOptions(const TCustomAppStorageOptions* Value);
  TAppSubStorages& SubStorages() const { return *subStorages_; }
  // Whether Other keeps a part of this storage's tree, directly or through its own sub-storages.
  bool ReachesStorage(const TCustomAppStorage* Other) const;

  const TAppStoragePropTranslateEvent& OnTranslatePropertyName() const { return onTranslatePropertyName_; }
  void SetOnTranslatePropertyName(TAppStoragePropTranslateEvent Value) { onTranslatePropertyName_ = std::move(Value); }
  const TAppStorageCryptEvent& OnEncryptPropertyValue() const { return onEncryptPropertyValue_; }
  void SetOnEncryptPropertyValue(TAppStorageCryptEvent Value) { onEncryptPropertyValue_ = std::move(Value); }
  const TAppStorageCryptEvent& OnDecryptPropertyValue() const { return onDecryptPropertyValue_; }
  void SetOnDecryptPropertyValue(TAppStorageCryptEvent Value) { onDecryptPropertyValue_ = std::move(Value); }

  // The value-text hooks act only inside a value-coding bracket.
  std::int32_t ValueCodingDepth() const { return valueCodingDepth_; }
  void BeginValueCoding() { ++valueCodingDepth_; }
  void EndValueCoding();

  bool AutoFlush() const { return autoFlush_; }
  void SetAutoFlush(bool Value) { autoFlush_ = Value; }
  bool AutoReload() const { return autoReload_; }
  void SetAutoReload(bool Value) { autoReload_ = Value; }

  // Inside an update bracket neither automatic reloads nor automatic flushes happen; closing the
  // outermost bracket flushes when a flush is due.
  std::int32_t UpdateDepth() const { return updateDepth_; }
  bool InUpdate() const { return updateDepth_ != 0; }
  void BeginUpdate() { ++updateDepth_; }
  void EndUpdate();

  // The stored flag, or'ed with the medium's state outside design mode.
  bool ReadOnly() const;
  void SetReadOnly(bool Value) { readOnly_ = Value; }

  // ---- Virtual operations -------------------------------------------------------------------
  virtual TAppStorageOptionsClass OptionsClass() const;
  // Splits the full key path of P at its last backslash.
  virtual void SplitPath(std::string_view P, std::string& Key, std::string& ValueName) const;

  // Backend primitives. P is a path on this storage as ResolvePath hands it over.
  virtual void ListFolders(std::string_view P, TStringList& Strings) = 0;
  virtual void ListValues(std::string_view P, TStringList& Strings, bool ListsAsValues) = 0;
  virtual bool PathIsFolder(std::string_view P, bool ListIsValue) = 0;
  virtual bool EntryExists(std::string_view P) = 0;
  virtual bool ValueExists(std::string_view P) = 0;
  virtual void RemoveValue(std::string_view P) = 0;
  virtual void RemoveFolder(std::string_view P) = 0;
  virtual std::int32_t FetchInteger(std::string_view P, std::int32_t Default) = 0;
  virtual void StoreInteger(std::string_view P, std::int32_t Value) = 0;
  virtual long double FetchFloat(std::string_view P, long double Default) = 0;
  virtual void StoreFloat(std::string_view P, long double Value) = 0;
  virtual std::string FetchString(std::string_view P, std::string_view Default) = 0;
  virtual void StoreString(std::string_view P, std::string_view Value) = 0;
  virtual std::int32_t FetchBinary(std::string_view P, void* Buffer, std::int32_t BufSize) = 0;
  virtual void StoreBinary(std::string_view P, const void* Buffer, std::int32_t BufSize) = 0;
  virtual TDateTime FetchDateTime(std::string_view P, TDateTime Default);
  virtual void StoreDateTime(std::string_view P, TDateTime Value);
  virtual bool FetchBoolean(std::string_view P, bool Default);
  virtual void StoreBoolean(std::string_view P, bool Value);
  // Option-aware access on a path already routed to this storage.
  virtual std::int32_t ReadIntegerAt(std::string_view P, std::int32_t Default);
  virtual void WriteIntegerAt(std::string_view P, std::int32_t Value);
  virtual long double ReadFloatAt(std::string_view P, long double Default);
  virtual void WriteFloatAt(std::string_view P, long double Value);
  virtual std::string ReadStringAt(std::string_view P, std::string_view Default);
  virtual void WriteStringAt(std::string_view P, std::string_view Value);
  virtual std::int32_t ReadBinaryAt(std::string_view P, void* Buffer, std::int32_t BufSize);
  virtual void WriteBinaryAt(std::string_view P, const void* Buffer, std::int32_t BufSize);
  virtual TDateTime ReadDateTimeAt(std::string_view P, TDateTime Default);
  virtual void WriteDateTimeAt(std::string_view P, TDateTime Value);
  virtual bool ReadBooleanAt(std::string_view P, bool Default);
  virtual void WriteBooleanAt(std::string_view P, bool Value);
  // Default and Value point to a value of the described type, of that type's width.
  virtual void ReadEnumerationAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Default, void* Value);
  virtual void WriteEnumerationAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Value);
  // Default and Value point to sets of the described set type.
  virtual void ReadSetAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Default, void* Value);
  virtual void WriteSetAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Value);

  virtual bool MediumReadOnly() const { return false; }
  virtual void Flush() {}
  virtual void Reload() {}
  virtual bool ShouldReload() const { return autoReload_ && !InUpdate(); }
  virtual bool ShouldFlush() const { return autoFlush_ && !InUpdate(); }
  // Value names of the members of character and integer sets.
  virtual std::string CharElementName(char C) const;
  virtual std::string IntElementName(std::int32_t N) const;

protected:
  // For backends and descendants.
  void ReloadIfDue();
  void FlushIfDue();
  // The outgoing value text: through OnEncryptPropertyValue and into MIME Base64, while value
  // coding is on and the event is assigned; else Text unchanged.
  std::string EncryptValueText(std::string_view Text) const;
  // The incoming value text: out of MIME Base64 and through OnDecryptPropertyValue, likewise.
  std::string DecryptValueText(std::string_view Text) const;
  // Lists: a folder P is a list when it holds a value named Count; its items are named "Item"
  // and a digit. ListExists looks in this storage only (P already routed).
  bool ListExists(std::string_view P);
  static bool IsListItemName(std::string_view Name);

  // The first two steps of the read frame: whether a value exists at P and, when it does, the
  // Fetch primitive's answer for it (with Default, Value's starting value for integers; for
  // strings coded as stored texts are). The base calls ValueExists, then the Fetch primitive.
  // A backend may answer both in one look-up, but only where both operations in force are its
  // own and no hook the base would call is set: a descendant that overrides ValueExists or a
  // Fetch primitive must meet them here as the frame calls them.
  virtual bool TryFetchInteger(std::string_view P, std::int32_t& Value);
  virtual bool TryFetchString(std::string_view P, std::string_view Default, std::string& Value);

  void Loaded() override;
  void Notification(TComponent& Component, TOperation Operation) override;
  // Flush for destructors: never throws, drops what fails. Flushes once per object: the bases'
  // destructors that call it again do nothing.
  void FlushOnDestroy() noexcept;

  // Two strings for the path work of one operation, lent by the storage with the room they had
  // the last time, so that reading or writing an existing value builds its paths without
  // allocating. An operation that a hook starts inside another on the same storage gets a pair
  // of its own.
  class TPathScratch {
  public:
    explicit TPathScratch(const TCustomAppStorage& Storage) : storage_(Storage) {
      if (storage_.scratchInUse_ == storage_.scratch_.size()) storage_.scratch_.push_back(std::make_unique<Pair>());
      pair_ = storage_.scratch_[storage_.scratchInUse_++].get();
    }
    ~TPathScratch() { --storage_.scratchInUse_; }
    TPathScratch(const TPathScratch&) = delete;
    TPathScratch& operator=(const TPathScratch&) = delete;

    std::string& First() { return pair_->first; }
    std::string& Second() { return pair_->second; }

  private:
    struct Pair {
      std::string first;
      std::string second;
    };
    friend class TCustomAppStorage;
    const TCustomAppStorage& storage_;
    Pair* pair_;
  };

  // The routing of the public forms: Op(target, target path) on the storage that keeps Path;
  // a write does nothing when that storage is read-only.
  template <class Op>
  decltype(auto) ReadRouted(std::string_view Path, Op&& Read) {
    TCustomAppStorage* target = nullptr;
    TPathScratch scratch(*this);
    std::string& targetPath = scratch.First();
    ResolvePath(Path, target, targetPath);
    return Read(*target, std::string_view(targetPath));
  }
  template <class Op>
  void WriteRouted(std::string_view Path, Op&& Write) {
    TCustomAppStorage* target = nullptr;
    TPathScratch scratch(*this);
    std::string& targetPath = scratch.First();
    ResolvePath(Path, target, targetPath);
    if (!target->ReadOnly()) Write(*target, std::string_view(targetPath));
  }

private:
  // The pairs TPathScratch lends: those below scratchInUse_ are lent.
  mutable std::vector<std::unique_ptr<TPathScratch::Pair>> scratch_;
  mutable std::size_t scratchInUse_ = 0;
  std::string basePath_;
  std::string currentPath_;
  std::unique_ptr<TCustomAppStorageOptions> storageOptions_;
  std::unique_ptr<TAppSubStorages> subStorages_;
  TAppStoragePropTranslateEvent onTranslatePropertyName_;
  TAppStorageCryptEvent onEncryptPropertyValue_;
  TAppStorageCryptEvent onDecryptPropertyValue_;
  std::int32_t valueCodingDepth_ = 0;
  bool autoFlush_ = false;
  std::int32_t updateDepth_ = 0;
  bool autoReload_ = false;
  bool readOnly_ = false;
  bool flushedOnDestroy_ = false;
};

template <class E>
  requires std::is_enum_v<E> || std::is_integral_v<E>
E TCustomAppStorage::ReadEnumeration(std::string_view Path, const TTypeInfo& TypeInfo, E Default) {
  // Room for any ordinal width; the value goes through memory of the descriptor's width.
  std::uint32_t defaultData = 0;
  WriteOrdinal(&defaultData, TypeInfo.OrdType, static_cast<std::int64_t>(Default));
  std::uint32_t valueData = defaultData;
  ReadEnumeration(Path, TypeInfo, &defaultData, &valueData);
  return static_cast<E>(ReadOrdinal(&valueData, TypeInfo.OrdType));
}

template <class E>
  requires std::is_enum_v<E> || std::is_integral_v<E>
void TCustomAppStorage::WriteEnumeration(std::string_view Path, const TTypeInfo& TypeInfo, E Value) {
  std::uint32_t data = 0;
  WriteOrdinal(&data, TypeInfo.OrdType, static_cast<std::int64_t>(Value));
  WriteEnumeration(Path, TypeInfo, &data);
}

template <class E>
TSet<E> TCustomAppStorage::ReadSet(std::string_view Path, const TTypeInfo& SetType, TSet<E> Default) {
  return ReadSet(Path, SetType, TOrdinalSet::From(Default)).template To<E>();
}

template <class E>
void TCustomAppStorage::WriteSet(std::string_view Path, const TTypeInfo& SetType, TSet<E> Value) {
  WriteSet(Path, SetType, TOrdinalSet::From(Value));
}

// ---------------------------------------------------------------------------------------------
// The base of storages that keep their whole content in memory and load it from, and save it to,
// one file: the file name and the folder it is relative to, the read-only state of the file, the
// first load, and the flush-then-reload that follows every change of the file's identity.

enum TFileLocation : std::uint8_t {
  flCustom,      // the name as given, or as OnGetFileName changes it
  flWindows,     // the system's configuration folder
  flTemp,        // the folder for temporary files
  flExeFile,     // the folder of the running program
  flUserFolder,  // the user's application-data folder
};

using TAppStorageGetFileNameEvent = std::function<void(TCustomAppStorage& Sender, std::string& FileName)>;

class KORVANE_STORAGE_EXPORT TCustomAppMemoryFileStorage : public TCustomAppStorage {
public:
  explicit TCustomAppMemoryFileStorage(TAppStorageOptionsClass OptionsClass = nullptr);
  const char* ClassName() const override { return "TCustomAppMemoryFileStorage"; }

  // The name as set, with the default extension added to a name that has none. Changing the
  // name, the location or the name event writes the content to the old file and loads the new
  // one, except while the component is loaded from a stream or inside an update bracket.
  const std::string& FileName() const { return fileName_; }
  void SetFileName(std::string_view Value);
  TFileLocation Location() const { return location_; }
  void SetLocation(TFileLocation Value);
  const TAppStorageGetFileNameEvent& OnGetFileName() const { return onGetFileName_; }
  void SetOnGetFileName(TAppStorageGetFileNameEvent Value);

  // The full file name; empty when there is no file.
  std::string ResolvedFileName();
  // Whether Reload has run at least once.
  bool LoadedOnce() const { return loadedOnce_; }
  // Whether the content holds only part of what a load should have brought: the last load
  // failed, and neither a later load succeeded nor the file's identity changed since. Such a
  // content is never written over the file.
  bool LoadFailed() const { return loadFailed_; }

  // The file's read-only attribute as last seen (on a change of name and on Reload).
  bool MediumReadOnly() const override { return mediumReadOnly_; }
  // Marks the content loaded and looks at the file's attribute; descendants load the content
  // after calling this.
  void Reload() override;
  // The first access loads the content; later ones only with AutoReload.
  bool ShouldReload() const override;

  // The whole content as text, and its replacement by the content a text describes.
  virtual std::string GetStoreText() = 0;
  virtual void SetStoreText(const std::string& Value) = 0;
  // Added to a file name that has no extension; none here.
  virtual std::string FileExtension() const { return {}; }
  // The name used with flCustom: FileName, as OnGetFileName changes it.
  virtual std::string CustomFileName();

protected:
  void RefreshMediumReadOnly();
  void SetLoadFailed(bool Value) { loadFailed_ = Value; }
  // For a content replaced whole by other means than Reload: the first access must not load
  // the file over it.
  void MarkLoadedOnce() { loadedOnce_ = true; }

private:
  // Flush to the old file, change what names the file, reload from the new one.
  template <class Change>
  void ChangeFileIdentity(Change change);

  std::string fileName_;
  TFileLocation location_ = flExeFile;
  TAppStorageGetFileNameEvent onGetFileName_;
  bool mediumReadOnly_ = false;
  bool loadedOnce_ = false;
  bool loadFailed_ = false;
};

}  // namespace korvane
