#pragma once
/// \file
/// The storage component: a tree of named values addressed by backslash-separated paths, kept by a
/// backend that supplies the primitives. Parts of the tree can be handed to other storages
/// (sub-storages). The options object decides what a read returns for a missing or unreadable value.
///
/// Ownership: a storage owns its options object and its sub-storage collection. A sub-storage item
/// refers to another storage without owning it; when that storage goes, the item goes with it.
/// The storage keeps a copy of each event handler: what a handler refers to must outlive it.
///
/// Threads: nothing here is synchronised. A storage, together with every storage its sub-storages
/// lead to, is used by one thread at a time.
///
/// Errors: a missing value reads as the caller's default while DefaultIfValueNotExists is set (the
/// default), else the backend decides (the XML storage raises EQuilException); a text that does not
/// convert raises EConvertError unless DefaultIfReadConvertError is set. Misused paths and
/// sub-storages raise EQuilAppStorageError. Writes to a read-only storage are dropped without a
/// word; loading and saving raise the backend's file errors (EFOpenError, EFCreateError, ...).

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

/// Encrypts or decrypts a value text in place (OnEncryptPropertyValue, OnDecryptPropertyValue).
using TAppStorageCryptEvent = std::function<void(std::string& Value)>;
/// Changes, in place, the name under which a property of Instance is read (Reading) or written.
using TAppStoragePropTranslateEvent =
    std::function<void(TCustomAppStorage& Sender, TPersistent* Instance, std::string& Name, bool Reading)>;
/// Makes a new options object of a given options class.
using TAppStorageOptionsClass = std::unique_ptr<TCustomAppStorageOptions> (*)();

/// The TAppStorageOptionsClass of the options class Options: a new Options object, the caller's.
template <class Options>
std::unique_ptr<TCustomAppStorageOptions> NewAppStorageOptions() {
  return std::make_unique<Options>();
}

/// The storage component: a tree of named, typed values under backslash-separated paths, with
/// sub-storages that keep parts of it. The public reads and writes route each path to the storage
/// that keeps it and apply the options there; a backend supplies the primitives (ListFolders to
/// StoreBinary) and, where it keeps a medium, Flush and Reload.
class KORVANE_STORAGE_EXPORT TCustomAppStorage : public TComponent {
public:
  /// A descendant that overrides OptionsClass passes the same class here: a constructor cannot
  /// reach the override, and the options object exists from construction on. nullptr stands for
  /// TAppStorageOptions.
  explicit TCustomAppStorage(TAppStorageOptionsClass OptionsClass = nullptr);
  /// Writes nothing itself: a destructor reaches no override, and this class's Flush has nothing
  /// to write. Descendants whose Flush writes call FlushOnDestroy from their own destructor, while
  /// their content and their override still exist; a failure there is dropped (call Flush to see
  /// it).
  ~TCustomAppStorage() override;
  const char* ClassName() const override { return "TCustomAppStorage"; }

  // ---- Paths -------------------------------------------------------------------------------
  /// The normalising join: an absolute part (after the first) discards the parts before it, empty
  /// segments vanish, a segment of n full stops steps back n - 1 segments. The result has no
  /// leading or trailing backslash; a result of only blanks and control characters is empty.
  static std::string JoinPaths(std::initializer_list<std::string_view> Parts);
  /// The same join over a span of parts.
  static std::string JoinPaths(std::span<const std::string_view> Parts);
  /// Appends the join of Parts to Result, leaving the text already in Result alone.
  static void AppendJoinedPaths(std::string& Result, std::span<const std::string_view> Parts);

  /// The full key path of P: BasePath, then P joined to CurrentPath.
  std::string ExpandPath(std::string_view P) const;
  /// The same into Result, reusing its room; P must not be a view of Result.
  void AssignExpandedPath(std::string& Result, std::string_view P) const;
  /// Routes Path to the storage that keeps it: this one or the storage of the sub-storage whose
  /// root path lies above it. TargetPath is the path on that storage, beginning with a backslash.
  /// A path equal to a root path stays with this storage; the root followed by a backslash and
  /// nothing but blanks raises EQuilAppStorageError "Invalid path".
  void ResolvePath(std::string_view Path, TCustomAppStorage*& Target, std::string& TargetPath);

