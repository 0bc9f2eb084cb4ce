#pragma once
/// \file
/// The storage whose store is one XML document: every folder of a path is an element, every value
/// an element whose text is the value. TAppXMLFileStorage binds such a storage to one XML file.
///
/// Ownership: a storage owns its document (XmlDocument) and its options; the elements that
/// FindNode and ForceNode return belong to the document and live until the path is removed, the
/// content is reloaded or the storage goes.
///
/// Threads: as for every storage, one thread at a time per storage and the storages its
/// sub-storages lead to; separate storages on separate files may run on separate threads.
///
/// Errors: a file that cannot be read raises EFOpenError, a text that does not parse
/// ESimpleXMLError (with its place); a file that cannot be written raises EFOpenError,
/// EFCreateError or EWriteError and keeps its old content. A missing value while
/// DefaultIfValueNotExists is off, and listing a path that leads nowhere, raise EQuilException
/// "Path '%s' does not exists". A storage whose load failed never writes that part over its file.

#include "platform/Export.h"
#include "storage/AppStorage.h"
#include "xml/SimpleXml.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace korvane {

class TCustomAppXMLStorage;

/// The options of the XML storage: the text that replaces white space in element names, and three
/// switches that are views of the storage's document Options.
class KORVANE_XMLSTORAGE_EXPORT TAppXMLStorageOptions : public TAppStorageOptions {
public:
  /// The defaults of TAppStorageOptions, no white-space replacement and no owning storage.
  TAppXMLStorageOptions() = default;
  const char* ClassName() const override { return "TAppXMLStorageOptions"; }

  /// Also copies WhiteSpaceReplacement and, between two storages' options, the three switches.
  void Assign(const TPersistent& Source) override;

  /// What stands for each white-space character of a name; empty, a name with white space is
  /// refused.
  const std::string& WhiteSpaceReplacement() const { return whiteSpaceReplacement_; }
  /// Raises EQuilException when Value holds white space; the old value stays.
  void SetWhiteSpaceReplacement(std::string_view Value);

  /// Whether the document has sxoAutoEncodeValue. Without an owning storage the switches read
  /// false and ignore writes.
  bool AutoEncodeValue() const { return HasOption(sxoAutoEncodeValue); }
  /// Sets or clears the document's sxoAutoEncodeValue.
  void SetAutoEncodeValue(bool Value) { SetOption(sxoAutoEncodeValue, Value); }
  /// Whether the document has sxoAutoEncodeEntity.
  bool AutoEncodeEntity() const { return HasOption(sxoAutoEncodeEntity); }
  /// Sets or clears the document's sxoAutoEncodeEntity.
  void SetAutoEncodeEntity(bool Value) { SetOption(sxoAutoEncodeEntity, Value); }
  /// Whether the document has sxoAutoIndent (a new storage's document has it, and only it).
  bool AutoIndent() const { return HasOption(sxoAutoIndent); }
  /// Sets or clears the document's sxoAutoIndent.
  void SetAutoIndent(bool Value) { SetOption(sxoAutoIndent, Value); }

  /// The storage whose document the switches show; the storage sets itself here. A back
  /// reference.
  TCustomAppXMLStorage* OwningStorage() const { return owningStorage_; }
  /// Sets what OwningStorage gives.
  void SetOwningStorage(TCustomAppXMLStorage* Value) { owningStorage_ = Value; }

private:
  bool HasOption(TSimpleXMLOption Option) const;
  void SetOption(TSimpleXMLOption Option, bool Value);

  std::string whiteSpaceReplacement_;
  TCustomAppXMLStorage* owningStorage_ = nullptr;
};

/// The storage whose store is one XML document (XmlDocument): every folder of a path is an
/// element, every value an element whose text is the value, below a root element named
/// RootNodeName.
class KORVANE_XMLSTORAGE_EXPORT TCustomAppXMLStorage : public TCustomAppMemoryFileStorage {
public:
  /// A descendant that overrides OptionsClass passes the same class here, as for every storage;
  /// it must make a TAppXMLStorageOptions or a descendant of that, else EQuilAppStorageError.
  /// nullptr stands for TAppXMLStorageOptions. The document starts with sxoAutoIndent only and a
  /// root named "Configuration".
  explicit TCustomAppXMLStorage(TAppStorageOptionsClass OptionsClass = nullptr);
  /// Releases the document; writes nothing (see TCustomAppStorage's destructor).
  ~TCustomAppXMLStorage() override;
  const char* ClassName() const override { return "TCustomAppXMLStorage"; }

  /// The document that holds the content, owned by the storage.
  TSimpleXML& XmlDocument() const { return *xmlDocument_; }
  /// The options object, owned by the storage: always a TAppXMLStorageOptions.
  TAppXMLStorageOptions& StorageOptions() const {
    return static_cast<TAppXMLStorageOptions&>(TCustomAppStorage::StorageOptions());
  }

