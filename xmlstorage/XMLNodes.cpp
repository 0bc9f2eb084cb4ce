// The XML storage's tree: element names, walking and forcing paths, existence, removal, listing.

#include "xmlstorage/AppXMLStorage.h"

#include "platform/Text.h"
#include "storage/PathSegments.h"
#include "storage/StorageErrors.h"
#include "xml/TagNames.h"

#include <vector>

namespace korvane {
namespace {

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool HasWhiteSpace(std::string_view name) {
  for (char c : name)
    if (IsWhiteSpace(c)) return true;
  return false;
}

// Whether the writer's tag for an element of this name reads back as the same name wherever the
// element stands: by the reader's rule for the root, the strictest (white space never gets here:
// names have it replaced or are refused first; an element without a name is not written at all).
// A '<' stays out too: in XML text it opens markup.
bool NameFitsFile(std::string_view name) {
  return xmldetail::TagReadsBack({}, name, true) && name.find('<') == std::string_view::npos;
}

void CheckNewNodeName(std::string_view name) {
  if (!NameFitsFile(name)) throw EQuilException(Format("'%s' cannot be the name of an XML node", {name}));
}

// The child of parent named name (the last of equal names, case ignored), without creating the
// child list.
TSimpleXMLElem* Child(TSimpleXMLElem& parent, std::string_view name) {
  TSimpleXMLElems* children = parent.ChildrenIfAny();
  return children != nullptr ? children->Lookup(name) : nullptr;
}

// The same, trying the entry after position hint first and leaving the position found in hint:
// folders are mostly visited in order (entry 0, 1, 2, ...).
TSimpleXMLElem* Child(TSimpleXMLElem& parent, std::string_view name, int& hint) {
  TSimpleXMLElems* children = parent.ChildrenIfAny();
  return children != nullptr ? children->LookupNear(name, hint) : nullptr;
}

// The text of an expanded path for the tree operations, which name the empty path.
std::string TreePath(std::string expanded) { return expanded.empty() ? std::string("EmptyPath") : expanded; }

}  // namespace

TCustomAppXMLStorage::TCustomAppXMLStorage(TAppStorageOptionsClass OptionsClass)
    : TCustomAppMemoryFileStorage(OptionsClass != nullptr ? OptionsClass : &NewAppStorageOptions<TAppXMLStorageOptions>),
      xmlDocument_(std::make_unique<TSimpleXML>()) {
  // The switches of the options are views of this storage's document: other options cannot
  // serve.
  TCustomAppStorageOptions& options = TCustomAppMemoryFileStorage::StorageOptions();
  if (dynamic_cast<TAppXMLStorageOptions*>(&options) == nullptr)
    throw EQuilAppStorageError(
        Format("An XML storage needs options of the class TAppXMLStorageOptions, not %s", {options.ClassName()}));
  StorageOptions().SetOwningStorage(this);
  xmlDocument_->SetOptions(TSimpleXMLOptions{sxoAutoIndent});
  SetRootNodeName("Configuration");
}

// The document goes after this body; descendants that write it flush in their own destructor.
TCustomAppXMLStorage::~TCustomAppXMLStorage() = default;

TAppStorageOptionsClass TCustomAppXMLStorage::OptionsClass() const {
  return &NewAppStorageOptions<TAppXMLStorageOptions>;
}

void TCustomAppXMLStorage::SetRootNodeName(std::string_view Value) {
  if (Value.empty()) throw EPropertyError("The node must be given a name");
  std::string name = ValidNodeName(Value);
  CheckNewNodeName(name);
  xmlDocument_->Root().SetName(name);
  SetBasePath(Value);
}

std::string TCustomAppXMLStorage::ValidNodeName(std::string_view Name) const {
  if (!HasWhiteSpace(Name)) return std::string(Name);
  const std::string& replacement = StorageOptions().WhiteSpaceReplacement();
  if (replacement.empty())
    throw EQuilException(
        "XML Node names cannot contain white space and the WhiteSpaceReplacement property is empty. Please set the "
        "WhiteSpaceReplacementProperty to a non empty value.");
  std::string result;
  result.reserve(Name.size() + replacement.size() * 4);
  for (char c : Name) {
    if (IsWhiteSpace(c))
      result += replacement;
    else
      result += c;
  }
  return result;
}

template <class Walk>
TSimpleXMLElem* TCustomAppXMLStorage::WalkPath(std::string_view Path, Walk&& next, bool& Cacheable) {
  TSimpleXMLElem* node = &xmlDocument_->Root();
  bool first = true;
  std::string replaced;
  Cacheable = true;
  const bool walked = ForEachPathSegment(Path, [&](std::string_view piece) {
    if (piece.empty()) return true;
    // Most names need no replacement, and then no copy. A replaced name depends on an option
    // that can change, so its walk is not remembered.
    if (HasWhiteSpace(piece)) {
      replaced = ValidNodeName(piece);
      piece = replaced;
      Cacheable = false;
    }
    // The root's own name may lead the path once; ExpandPath puts it there.
    if (first && piece == node->Name()) {
      first = false;
      return true;
    }
    first = false;
    node = next(*node, piece);
    return node != nullptr;
  });
  return walked ? node : nullptr;
}

TSimpleXMLElem* TCustomAppXMLStorage::CachedFolder(std::string_view Path) const {
  if (lastFolder_ == nullptr || lastFolderChange_ != XmlTreeChangeCount() || Path != lastFolderPath_) return nullptr;
  return lastFolder_;
}

void TCustomAppXMLStorage::RememberFolder(std::string_view Path, TSimpleXMLElem* Folder) {
  lastFolderPath_.assign(Path);
  lastFolder_ = Folder;
  lastFolderChange_ = XmlTreeChangeCount();
}

TSimpleXMLElem* TCustomAppXMLStorage::FindNode(std::string_view Path) {
  ReloadIfDue();
  return FindLoadedNode(Path);
}

TSimpleXMLElem* TCustomAppXMLStorage::FindLoadedNode(std::string_view Path) {
  if (TSimpleXMLElem* cached = CachedFolder(Path)) return cached;
  try {
    bool cacheable = false;
    TSimpleXMLElem* node = WalkPath(
        Path, [this](TSimpleXMLElem& node, std::string_view name) { return Child(node, name, folderHint_); },
        cacheable);
    if (node != nullptr && cacheable) RememberFolder(Path, node);
    return node;
  } catch (const Exception&) {
    // A name that cannot be an element leads nowhere.
    return nullptr;
  }
}

TSimpleXMLElem* TCustomAppXMLStorage::ForceNode(std::string_view Path) {
  ReloadIfDue();
  return ForceLoadedNode(Path);
}

TSimpleXMLElem* TCustomAppXMLStorage::ForceLoadedNode(std::string_view Path) {
  if (TSimpleXMLElem* cached = CachedFolder(Path)) return cached;
  bool cacheable = false;
  TSimpleXMLElem* node = WalkPath(
      Path,
      [this](TSimpleXMLElem& node, std::string_view name) -> TSimpleXMLElem* {
        if (TSimpleXMLElem* child = Child(node, name, folderHint_)) return child;
        CheckNewNodeName(name);
        return &node.Children().Add(name);
      },
      cacheable);
  // The elements just made are the last of their names: the same walk finds them again.
  if (cacheable) RememberFolder(Path, node);
  return node;
}

void TCustomAppXMLStorage::SplitPath(std::string_view P, std::string& Key, std::string& ValueName) const {
  TCustomAppStorage::SplitPath(P, Key, ValueName);
  if (HasWhiteSpace(ValueName)) ValueName = ValidNodeName(ValueName);
  if (Key.empty()) Key.assign(P);
}

TSimpleXMLElem* TCustomAppXMLStorage::FindValue(std::string_view P) {
  TPathScratch scratch(*this);
  std::string& key = scratch.First();
  std::string& valueName = scratch.Second();
  SplitPath(P, key, valueName);
  TSimpleXMLElem* folder = FindNode(key);
  return folder != nullptr ? Child(*folder, valueName) : nullptr;
}

TSimpleXMLElem& TCustomAppXMLStorage::ForceValue(std::string_view P) {
  TPathScratch scratch(*this);
  std::string& key = scratch.First();
  std::string& valueName = scratch.Second();
  SplitPath(P, key, valueName);
  // A value name the file could not give back is refused before any folder is made for it.
  if (!NameFitsFile(valueName)) {
    TSimpleXMLElem* folder = FindLoadedNode(key);
    if (TSimpleXMLElem* value = folder != nullptr ? Child(*folder, valueName) : nullptr) return *value;
    CheckNewNodeName(valueName);
  }
  TSimpleXMLElem& folder = *ForceLoadedNode(key);
  if (TSimpleXMLElem* value = Child(folder, valueName)) return *value;
  // A new child of the folder changes no walk that leads to the folder itself: the folder stays
  // remembered across it.
  const bool remembered = CachedFolder(key) == &folder;
  TSimpleXMLElem& value = folder.Children().Add(valueName);
  if (remembered) lastFolderChange_ = XmlTreeChangeCount();
  return value;
}

bool TCustomAppXMLStorage::ValueExists(std::string_view P) { return FindValue(P) != nullptr; }

bool TCustomAppXMLStorage::EntryExists(std::string_view P) { return FindValue(P) != nullptr; }

void TCustomAppXMLStorage::RemoveValue(std::string_view P) {
  if (!ValueExists(P)) return;
  ReloadIfDue();
  std::string key;
  std::string valueName;
  SplitPath(P, key, valueName);
  if (TSimpleXMLElem* folder = FindLoadedNode(key)) {
    if (TSimpleXMLElems* children = folder->ChildrenIfAny()) children->Delete(valueName);
  }
  NoteValueRemoved(P);
  FlushIfDue();
}

void TCustomAppXMLStorage::RemoveFolder(std::string_view P) {
  ReloadIfDue();
  std::string path = ExpandPath(P);
  TSimpleXMLElem* node = FindLoadedNode(path.empty() ? P : std::string_view(path));
  if (node == nullptr) return;
  if (TSimpleXMLElem* parent = node->Parent()) {
    // By name, as the node was found: the last child of that name.
    parent->Children().Delete(node->Name());
  } else {
    // The root keeps its name.
    node->Clear();
  }
  NoteFolderRemoved(P);
  FlushIfDue();
}

// Not through ListValues: a descendant's ListValues answers for values, and ListFolders must not
// take its answer.
void TCustomAppXMLStorage::ListFolders(std::string_view P, TStringList& Strings) { ListChildren(P, Strings, false); }

void TCustomAppXMLStorage::ListValues(std::string_view P, TStringList& Strings, bool ListsAsValues) {
  ListChildren(P, Strings, ListsAsValues);
}

void TCustomAppXMLStorage::ListChildren(std::string_view P, TStringList& Strings, bool ListsAsValues) {
  ReloadIfDue();
  const bool list = ListsAsValues && ListExists(P);
  const std::string path = TreePath(ExpandPath(P));
  TSimpleXMLElem* node = FindLoadedNode(path);
  if (node == nullptr) throw EQuilException(Format("Path '%s' does not exists", {path}));
  Strings.BeginUpdate();
  try {
    Strings.Clear();
    for (int i = 0; i < node->ChildCount(); ++i) {
      const std::string_view name = node->Children().Item(i)->Name();
      if (list && (SameText(name, "Count") || IsListItemName(name))) continue;
      Strings.Add(std::string(name));
    }
  } catch (...) {
    Strings.EndUpdate();
    throw;
  }
  Strings.EndUpdate();
}

bool TCustomAppXMLStorage::PathIsFolder(std::string_view P, bool ListIsValue) {
  ReloadIfDue();
  TSimpleXMLElem* node = FindLoadedNode(TreePath(ExpandPath(P)));
  if (node == nullptr) return false;
  const int count = node->ChildCount();
  if (ListIsValue && Child(*node, "Count") != nullptr) {
    // A list counts as a folder only when it holds more than its count and its items.
    for (int i = 0; i < count; ++i) {
      const std::string_view name = node->Children().Item(i)->Name();
      if (!SameText(name, "Count") && !IsListItemName(name)) return true;
    }
    return false;
  }
  // An element with child elements is a folder; one with only a text is a value.
  for (int i = 0; i < count; ++i)
    if (dynamic_cast<const TSimpleXMLElemClassic*>(node->Children().Item(i)) != nullptr) return true;
  return false;
}

void TCustomAppXMLStorage::DecodeLoadedNames() {
  // The writer encodes names with the values' encoding, the reader decodes values only. Paths
  // name elements as they were written, so names are decoded here, where the storage reads its
  // document. Only a name that is exactly the encoding of another is taken back to it: names the
  // writer could not have made stay as the file has them, and every name is written again as
  // it was read. Handlers encode as they choose; their names stay as read.
  TSimpleXML& document = *xmlDocument_;
  const TSimpleXMLOptions options = document.Options();
  const bool xmlText = options.Contains(sxoAutoEncodeValue);
  if ((!xmlText && !options.Contains(sxoAutoEncodeEntity)) || document.OnEncodeValue() || document.OnDecodeValue())
    return;
  std::string decoded;
  auto decode = [&](std::string_view name) {
    if (name.find('&') == std::string_view::npos) return false;
    if (xmlText) {
      decoded.assign(name);
      DecodeXmlText(decoded);
      return EncodeXmlText(decoded) == name;
    }
    decoded = DecodeEntities(name);
    return EncodeEntities(decoded) == name;
  };
  std::vector<TSimpleXMLElem*> pending{&document.Root()};
  while (!pending.empty()) {
    TSimpleXMLElem& element = *pending.back();
    pending.pop_back();
    if (decode(element.Name())) element.SetName(decoded);
    if (decode(element.Prefix())) element.SetPrefix(decoded);
    if (TSimpleXMLElems* children = element.ChildrenIfAny())
      for (int i = 0, count = children->Count(); i < count; ++i) pending.push_back(children->Item(i));
  }
}

std::string TCustomAppXMLStorage::GetStoreText() { return xmlDocument_->WriteToString(); }

void TCustomAppXMLStorage::SetStoreText(const std::string& Value) {
  // Until the text is read whole, the document holds only part of it.
  SetLoadFailed(true);
  xmlDocument_->ReadFromString(Value);
  DecodeLoadedNames();
  SetLoadFailed(false);
  MarkLoadedOnce();
}

}  // namespace korvane