  // ---- Public value access (routed through the sub-storages) -------------------------------
  /// The integer at Path, read on the storage that keeps it; Default for a missing value or a
  /// text that does not convert where the options say so (see AppStorage.h).
  std::int32_t ReadInteger(std::string_view Path, std::int32_t Default);
  /// Stores Value at Path on the storage that keeps it. Writes are ignored without a word when
  /// the target storage is read-only.
  void WriteInteger(std::string_view Path, std::int32_t Value);
  /// The text at Path, decrypted inside a value-coding bracket; Default as for ReadInteger.
  std::string ReadString(std::string_view Path, std::string_view Default);
  /// Stores Value at Path, encrypted inside a value-coding bracket; ignored on a read-only target.
  void WriteString(std::string_view Path, std::string_view Value);
  /// The float at Path, read in the form FloatAsString prefers, then in the other; Default as for
  /// ReadInteger.
  long double ReadFloat(std::string_view Path, long double Default);
  /// Stores Value at Path in the form FloatAsString gives; ignored on a read-only target.
  void WriteFloat(std::string_view Path, long double Value);
  /// The date-time at Path, read in the form DateTimeAsString prefers, then in the other; Default
  /// as for ReadInteger.
  TDateTime ReadDateTime(std::string_view Path, TDateTime Default);
  /// Stores Value at Path as text under DateTimeAsString (as a float where it has no date text);
  /// ignored on a read-only target.
  void WriteDateTime(std::string_view Path, TDateTime Value);
  /// The boolean at Path: a text of the true or false list, or a number (0 is false); Default as
  /// for ReadInteger.
  bool ReadBoolean(std::string_view Path, bool Default);
  /// Stores Value at Path in the form BooleanAsString gives; ignored on a read-only target.
  void WriteBoolean(std::string_view Path, bool Value);
  /// Copies at most BufSize bytes of the binary value at Path into Buffer; returns how many.
  std::int32_t ReadBinary(std::string_view Path, void* Buffer, std::int32_t BufSize);
  /// Stores BufSize bytes from Buffer as the binary value at Path; ignored on a read-only target.
  void WriteBinary(std::string_view Path, const void* Buffer, std::int32_t BufSize);
  /// Reads the value of the ordinal type TypeInfo describes (enumeration, integer, character,
  /// boolean) at Path into Value: a member name, an identifier or a number; a number outside the
  /// type's range does not convert. Default and Value point to values of the described type, of
  /// that type's width.
  void ReadEnumeration(std::string_view Path, const TTypeInfo& TypeInfo, const void* Default, void* Value);
  /// Stores the ordinal at Value: by member name under EnumerationAsString, by identifier under
  /// TypedIntegerAsString, else as a number; booleans as booleans. Ignored on a read-only target.
  void WriteEnumeration(std::string_view Path, const TTypeInfo& TypeInfo, const void* Value);
  /// ReadEnumeration for a value of an enumeration or integer type E of the described width.
  template <class E>
    requires std::is_enum_v<E> || std::is_integral_v<E>
  E ReadEnumeration(std::string_view Path, const TTypeInfo& TypeInfo, E Default);
  /// WriteEnumeration for a value of an enumeration or integer type E of the described width.
  template <class E>
    requires std::is_enum_v<E> || std::is_integral_v<E>
  void WriteEnumeration(std::string_view Path, const TTypeInfo& TypeInfo, E Value);
  /// Reads the set at Path into Value: a folder with a boolean value per member, or one text
  /// ("[A, B]"); a read that fails leaves Value as it was. Default and Value point to sets of the
  /// described set type (see DescribeSet).
  void ReadSet(std::string_view Path, const TTypeInfo& SetType, const void* Default, void* Value);
  /// Stores the set at Value: as one text under SetAsString, else as a folder with a boolean value
  /// per member. Ignored on a read-only target.
  void WriteSet(std::string_view Path, const TTypeInfo& SetType, const void* Value);
  /// ReadSet into a set of ordinals.
  TOrdinalSet ReadSet(std::string_view Path, const TTypeInfo& SetType, const TOrdinalSet& Default);
  /// WriteSet from a set of ordinals.
  void WriteSet(std::string_view Path, const TTypeInfo& SetType, const TOrdinalSet& Value);
  /// ReadSet into a TSet of the enumeration E.
  template <class E>
  TSet<E> ReadSet(std::string_view Path, const TTypeInfo& SetType, TSet<E> Default);
  /// WriteSet from a TSet of the enumeration E.
  template <class E>
  void WriteSet(std::string_view Path, const TTypeInfo& SetType, TSet<E> Value);
  /// Whether a value exists at Path.
  bool HasValue(std::string_view Path);
  /// Whether Path holds a list: a value named Count below it.
  bool HasList(std::string_view Path);
  /// Whether Path leads to a folder; with ListIsValue, a list is no folder unless it holds more
  /// than its items (see PathIsFolder).
  bool HasFolder(std::string_view Path, bool ListIsValue = true);