  /// The name of the document's root element. Setting it renames the root and makes it the first
  /// segment of every full key path; the empty text raises EPropertyError.
  std::string_view RootNodeName() const { return xmlDocument_->Root().Name(); }
  /// Sets what RootNodeName gives; raises EPropertyError for the empty text and what
  /// ValidNodeName raises.
  void SetRootNodeName(std::string_view Value);

  /// The document's OnEncodeValue.
  const TSimpleXMLEncodeEvent& OnEncodeValue() const { return xmlDocument_->OnEncodeValue(); }
  /// Sets the document's OnEncodeValue.
  void SetOnEncodeValue(TSimpleXMLEncodeEvent Value) { xmlDocument_->SetOnEncodeValue(std::move(Value)); }
  /// The document's OnDecodeValue.
  const TSimpleXMLEncodeEvent& OnDecodeValue() const { return xmlDocument_->OnDecodeValue(); }
  /// Sets the document's OnDecodeValue.
  void SetOnDecodeValue(TSimpleXMLEncodeEvent Value) { xmlDocument_->SetOnDecodeValue(std::move(Value)); }

  /// Name fit to be an element name: white space replaced by WhiteSpaceReplacement. Raises
  /// EQuilException when there is white space and no replacement, and for a name that the file
  /// could not give back (empty, holding '<', '>', '/' or ':', or opening with '!' or '?').
  std::string ValidNodeName(std::string_view Name) const;
  /// The element a folder path leads to, or none; it belongs to the document. Reading never
  /// creates anything.
  TSimpleXMLElem* FindNode(std::string_view Path);
  /// The same, creating the elements that are missing. Raises what ValidNodeName raises; the
  /// elements made before the offending segment stay.
  TSimpleXMLElem* ForceNode(std::string_view Path);

  /// Two uppercase hexadecimal digits per byte.
  static std::string BufferToHex(const void* Buffer, std::int32_t Count);
  /// Fills at most Size bytes from pairs of hexadecimal digits (an odd text gets a leading 0) and
  /// returns how many; a pair that is no hexadecimal number raises EConvertError.
  static std::int32_t HexToBuffer(std::string_view Text, void* Buffer, std::int32_t Size);

  TAppStorageOptionsClass OptionsClass() const override;
  /// As the base splits it, with white space in the value name replaced (ValidNodeName); a path
  /// without a backslash keeps P as its key.
  void SplitPath(std::string_view P, std::string& Key, std::string& ValueName) const override;
  /// Every child of P, folders and values alike, in document order. Raises EQuilException
  /// "Path '%s' does not exists" for a path that leads nowhere.
  void ListFolders(std::string_view P, TStringList& Strings) override;
  /// The children of P; with ListsAsValues, a list's Count and item entries are left out. Raises
  /// as ListFolders does.
  void ListValues(std::string_view P, TStringList& Strings, bool ListsAsValues) override;
  /// An element with child elements is a folder, one without is a value; with ListIsValue, a list
  /// (an element with a Count child) is a folder only when it holds more than its bookkeeping.
  bool PathIsFolder(std::string_view P, bool ListIsValue) override;
  /// Whether an element, folder or value, is at P.
  bool EntryExists(std::string_view P) override;
  /// Whether an element, folder or value, is at P.
  bool ValueExists(std::string_view P) override;
  /// Removes the last element of the value's name in its folder, with what is below it.
  void RemoveValue(std::string_view P) override;
  /// Removes the element at P with what is below it; the root element is emptied instead.
  void RemoveFolder(std::string_view P) override;
  /// The element's text as a decimal or hexadecimal number, its low 32 bits; a text that is no
  /// number reads as -1.
  std::int32_t FetchInteger(std::string_view P, std::int32_t Default) override;
  /// Stores Value in decimal.
  void StoreInteger(std::string_view P, std::int32_t Value) override;
  /// Floats are the ten bytes of the 80-bit extended value in memory order, in hexadecimal. A
  /// text too short for that reads as Default.
  long double FetchFloat(std::string_view P, long double Default) override;
  /// Stores the ten bytes of Value's 80-bit extended form in hexadecimal.
  void StoreFloat(std::string_view P, long double Value) override;
  /// The element's text.
  std::string FetchString(std::string_view P, std::string_view Default) override;
  /// Makes the text the element's text.
  void StoreString(std::string_view P, std::string_view Value) override;
  /// Binary values are their bytes in hexadecimal (HexToBuffer).
  std::int32_t FetchBinary(std::string_view P, void* Buffer, std::int32_t BufSize) override;
  /// Stores the bytes in hexadecimal (BufferToHex).
  void StoreBinary(std::string_view P, const void* Buffer, std::int32_t BufSize) override;
  /// Booleans are "-1" and "0".
  bool FetchBoolean(std::string_view P, bool Default) override;
  /// Stores "-1" for true, "0" for false.
  void StoreBoolean(std::string_view P, bool Value) override;
  /// The document's text, as a write to the file would make it.
  std::string GetStoreText() override;
  /// A text that does not parse raises the parser's error and marks the content as a failed load.
  void SetStoreText(const std::string& Value) override;
  /// "xml".
  std::string FileExtension() const override { return "xml"; }
  /// A character that cannot stand in an element name, that would split the path, or whose name
  /// would match its capital's (element names ignore case) goes by its code, as the characters
  /// outside '!'..'z' do.
  std::string CharElementName(char C) const override {
    if (C == '<' || C == '>' || C == '/' || C == ':' || C == '\\' || (C >= 'a' && C <= 'z'))
      return "Char#" + std::to_string(static_cast<unsigned char>(C));
    return TCustomAppMemoryFileStorage::CharElementName(C);
  }

protected:
  /// One walk for ValueExists and the Fetch primitive, where both are this library's own.
  bool TryFetchInteger(std::string_view P, std::int32_t& Value) override;
  /// One walk for ValueExists and FetchString, where both are this library's own and no
  /// encryption is in force.
  bool TryFetchString(std::string_view P, std::string_view Default, std::string& Value) override;
  /// Whether this object is exactly one of the library's XML storages, so that every primitive in
  /// force is the one this file defines. A descendant, whatever it overrides, takes the general
  /// road through its virtual operations.
  bool IsOwnType() const;