  // ---- Properties --------------------------------------------------------------------------
  /// The path in front of every full key path (the XML storage's root element name); kept
  /// normalised.
  const std::string& BasePath() const { return basePath_; }
  /// Sets BasePath, normalised as JoinPaths does.
  void SetBasePath(std::string_view Value) { basePath_ = JoinPaths({Value}); }
  /// The path that relative paths are joined to; kept normalised, without a leading backslash.
  const std::string& CurrentPath() const { return currentPath_; }
  /// Sets it to Value taken from the top.
  void SetCurrentPath(std::string_view Value) { currentPath_ = JoinPaths({Value}); }
  /// Moves it as a relative path would: ".." goes up one segment, "\X" starts from the top.
  void ChangeCurrentPath(std::string_view Path) { currentPath_ = JoinPaths({currentPath_, Path}); }

  /// The options object, owned by the storage and kept for its whole life.
  TCustomAppStorageOptions& StorageOptions() const { return *storageOptions_; }
  /// Copies the given options into this storage's own options object, which it always keeps.
  void SetStorageOptions(const TCustomAppStorageOptions* Value);
  /// The sub-storages, owned by the storage.
  TAppSubStorages& SubStorages() const { return *subStorages_; }
  /// Whether Other keeps a part of this storage's tree, directly or through its own sub-storages.
  bool ReachesStorage(const TCustomAppStorage* Other) const;

  /// Translates property names for a caller that stores the properties of objects; the library
  /// itself never calls it.
  const TAppStoragePropTranslateEvent& OnTranslatePropertyName() const { return onTranslatePropertyName_; }
  /// Sets what OnTranslatePropertyName gives; the storage keeps a copy.
  void SetOnTranslatePropertyName(TAppStoragePropTranslateEvent Value) { onTranslatePropertyName_ = std::move(Value); }
  /// Encrypts every text a write stores inside a value-coding bracket (see EncryptValueText).
  const TAppStorageCryptEvent& OnEncryptPropertyValue() const { return onEncryptPropertyValue_; }
  /// Sets what OnEncryptPropertyValue gives; the storage keeps a copy.
  void SetOnEncryptPropertyValue(TAppStorageCryptEvent Value) { onEncryptPropertyValue_ = std::move(Value); }
  /// Decrypts every text a read fetches inside a value-coding bracket (see DecryptValueText).
  const TAppStorageCryptEvent& OnDecryptPropertyValue() const { return onDecryptPropertyValue_; }
  /// Sets what OnDecryptPropertyValue gives; the storage keeps a copy.
  void SetOnDecryptPropertyValue(TAppStorageCryptEvent Value) { onDecryptPropertyValue_ = std::move(Value); }

  /// The number of open value-coding brackets. The value-text hooks act only inside a
  /// value-coding bracket.
  std::int32_t ValueCodingDepth() const { return valueCodingDepth_; }
  /// Opens a value-coding bracket.
  void BeginValueCoding() { ++valueCodingDepth_; }
  /// Closes a value-coding bracket; with none open, nothing happens.
  void EndValueCoding();

  /// Whether every change is written to the medium at once (outside update brackets).
  bool AutoFlush() const { return autoFlush_; }
  /// Sets what AutoFlush gives.
  void SetAutoFlush(bool Value) { autoFlush_ = Value; }
  /// Whether every access reads the medium again first (outside update brackets).
  bool AutoReload() const { return autoReload_; }
  /// Sets what AutoReload gives.
  void SetAutoReload(bool Value) { autoReload_ = Value; }

  /// The number of open update brackets. Inside an update bracket neither automatic reloads nor
  /// automatic flushes happen; closing the outermost bracket flushes when a flush is due.
  std::int32_t UpdateDepth() const { return updateDepth_; }
  /// Whether an update bracket is open.
  bool InUpdate() const { return updateDepth_ != 0; }
  /// Opens an update bracket.
  void BeginUpdate() { ++updateDepth_; }
  /// Closes an update bracket, flushing when it was the outermost and a flush is due; with none
  /// open, nothing happens.
  void EndUpdate();

  /// Whether writes are dropped: the stored flag, or'ed with the medium's state outside design
  /// mode.
  bool ReadOnly() const;
  /// Sets the stored flag of ReadOnly.
  void SetReadOnly(bool Value) { readOnly_ = Value; }

  // ---- Virtual operations -------------------------------------------------------------------
  /// The options class of this storage class; a descendant with options of its own overrides it
  /// and passes the same to the constructor.
  virtual TAppStorageOptionsClass OptionsClass() const;
  /// Splits the full key path of P at its last backslash.
  virtual void SplitPath(std::string_view P, std::string& Key, std::string& ValueName) const;

  // Backend primitives. P is a path on this storage as ResolvePath hands it over.
  /// Replaces the entries of Strings with the names of the folders below P.
  virtual void ListFolders(std::string_view P, TStringList& Strings) = 0;
  /// Replaces the entries of Strings with the names of the values below P; with ListsAsValues,
  /// a list's bookkeeping is left out.
  virtual void ListValues(std::string_view P, TStringList& Strings, bool ListsAsValues) = 0;
  /// Whether P leads to a folder; with ListIsValue, a list is a value.
  virtual bool PathIsFolder(std::string_view P, bool ListIsValue) = 0;
  /// Whether anything is stored at P.
  virtual bool EntryExists(std::string_view P) = 0;
  /// Whether a value is stored at P.
  virtual bool ValueExists(std::string_view P) = 0;
  /// Removes the value at P; nothing happens where there is none.
  virtual void RemoveValue(std::string_view P) = 0;
  /// Removes the folder at P with everything below it; nothing happens where there is none.
  virtual void RemoveFolder(std::string_view P) = 0;
  /// The integer stored at P; for a missing value Default, or the backend's error where
  /// DefaultIfValueNotExists is off.
  virtual std::int32_t FetchInteger(std::string_view P, std::int32_t Default) = 0;
  /// Stores an integer at P, making what is missing on the way.
  virtual void StoreInteger(std::string_view P, std::int32_t Value) = 0;
  /// The float stored at P in the backend's own form; a missing value as for FetchInteger.
  virtual long double FetchFloat(std::string_view P, long double Default) = 0;
  /// Stores a float at P in the backend's own form.
  virtual void StoreFloat(std::string_view P, long double Value) = 0;
  /// The text stored at P, as stored (coded inside a value-coding bracket); a missing value as for
  /// FetchInteger.
  virtual std::string FetchString(std::string_view P, std::string_view Default) = 0;
  /// Stores a text at P as it is given.
  virtual void StoreString(std::string_view P, std::string_view Value) = 0;
  /// Copies at most BufSize bytes of the binary value at P into Buffer; returns how many.
  virtual std::int32_t FetchBinary(std::string_view P, void* Buffer, std::int32_t BufSize) = 0;
  /// Stores BufSize bytes from Buffer as the binary value at P.
  virtual void StoreBinary(std::string_view P, const void* Buffer, std::int32_t BufSize) = 0;
  /// The date-time stored at P; the base reads it as a float.
  virtual TDateTime FetchDateTime(std::string_view P, TDateTime Default);
  /// Stores a date-time at P; the base stores it as a float.
  virtual void StoreDateTime(std::string_view P, TDateTime Value);
  /// The boolean stored at P; the base reads an integer, 0 being false.
  virtual bool FetchBoolean(std::string_view P, bool Default);
  /// Stores a boolean at P; the base stores the integer 1 or 0.
  virtual void StoreBoolean(std::string_view P, bool Value);
  // Option-aware access on a path already routed to this storage.
  /// ReadInteger's read on this storage: the frame that applies DefaultIfValueNotExists and
  /// DefaultIfReadConvertError around TryFetchInteger and FetchInteger.
  virtual std::int32_t ReadIntegerAt(std::string_view P, std::int32_t Default);
  /// WriteInteger's write on this storage.
  virtual void WriteIntegerAt(std::string_view P, std::int32_t Value);
  /// ReadFloat's read on this storage.
  virtual long double ReadFloatAt(std::string_view P, long double Default);
  /// WriteFloat's write on this storage.
  virtual void WriteFloatAt(std::string_view P, long double Value);
  /// ReadString's read on this storage, with the decryption of value coding.
  virtual std::string ReadStringAt(std::string_view P, std::string_view Default);
  /// WriteString's write on this storage, with the encryption of value coding.
  virtual void WriteStringAt(std::string_view P, std::string_view Value);
  /// ReadBinary's read on this storage.
  virtual std::int32_t ReadBinaryAt(std::string_view P, void* Buffer, std::int32_t BufSize);
  /// WriteBinary's write on this storage.
  virtual void WriteBinaryAt(std::string_view P, const void* Buffer, std::int32_t BufSize);
  /// ReadDateTime's read on this storage.
  virtual TDateTime ReadDateTimeAt(std::string_view P, TDateTime Default);
  /// WriteDateTime's write on this storage.
  virtual void WriteDateTimeAt(std::string_view P, TDateTime Value);
  /// ReadBoolean's read on this storage.
  virtual bool ReadBooleanAt(std::string_view P, bool Default);
  /// WriteBoolean's write on this storage.
  virtual void WriteBooleanAt(std::string_view P, bool Value);
  /// ReadEnumeration's read on this storage. Default and Value point to a value of the described
  /// type, of that type's width.
  virtual void ReadEnumerationAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Default, void* Value);
  /// WriteEnumeration's write on this storage.
  virtual void WriteEnumerationAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Value);
  /// ReadSet's read on this storage. Default and Value point to sets of the described set type.
  virtual void ReadSetAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Default, void* Value);
  /// WriteSet's write on this storage.
  virtual void WriteSetAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Value);

  /// Whether the medium refuses writes; none here.
  virtual bool MediumReadOnly() const { return false; }
  /// Writes the content to the medium; nothing to write here.
  virtual void Flush() {}
  /// Reads the content from the medium again; nothing to read here.
  virtual void Reload() {}
  /// Whether an access reloads first: with AutoReload, outside update brackets.
  virtual bool ShouldReload() const { return autoReload_ && !InUpdate(); }
  /// Whether a change flushes at once: with AutoFlush, outside update brackets.
  virtual bool ShouldFlush() const { return autoFlush_ && !InUpdate(); }
  /// The value name of a character set's member C in the folder form of a set: "Char_" and the
  /// character for '!' to 'z', else "Char#" and its code.
  virtual std::string CharElementName(char C) const;
  /// The value name of an integer set's member N in the folder form of a set: "Int_" and N.
  virtual std::string IntElementName(std::int32_t N) const;