  /// After a load: takes element names that the option encoding values encoded on writing back to
  /// the names they were written from.
  void DecodeLoadedNames();

private:
  // The element of the value at P, or none; walks the path only, after the reload that is due
  // (FindNode's), so each primitive that starts with it reads the file at most once.
  TSimpleXMLElem* FindValue(std::string_view P);
  // FindNode and ForceNode without their reload, for a primitive that has made the reload that
  // is due when it started: with AutoReload, one whole-file read per primitive.
  TSimpleXMLElem* FindLoadedNode(std::string_view Path);
  TSimpleXMLElem* ForceLoadedNode(std::string_view Path);
  // The element of the value at P, created with its folders when missing; after the reload.
  TSimpleXMLElem& ForceValue(std::string_view P);
  // The element of the value at P for a read, or none when the default applies.
  TSimpleXMLElem* FetchElem(std::string_view P);
  // The children of P, by ListFolders and ListValues; with ListsAsValues, a list's Count and
  // item entries are left out.
  void ListChildren(std::string_view P, TStringList& Strings, bool ListsAsValues);
  // Walks the segments of Path from the root with next(element, name); Cacheable says whether
  // the result may be remembered (no name was rewritten on the way).
  template <class Walk>
  TSimpleXMLElem* WalkPath(std::string_view Path, Walk&& next, bool& Cacheable);
  // The folder element last found for lastFolderPath_, while no tree has changed since.
  TSimpleXMLElem* CachedFolder(std::string_view Path) const;
  void RememberFolder(std::string_view Path, TSimpleXMLElem* Folder);

  std::unique_ptr<TSimpleXML> xmlDocument_;
  // Sibling values (i\Name, i\Include, ...) are read and written one after another: the folder
  // they share is found once. Any change to any tree's shape drops it (XmlTreeChangeCount).
  std::string lastFolderPath_;
  TSimpleXMLElem* lastFolder_ = nullptr;
  std::uint64_t lastFolderChange_ = 0;
  // Where the last folder was found in its parent's list: the next folder is looked for after it
  // first. Only a guess; it never changes what is found.
  int folderHint_ = -1;
};

/// The XML storage bound to one file: Reload reads the file into the document, Flush writes the
/// document into the file.
class KORVANE_XMLSTORAGE_EXPORT TAppXMLFileStorage : public TCustomAppXMLStorage {
public:
  /// As TCustomAppXMLStorage's constructor; the file is read on the first access.
  explicit TAppXMLFileStorage(TAppStorageOptionsClass OptionsClass = nullptr) : TCustomAppXMLStorage(OptionsClass) {}
  /// Writes the file (unless read-only or after a failed load), then releases the document.
  ~TAppXMLFileStorage() override;
  const char* ClassName() const override { return "TAppXMLFileStorage"; }

  /// Writes the whole document to the file, making missing folders; the file holds the old
  /// content or the new one, complete. Nothing happens without a file name or while read-only.
  /// With SharedFile it commits: the pending changes go on top of what the file holds now, under
  /// the file's lock (see TCustomAppMemoryFileStorage::SharedFile).
  /// Leaves the file alone and raises: EQuilAppStorageError after a failed load, for a value
  /// holding '<' or an attribute value holding both quote characters while no encoding is set,
  /// and for elements nested so deep that AutoIndent would write more than 256 MiB of indentation;
  /// EFOpenError when the file has become read-only since it was loaded.
  void Flush() override;
  /// Reads the whole file into the document; an absent file empties the root element (its name
  /// and the prolog stay). A file that cannot be read raises EFOpenError, one that does not parse
  /// the parser's error.
  void Reload() override;

private:
  // Flush's write: the checks of the document, then the file replaced whole.
  void WriteDocument(const std::string& fileName);
};

}  // namespace korvane