protected:
  // For backends and descendants.
  /// Reloads when ShouldReload says so; a backend calls it before it touches its content. The
  /// memory-file base reloads a shared file by merging (see TCustomAppMemoryFileStorage).
  virtual void ReloadIfDue();
  /// Flushes when ShouldFlush says so; a backend calls it after it changed its content.
  void FlushIfDue();
  /// The outgoing value text: through OnEncryptPropertyValue and into MIME Base64, while value
  /// coding is on and the event is assigned; else Text unchanged.
  std::string EncryptValueText(std::string_view Text) const;
  /// The incoming value text: out of MIME Base64 and through OnDecryptPropertyValue, likewise.
  std::string DecryptValueText(std::string_view Text) const;
  /// Whether the folder P is a list: it holds a value named Count. ListExists looks in this
  /// storage only (P already routed).
  bool ListExists(std::string_view P);
  /// Whether Name names a list item: "Item" (in any letter case) and a digit, then anything.
  static bool IsListItemName(std::string_view Name);

  /// The first two steps of the read frame: whether a value exists at P and, when it does, the
  /// Fetch primitive's answer for it (with Default, Value's starting value for integers; for
  /// strings coded as stored texts are). The base calls ValueExists, then the Fetch primitive.
  /// A backend may answer both in one look-up, but only where both operations in force are its
  /// own and no hook the base would call is set: a descendant that overrides ValueExists or a
  /// Fetch primitive must meet them here as the frame calls them.
  virtual bool TryFetchInteger(std::string_view P, std::int32_t& Value);
  /// TryFetchInteger for texts: FetchString's answer, Default going to it coded as stored texts
  /// are.
  virtual bool TryFetchString(std::string_view P, std::string_view Default, std::string& Value);

  /// Reloads once the properties are loaded, unless inside an update bracket.
  void Loaded() override;
  /// Drops the sub-storage items of a storage that goes away.
  void Notification(TComponent& Component, TOperation Operation) override;
  /// Flush for destructors: never throws, drops what fails. Flushes once per object: the bases'
  /// destructors that call it again do nothing.
  void FlushOnDestroy() noexcept;

  /// Two strings for the path work of one operation, lent by the storage with the room they had
  /// the last time, so that reading or writing an existing value builds its paths without
  /// allocating. An operation that a hook starts inside another on the same storage gets a pair
  /// of its own.
  class TPathScratch {
  public:
    /// Borrows a pair from Storage for the life of this object.
    explicit TPathScratch(const TCustomAppStorage& Storage) : storage_(Storage) {
      if (storage_.scratchInUse_ == storage_.scratch_.size()) storage_.scratch_.push_back(std::make_unique<Pair>());
      pair_ = storage_.scratch_[storage_.scratchInUse_++].get();
    }
    /// Gives the pair back.
    ~TPathScratch() { --storage_.scratchInUse_; }
    /// Not copyable: one borrower per pair.
    TPathScratch(const TPathScratch&) = delete;
    /// Not copyable: one borrower per pair.
    TPathScratch& operator=(const TPathScratch&) = delete;

    /// The first string, holding what its last borrower left.
    std::string& First() { return pair_->first; }
    /// The second string, holding what its last borrower left.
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

  /// The routing of the public forms: Op(target, target path) on the storage that keeps Path;
  /// a write does nothing when that storage is read-only.
  template <class Op>
  decltype(auto) ReadRouted(std::string_view Path, Op&& Read) {
    TCustomAppStorage* target = nullptr;
    TPathScratch scratch(*this);
    std::string& targetPath = scratch.First();
    ResolvePath(Path, target, targetPath);
    return Read(*target, std::string_view(targetPath));
  }
  /// ReadRouted for a write, which does nothing when the target storage is read-only.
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
// Storages kept in memory and in one file.

/// The folder a memory-file storage's file lies in.
enum TFileLocation : std::uint8_t {
  flCustom,      ///< the name as given, or as OnGetFileName changes it
  flWindows,     ///< the system's configuration folder
  flTemp,        ///< the folder for temporary files
  flExeFile,     ///< the folder of the running program
  flUserFolder,  ///< the user's application-data folder
};

/// Changes, in place, the file name a storage with the location flCustom uses.
using TAppStorageGetFileNameEvent = std::function<void(TCustomAppStorage& Sender, std::string& FileName)>;
/// Tells a program which values another writer of its shared file added, changed or removed: each
/// value path once, from the top of the storage ("Folder\\Value", which ReadString takes as it
/// is while CurrentPath is empty), sorted. A value is an element without elements below it, so a
/// folder that another writer emptied shows as a value of its own.
using TAppStorageExternalChangeEvent =
    std::function<void(TCustomAppStorage& Sender, const std::vector<std::string>& Paths)>;

class TSharedFileState;

/// The base of storages that keep their whole content in memory and load it from, and save it to,
/// one file: the file name and the folder it is relative to, the read-only state of the file, the
/// first load, and the flush-then-reload that follows every change of the file's identity.
class KORVANE_STORAGE_EXPORT TCustomAppMemoryFileStorage : public TCustomAppStorage {
public:
  /// As TCustomAppStorage's constructor; the file lies beside the program (flExeFile) until
  /// told otherwise, and nothing is loaded before the first access.
  explicit TCustomAppMemoryFileStorage(TAppStorageOptionsClass OptionsClass = nullptr);
  /// Gives up the shared file's lock companion; writes nothing (see TCustomAppStorage's destructor).
  ~TCustomAppMemoryFileStorage() override;
  const char* ClassName() const override { return "TCustomAppMemoryFileStorage"; }

  /// The name as set, with the default extension added to a name that has none. Changing the
  /// name, the location or the name event writes the content to the old file and loads the new
  /// one, except while the component is loaded from a stream or inside an update bracket.
  const std::string& FileName() const { return fileName_; }
  /// Sets FileName: writes the content to the old file (unless its load failed), then loads the
  /// new one; raises what that Flush and Reload raise.
  void SetFileName(std::string_view Value);
  /// The folder the file lies in; flCustom takes FileName as it is.
  TFileLocation Location() const { return location_; }
  /// Sets Location; the file changes as with SetFileName.
  void SetLocation(TFileLocation Value);
  /// Changes the file name used with flCustom (see CustomFileName).
  const TAppStorageGetFileNameEvent& OnGetFileName() const { return onGetFileName_; }
  /// Sets what OnGetFileName gives; the file changes as with SetFileName. The storage keeps a
  /// copy.
  void SetOnGetFileName(TAppStorageGetFileNameEvent Value);

  /// The full file name; empty when there is no file.
  std::string ResolvedFileName();
  /// Whether Reload has run at least once.
  bool LoadedOnce() const { return loadedOnce_; }
  /// Whether the content holds only part of what a load should have brought: the last load
  /// failed, and neither a later load succeeded nor the file's identity changed since. Such a
  /// content is never written over the file.
  bool LoadFailed() const { return loadFailed_; }

  /// The file's read-only attribute as last seen (on a change of name and on Reload).
  bool MediumReadOnly() const override { return mediumReadOnly_; }
  /// Marks the content loaded and looks at the file's attribute; descendants load the content
  /// after calling this.
  void Reload() override;
  /// The first access loads the content; later ones only with AutoReload, or, with SharedFile,
  /// when another writer has committed since (one memory load; while no writer has made the
  /// lock companion yet, a try to open it; with AutoReload as well, the whole test of
  /// CheckForChanges).
  bool ShouldReload() const override;

  // ---- Several processes on one file ------------------------------------------------------
  // With SharedFile set, several processes (and several storages of one process) may keep one
  // file. A commit takes the file's lock, brings in what others committed since this storage
  // last read the file, puts this storage's own pending changes on top (per value: the last
  // writer wins, values only others wrote stay) and replaces the file whole. The lock lives on
  // a companion file "<file>.lock" beside it, which is never deleted; the system drops the lock
  // when its holder dies. Off (the default), nothing of this happens and nothing is locked.
  //
  // Pending changes are what the backend's changing primitives did since the last commit: values
  // written, values removed, folders removed, and lists (a folder whose Count was written goes
  // whole, items included). Changes made to the content by other means (the backend's own
  // objects, SetStoreText) are not pending: they reach the file only with a commit that finds
  // the file unchanged, and a commit that merges drops them.

  /// Whether the file is shared with other writers. Off by default.
  bool SharedFile() const { return sharedFile_; }
  /// Sets SharedFile. Set it before the file is bound: once a file is loaded, changing it raises
  /// EQuilAppStorageError.
  void SetSharedFile(bool Value);
  /// How long a commit waits for another holder of the file's lock, in milliseconds (5000 by
  /// default). Past it, Flush and Transaction raise EQuilAppStorageError naming the file; the
  /// file is untouched and every pending change stays.
  std::int32_t LockTimeout() const { return lockTimeout_; }
  /// Sets LockTimeout; a negative value counts as 0 (one try).
  void SetLockTimeout(std::int32_t Value) { lockTimeout_ = Value < 0 ? 0 : Value; }

  /// Runs Body as one atomic read-change-write: takes the file's lock, brings the content up to
  /// date, runs Body (its reads see the file as it is, its writes are pending), and commits once
  /// (Flush). No other writer commits in between. When Body raises, or the commit at its end
  /// does, nothing of it is written, the content returns to what it was before Body (the file's
  /// state and the changes pending before the call), and the exception reaches the caller. A
  /// lock not taken within LockTimeout raises before Body runs. Inside Body, Flush and automatic
  /// flushes wait for the end of the Transaction, and a nested Transaction joins this one.
  /// Without SharedFile the same holds within this process: pending changes are flushed first,
  /// a raising Body reloads the file. On a read-only storage Body just runs.
  void Transaction(const std::function<void()>& Body);
  /// Looks whether another writer changed the file since this storage last read or wrote it, and
  /// if so reloads it, keeping the pending changes, and fires OnExternalChange. Returns whether
  /// it reloaded. Cheap when nothing changed: no read of the file (but for a file changed within
  /// the last two seconds, whose time and size cannot tell a same-size rewrite: that one is
  /// compared by a hash of its content). False without SharedFile, inside a Transaction or an
  /// update bracket. A storage not loaded yet loads, and gives true.
  bool CheckForChanges();
  /// Blocks until another writer changes the file (then as CheckForChanges) or TimeoutMs passes.
  /// Waits on the system's notifications about the file's folder, without polling where the
  /// system has them (where it has none, as on network file systems for other hosts' changes,
  /// it looks ten times a second). Returns whether it reloaded. A storage not loaded yet loads
  /// first. False at once without SharedFile, without a file name, or inside a Transaction.
  bool WaitForChange(std::int32_t TimeoutMs);
  /// Fired after a reload that brought in other writers' changes, with every value path that
  /// they added, changed or removed (never this storage's own writes, pending or committed). A
  /// commit fires it once its lock is released; an access that reloads fires it before it goes
  /// on. Unassigned, no list of changes is made.
  const TAppStorageExternalChangeEvent& OnExternalChange() const { return onExternalChange_; }
  /// Sets what OnExternalChange gives; the storage keeps a copy.
  void SetOnExternalChange(TAppStorageExternalChangeEvent Value) { onExternalChange_ = std::move(Value); }

  /// The whole content as text.
  virtual std::string GetStoreText() = 0;
  /// Replaces the whole content by the content Value describes.
  virtual void SetStoreText(const std::string& Value) = 0;
  /// Added to a file name that has no extension; none here.
  virtual std::string FileExtension() const { return {}; }
  /// The name used with flCustom: FileName, as OnGetFileName changes it.
  virtual std::string CustomFileName();

protected:
  /// With SharedFile, reloads by merging: the pending changes stay on top of what the file now
  /// holds, and OnExternalChange hears what others changed. Else as the base.
  void ReloadIfDue() override;

  // What a backend's changing primitives tell the shared mode, each after its change; P as the
  // primitive got it. Nothing happens without SharedFile, or while the storage replays its own
  // pending changes.
  /// The value at P was written.
  void NoteValueWritten(std::string_view P) {
    if (sharedFile_) NotePendingChange(TPendingChangeKind::pcValueWritten, P);
  }
  /// The value at P was removed.
  void NoteValueRemoved(std::string_view P) {
    if (sharedFile_) NotePendingChange(TPendingChangeKind::pcValueRemoved, P);
  }
  /// The folder at P was removed with everything below it.
  void NoteFolderRemoved(std::string_view P) {
    if (sharedFile_) NotePendingChange(TPendingChangeKind::pcFolderRemoved, P);
  }

  /// Whether the storage reloads to merge (see SharedFile): a backend's Reload loads then even
  /// inside an update bracket, where it otherwise keeps the content.
  bool ReloadingToMerge() const;

  /// A backend's Flush calls this with SharedFile set, after its own checks (a file name, not
  /// read-only): runs Write, which replaces the file FileName whole, as a commit (see
  /// SharedFile). Does nothing inside a Transaction's Body, or when nothing is pending.
  void CommitShared(const std::string& FileName, const std::function<void()>& Write);

  /// Looks at the file's read-only attribute again (MediumReadOnly).
  void RefreshMediumReadOnly();
  /// Sets what LoadFailed gives: a backend marks a load that may stop part-way before it starts,
  /// and clears the mark when it succeeds.
  void SetLoadFailed(bool Value) { loadFailed_ = Value; }
  /// For a content replaced whole by other means than Reload: the first access must not load
  /// the file over it.
  void MarkLoadedOnce() { loadedOnce_ = true; }

private:
  // Flush to the old file, change what names the file, reload from the new one.
  template <class Change>
  void ChangeFileIdentity(Change change);

  // What a backend's changing primitive did (the Note... operations above).
  enum class TPendingChangeKind : std::uint8_t {
    pcValueWritten,   ///< a value was written
    pcValueRemoved,   ///< a value was removed
    pcFolderRemoved,  ///< a folder was removed with everything below it
  };
  void NotePendingChange(TPendingChangeKind Kind, std::string_view P);
  friend class TSharedFileState;

  std::string fileName_;
  TFileLocation location_ = flExeFile;
  TAppStorageGetFileNameEvent onGetFileName_;
  bool mediumReadOnly_ = false;
  bool loadedOnce_ = false;
  bool loadFailed_ = false;
  bool sharedFile_ = false;
  std::int32_t lockTimeout_ = 5000;
  TAppStorageExternalChangeEvent onExternalChange_;
  // The lock, the file's last seen state and the pending changes; made when SharedFile is set.
  std::unique_ptr<TSharedFileState> shared_;
};

}  // namespace korvane
