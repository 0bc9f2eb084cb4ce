#pragma once
// The XML document: a prolog and a root element over a tree of elements of seven kinds, each with
// an ordered child list and an attribute list; its parser reads XML text into it and its writer
// turns it back into text in a fixed, line-oriented layout.
//
// Ownership: a document owns its prolog and root; every list owns its entries; parent, owner
// list and document links are back references. Elements made for a document live in that
// document's memory, which outlives the document while any of them lives on elsewhere (an element
// moved into another document's tree).
//
// Threads: nothing here is synchronised. A document, and every document that holds elements
// moved from it (they share its memory), is used by one thread at a time; unrelated documents may
// be used on different threads at once.
//
// Errors: reading raises ESimpleXMLError with a fixed message and the place of the fault;
// stream and file errors and whatever an event handler raises pass through unchanged. ReadFromFile
// raises EFOpenError for a file it cannot open; WriteToFile raises EFOpenError, EFCreateError or
// EWriteError for one it cannot write and leaves the file with its old content, never part of the
// new one. Writing raises ESimpleXMLError, and writes nothing to its target, for an attribute
// value it would change: one that holds both quote characters where nothing encodes it (a plain
// document without sxoAutoEncodeValue, sxoAutoEncodeEntity or an OnEncodeValue handler; the
// prolog's pseudo-attributes always). The model raises only for misuse (a negative list index,
// an element moved into itself) and for a text of 4 GiB or more; IntValue gives -1 for a text
// that is no number.

#include "platform/Component.h"
#include "platform/EnumSet.h"
#include "platform/Exceptions.h"
#include "platform/Export.h"
#include "platform/Format.h"
#include "platform/NameIndex.h"
#include "platform/Streams.h"
// The layout of the model's objects: internal (namespace xmldetail), not part of the API.
#include "xml/detail/Arena.h"
#include "xml/detail/ElemLinks.h"
#include "xml/detail/EntryArray.h"
#include "xml/detail/FlaggedPointer.h"
#include "xml/detail/PackedText.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class TSimpleXML;
class TSimpleXMLElem;
class TSimpleXMLElemClassic;
class TSimpleXMLElemHeader;
class TSimpleXMLElems;
class TSimpleXMLProps;
class TSimpleXMLProp;
class TSimpleXMLElemsProlog;
namespace xmldetail {
class TTreeRelease;
}
namespace xmldetail {
class TReader;
}
namespace xmldetail {
class TTreeWriter;
class TLendingTarget;
}

// A fault in XML text, or a misuse of the model. A fault the reader found also tells where it
// lies: the byte offset in the stream, and the line and the column there (both counted from 1,
// lines ended by line feeds, columns in bytes). The message text never includes the place.
class KORVANE_XML_EXPORT ESimpleXMLError : public Exception {
public:
  explicit ESimpleXMLError(std::string Message) : Exception(std::move(Message)) {}
  ESimpleXMLError(std::string Message, std::int64_t Offset, std::int64_t Line, std::int64_t Column)
      : Exception(std::move(Message)), offset_(Offset), line_(Line), column_(Column) {}
  const char* ClassName() const noexcept override { return "ESimpleXMLError"; }

  // -1, 0 and 0 when the error did not come from reading text.
  std::int64_t Offset() const noexcept { return offset_; }
  std::int64_t Line() const noexcept { return line_; }
  std::int64_t Column() const noexcept { return column_; }

private:
  std::int64_t offset_ = -1;
  std::int64_t line_ = 0;
  std::int64_t column_ = 0;
};

enum TSimpleXMLOption : std::uint8_t {
  sxoAutoCreate,        // Lookup creates a missing entry
  sxoAutoIndent,        // the writer indents each level by IndentString
  sxoAutoEncodeValue,   // named entities and &#xNN; for bytes 0x80-0xFF, both ways
  sxoAutoEncodeEntity,  // named entities only; used when sxoAutoEncodeValue is absent
};
using TSimpleXMLOptions = TSet<TSimpleXMLOption>;

using TOnSimpleProgress = std::function<void(TSimpleXML& Sender, std::int32_t Position, std::int32_t Total)>;
using TOnSimpleXMLParsed = std::function<void(TSimpleXML& Sender, const std::string& Name)>;
using TOnValueParsed = std::function<void(TSimpleXML& Sender, const std::string& Name, const std::string& Value)>;
using TSimpleXMLEncodeEvent = std::function<void(TSimpleXML& Sender, std::string& Value)>;
using TSimpleXMLEncodeStreamEvent = std::function<void(TSimpleXML& Sender, TStream& InStream, TStream& OutStream)>;

// Entity encoding and decoding of values.
KORVANE_XML_EXPORT std::string EncodeXmlText(std::string_view Text);   // five named entities and &#xNN; for 0x80-0xFF
KORVANE_XML_EXPORT std::string EncodeEntities(std::string_view Text);  // five named entities only
KORVANE_XML_EXPORT void DecodeXmlText(std::string& Text);              // named entities and numeric references, in place
KORVANE_XML_EXPORT std::string DecodeEntities(std::string_view Text);  // five named entities only

// ---------------------------------------------------------------------------------------------
// Elements

class KORVANE_XML_EXPORT TSimpleXMLElem {
public:
  explicit TSimpleXMLElem(TSimpleXMLElem* AParent) { up_.SetParent(AParent); }
  virtual ~TSimpleXMLElem();
  TSimpleXMLElem(const TSimpleXMLElem&) = delete;
  TSimpleXMLElem& operator=(const TSimpleXMLElem&) = delete;

  // Elements the model makes for a document live in that document's arena; any other element
  // (made with new, or a plain variable) is the caller's.
  static void* operator new(std::size_t Size);
  static void operator delete(TSimpleXMLElem* Element, std::destroying_delete_t);

  // Releases the children and attributes; name, value and prefix stay.
  virtual void Clear();
  // Reads this element's text form from the stream's position (see the readers).
  virtual void ReadFromStream(TStream& Stream, TSimpleXML* Document) = 0;
  // Writes this element's text form, Indent in front of its lines (see the writers).
  virtual void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) = 0;

  // The views stay valid until the text is changed or the element released.
  std::string_view Name() const { return name_.View(); }
  // Renames: an empty or identical name changes nothing; otherwise the parent's child list
  // renames this element's entry (when the old name was not empty), then the name is stored.
  inline void SetName(std::string_view Value);
  std::string_view Value() const { return body_.Value(); }
  void SetValue(std::string_view Value) { body_.SetValue(Value, Arena()); }
  std::string_view Prefix() const {
    const Extras* extras = body_.Extras();
    return extras != nullptr ? std::string_view(extras->prefix) : std::string_view();
  }
  // Most elements have no prefix: clearing one that was never set costs no call.
  void SetPrefix(std::string_view Value) {
    if (!Value.empty() || body_.Extras() != nullptr) StorePrefix(Value);
  }

  inline TSimpleXMLElem* Parent() const;
  TSimpleXML* Document() const;
  TSimpleXMLElems* OwnerList() const { return up_.Appended() ? up_.Holder() : nullptr; }

  // The lists come into being on first access.
  TSimpleXMLElems& Children();
  TSimpleXMLProps& Props();
  // The lists if they exist, without creating them.
  TSimpleXMLElems* ChildrenIfAny() const { return body_.Children(); }
  TSimpleXMLProps* PropsIfAny() const;
  int ChildCount() const;

  std::string FullName() const;
  // The document of the tree this element belongs to: the Document of the topmost ancestor.
  TSimpleXML* OwnerDocument() const;
  // This element and all its descendants.
  std::int64_t CountElements() const;

  bool BoolValue() const;
  void SetBoolValue(bool Value);
  std::int64_t IntValue() const;
  void SetIntValue(std::int64_t Value);

  [[noreturn]] void RaiseError(const std::string& Message) const;
  [[noreturn]] void RaiseErrorFmt(std::string_view Message, std::initializer_list<FormatArg> Args) const;

  // A new element of kind T with the given parent, in arena when one is given (and T is one of
  // the model's own sizes), else on the heap.
  template <class T>
  static std::unique_ptr<T> Make(xmldetail::TXmlArena* arena, TSimpleXMLElem* parent);
  // The arena this element lives in, or none for an element of the caller's.
  xmldetail::TXmlArena* Arena() const { return up_.InArena() ? &xmldetail::TXmlArena::Of(this) : nullptr; }

private:
  friend class TSimpleXML;
  friend class TSimpleXMLElems;
  friend class xmldetail::TTreeRelease;
  friend class xmldetail::TReader;
  friend class xmldetail::TTreeWriter;  // reads the element's layout directly
  // Make for the model's own makers, which hang the element in the tree of its parent before
  // they return, or release it: the tree still holds every piece of the arena.
  template <class T>
  static std::unique_ptr<T> MakeForTree(xmldetail::TXmlArena* arena, TSimpleXMLElem* parent);
  // For a reader: gives this element, which has no child list yet, one made to fit the children
  // it gathered, in order, added as AddParsed adds them; the list owns them once the call
  // succeeds (until then the caller does). No one else can reach this element yet (a subtree
  // being built before it hangs in the tree), so no walk can have found anything there and the
  // change is not counted in XmlTreeChangeCount; hanging the subtree in the tree is counted.
  void AdoptParsedChildren(std::span<std::unique_ptr<TSimpleXMLElem>> children);
  // A new child list for this element, in arena when one is given, not yet its own.
  std::unique_ptr<TSimpleXMLElems> MakeChildList(xmldetail::TXmlArena* arena);
  // What few elements have: attributes, a prefix, a document (the root), and an entry name in
  // the holding list that differs from the element's name.
  using Extras = xmldetail::TElemExtras;
  Extras& MakeExtras() { return body_.MakeExtras(Arena()); }
  void SetDocument(TSimpleXML* document);
  std::string_view EntryName() const {
    const Extras* extras = body_.Extras();
    return extras != nullptr && extras->entryNamed ? std::string_view(extras->entryName) : Name();
  }
  void SetEntryName(std::string_view name);
  // The entry name becomes the element's name again. Only an element with extras can have an
  // entry name of its own: the others cost no call.
  void ClearEntryName() {
    if (body_.Extras() != nullptr) DropEntryName();
  }
  void DropEntryName();
  void StorePrefix(std::string_view Value);
  void Rename(std::string_view Value);

  xmldetail::TPackedText<8> name_;
  xmldetail::TUpLink up_;      // the holding list, else the parent
  xmldetail::TElemBody body_;  // the value, and the child list or the extras
};

static_assert(sizeof(TSimpleXMLElem) <= 5 * sizeof(void*), "elements are many: keep them small");

// An ordinary element.
class KORVANE_XML_EXPORT TSimpleXMLElemClassic : public TSimpleXMLElem {
public:
  using TSimpleXMLElem::TSimpleXMLElem;
  void ReadFromStream(TStream& Stream, TSimpleXML* Document) override;
  void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) override;
};

// A run of character data between child elements.
class KORVANE_XML_EXPORT TSimpleXMLElemText : public TSimpleXMLElem {
public:
  using TSimpleXMLElem::TSimpleXMLElem;
  void ReadFromStream(TStream& Stream, TSimpleXML* Document) override;
  void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) override;
};

class KORVANE_XML_EXPORT TSimpleXMLElemComment : public TSimpleXMLElem {
public:
  using TSimpleXMLElem::TSimpleXMLElem;
  void ReadFromStream(TStream& Stream, TSimpleXML* Document) override;
  void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) override;
};

class KORVANE_XML_EXPORT TSimpleXMLElemCData : public TSimpleXMLElem {
public:
  using TSimpleXMLElem::TSimpleXMLElem;
  void ReadFromStream(TStream& Stream, TSimpleXML* Document) override;
  void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) override;
};

// The XML declaration.
class KORVANE_XML_EXPORT TSimpleXMLElemHeader : public TSimpleXMLElem {
public:
  explicit TSimpleXMLElemHeader(TSimpleXMLElem* AParent);
  void ReadFromStream(TStream& Stream, TSimpleXML* Document) override;
  void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) override;

  bool Standalone() const { return standalone_; }
  void SetStandalone(bool Value) { standalone_ = Value; }
  const std::string& Encoding() const { return encoding_; }
  void SetEncoding(std::string Value) { encoding_ = std::move(Value); }
  const std::string& Version() const { return version_; }
  void SetVersion(std::string Value) { version_ = std::move(Value); }

private:
  bool standalone_ = false;
  std::string encoding_;
  std::string version_;
};

class KORVANE_XML_EXPORT TSimpleXMLElemDocType : public TSimpleXMLElem {
public:
  using TSimpleXMLElem::TSimpleXMLElem;
  void ReadFromStream(TStream& Stream, TSimpleXML* Document) override;
  void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) override;
};

// The stylesheet processing instruction; its pseudo-attributes are the element's attributes.
class KORVANE_XML_EXPORT TSimpleXMLElemSheet : public TSimpleXMLElem {
public:
  using TSimpleXMLElem::TSimpleXMLElem;
  void ReadFromStream(TStream& Stream, TSimpleXML* Document) override;
  void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) override;
};

// ---------------------------------------------------------------------------------------------
// Lists

// The child list of an element: ordered (entry name, element) pairs; owns its elements. Searches
// by name ignore case and find the last of equal names. An entry's name is its element's name
// unless the two have come apart (see SetName), so entries hold only the element.
class KORVANE_XML_EXPORT TSimpleXMLElems {
public:
  explicit TSimpleXMLElems(TSimpleXMLElem* AParent) { parent_.Set(AParent, false); }
  virtual ~TSimpleXMLElems();
  TSimpleXMLElems(const TSimpleXMLElems&) = delete;
  TSimpleXMLElems& operator=(const TSimpleXMLElems&) = delete;
  static void* operator new(std::size_t Size);
  static void operator delete(TSimpleXMLElems* List, std::destroying_delete_t);

  virtual void Clear();

  TSimpleXMLElem* Parent() const { return parent_.Pointer(); }
  int Count() const { return static_cast<int>(entries_.Count()); }
  // None at or past the end; a negative index raises the list index error.
  TSimpleXMLElem* Item(int Index) const;
  std::string_view EntryName(int Index) const;

  TSimpleXMLElem* Lookup(std::string_view Name) { return Lookup(Name, {}); }
  // The last element of that name, or a new one under sxoAutoCreate, or none.
  TSimpleXMLElem* Lookup(std::string_view Name, std::string_view DefaultValue);
  // Lookup(Name) trying the entry after Position first (see IndexOf with a hint); Position is
  // left at the entry found.
  TSimpleXMLElem* LookupNear(std::string_view Name, int& Position);
  // Position of the last entry of that name, or -1; never creates.
  int IndexOf(std::string_view Name);
  // The same, trying the entry at Hint first: lists are often visited in order, and where no two
  // entries share a name the entry at Hint, when it bears Name, is the answer without a search.
  // Any Hint is allowed; the result does not depend on it.
  int IndexOf(std::string_view Name, int Hint);

  TSimpleXMLElemClassic& Add(std::string_view Name, std::string_view Value = {});
  // Takes an element that some list holds (moving it out of that list) as the last entry.
  // Raises ESimpleXMLError for an element no list holds (the root) or one that would become
  // its own ancestor.
  void Append(TSimpleXMLElem& Element);
  // Takes a free element, made by the caller, as the last entry. Element is moved from only when
  // the call succeeds.
  template <class T>
  T& Append(std::unique_ptr<T>&& Element);
  // Adds an element the way the readers do: entry name = its Name, OwnerList left unset.
  TSimpleXMLElem& AddParsed(std::unique_ptr<TSimpleXMLElem>&& Element);
  // A new element of kind T for this list (its parent is the list's Parent), not yet added.
  template <class T>
  std::unique_ptr<T> MakeElement() const;

  // Out of range: nothing happens.
  void Delete(int Index);
  void Delete(std::string_view Name);
  void RenameEntry(const TSimpleXMLElem* Element, std::string_view NewName);

  // Reads the child elements up to the end tag; returns the name in the end tag ("" at the end
  // of input).
  virtual std::string ReadFromStream(TStream& Stream, TSimpleXML* Document);
  virtual void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document);

  // Makes room for Capacity entries in all, so that adding up to that many grows nothing; less
  // than the room there is changes nothing. Raises std::bad_alloc.
  void Reserve(int Capacity);
  // Gives back the room reserved for entries that did not come.
  void ShrinkToFit();
  std::size_t MemoryUsed() const;

private:
  friend class TSimpleXMLElem;
  friend class xmldetail::TTreeWriter;  // walks the entries directly
  friend class xmldetail::TTreeRelease;  // releases a whole tree with its arena

  // Lists this short are searched from the end instead of through a hash index.
  static constexpr std::uint32_t kScanMax = 8;

  xmldetail::TXmlArena* Arena() const { return parent_.Flag() ? &xmldetail::TXmlArena::Of(this) : nullptr; }
  // Where the elements made for this list live: with its parent (a list of the caller's may
  // live elsewhere).
  xmldetail::TXmlArena* ParentArena() const {
    const TSimpleXMLElem* parent = parent_.Pointer();
    return parent != nullptr ? parent->Arena() : nullptr;
  }
  TSimpleXMLElem& Take(std::unique_ptr<TSimpleXMLElem> element, bool appended, bool counted = true);
  // Take's steps, inlined where the readers add an element per tag (only in the list's own file).
  inline TSimpleXMLElem& TakeHere(std::unique_ptr<TSimpleXMLElem>& element, bool appended, bool counted);
  void CheckNotInside(const TSimpleXMLElem& element) const;
  std::unique_ptr<TSimpleXMLElem> Extract(const TSimpleXMLElem& element);
  // Every change but an append: the index goes, and so does whatever was found through names.
  void IndexChanged();
  auto NameAt() const {
    return [this](std::size_t i) -> std::string_view {
      return entries_[static_cast<std::uint32_t>(i)]->EntryName();
    };
  }

  // The name index, kept by the owner (see TElemExtras): none for a list that is not its
  // parent's child list, which is then searched in full.
  std::unique_ptr<TNameIndex>* IndexSlot() const;
  TNameIndex* Index() const {
    std::unique_ptr<TNameIndex>* slot = IndexSlot();
    return slot != nullptr ? slot->get() : nullptr;
  }
  TNameIndex* MakeIndex();
  void DropIndex() {
    if (std::unique_ptr<TNameIndex>* slot = IndexSlot()) slot->reset();
  }

  xmldetail::TFlaggedPointer<TSimpleXMLElem> parent_;  // flag: the list lives in an arena
  xmldetail::TEntryArray entries_;                     // owns the elements it points to
};

class KORVANE_XML_EXPORT TSimpleXMLProp {
public:
  TSimpleXMLProp(TSimpleXMLProps* AParent, std::string AName, std::string AValue)
      : name_(std::move(AName)), value_(std::move(AValue)), parent_(AParent) {}

  const std::string& Name() const { return name_; }
  void SetName(std::string Value) { name_ = std::move(Value); }
  const std::string& Value() const { return value_; }
  void SetValue(std::string Value) { value_ = std::move(Value); }
  const std::string& Prefix() const { return prefix_; }
  void SetPrefix(std::string Value) { prefix_ = std::move(Value); }
  TSimpleXMLProps* Parent() const { return parent_; }
  TSimpleXML* OwnerDocument() const;
  bool BoolValue() const;
  std::int64_t IntValue() const;

  // The attribute's text inside a tag: " name=\"value\"" or " prefix:name=\"value\"".
  std::string FormatAttribute() const;

private:
  friend class TSimpleXMLProps;
  std::string name_;
  std::string value_;
  TSimpleXMLProps* parent_;
  std::string prefix_;
};

// The attribute list of an element.
class KORVANE_XML_EXPORT TSimpleXMLProps {
public:
  explicit TSimpleXMLProps(TSimpleXMLElem* AParent) : parent_(AParent) {}
  virtual ~TSimpleXMLProps();
  TSimpleXMLProps(const TSimpleXMLProps&) = delete;
  TSimpleXMLProps& operator=(const TSimpleXMLProps&) = delete;

  virtual void Clear();

  TSimpleXMLElem* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(entries_.size()); }
  // None while the list never held an entry; otherwise out of range raises the list index error.
  TSimpleXMLProp* Item(int Index) const;

  TSimpleXMLProp* Lookup(std::string_view Name) { return Lookup(Name, {}); }
  TSimpleXMLProp* Lookup(std::string_view Name, std::string_view DefaultValue);
  int IndexOf(std::string_view Name);
  TSimpleXMLProp& Add(std::string_view Name, std::string_view Value);
  std::string ValueOf(std::string_view Name, std::string_view DefaultValue = {});
  void Delete(int Index);
  void Delete(std::string_view Name);
  TSimpleXML* OwnerDocument() const;

  [[noreturn]] void RaiseError(const std::string& Message) const;
  [[noreturn]] void RaiseErrorFmt(std::string_view Message, std::initializer_list<FormatArg> Args) const;

  // Reads attributes up to "/", ">" or "?", which is left unread.
  void ReadFromStream(TStream& Stream);
  void WriteToStream(TStream& Stream);

private:
  struct Entry {
    std::string name;
    std::unique_ptr<TSimpleXMLProp> prop;
  };
  auto NameAt() const {
    return [this](std::size_t i) -> std::string_view { return entries_[i].name; };
  }

  TSimpleXMLElem* parent_;
  std::vector<Entry> entries_;
  TNameIndex index_;
  bool entriesCreated_ = false;
};

// What precedes the root element: declaration, DOCTYPE, stylesheet and comments in order.
class KORVANE_XML_EXPORT TSimpleXMLElemsProlog {
public:
  TSimpleXMLElemsProlog() = default;
  virtual ~TSimpleXMLElemsProlog() = default;
  TSimpleXMLElemsProlog(const TSimpleXMLElemsProlog&) = delete;
  TSimpleXMLElemsProlog& operator=(const TSimpleXMLElemsProlog&) = delete;

  int Count() const { return static_cast<int>(entries_.size()); }
  // Out of range raises the list index error.
  TSimpleXMLElem* Item(int Index) const;
  void Clear() { entries_.clear(); }
  TSimpleXMLElem& Add(std::unique_ptr<TSimpleXMLElem> Element);

  // The declaration, created when the prolog is empty; none when the prolog has entries but no
  // declaration.
  TSimpleXMLElemHeader* FindDeclaration();
  void ReadFromStream(TStream& Stream, TSimpleXML* Document);
  void WriteToStream(TStream& Stream, TSimpleXML* Document);

private:
  std::vector<std::unique_ptr<TSimpleXMLElem>> entries_;
};

// A place where a write would not give a document back as it is: something the writer puts out as
// it stands although it breaks the markup, or an indentation past a limit (see
// TSimpleXML::FindWriteFault).
struct TSimpleXMLWriteFault {
  enum TKind : std::uint8_t {
    wfNone,
    wfQuotesInAttribute,  // an attribute value written unencoded holds both quote characters
    wfMarkupInValue,      // a value written unencoded holds a "<"
    wfIndentation,        // the indentation alone would take more bytes than the limit
  };
  TKind Kind = wfNone;
  bool InProlog = false;      // the attribute is a pseudo-attribute of a prolog entry
  std::string ElementName;    // the element at fault (its Name; empty for the indentation)
  std::string AttributeName;  // the attribute at fault, with its prefix ("p:name")
  explicit operator bool() const { return Kind != wfNone; }
};

// ---------------------------------------------------------------------------------------------
// The document

class KORVANE_XML_EXPORT TSimpleXML : public TComponent {
public:
  TSimpleXML();
  ~TSimpleXML() override;

  // Memory that released documents leave for the next ones (at most 64 MiB for the process)
  // goes back to the heap. Safe to call from any thread at any time.
  static void ReleaseCachedMemory() noexcept;

  const char* ClassName() const override { return "TSimpleXML"; }

  const std::string& FileName() const { return fileName_; }
  // Stores the name and loads that file at once.
  void SetFileName(const std::string& Value);
  TSimpleXMLOptions Options() const { return options_; }
  void SetOptions(TSimpleXMLOptions Value) { options_ = Value; }
  TSimpleXMLElemClassic& Root() const { return *root_; }
  TSimpleXMLElemsProlog& Prolog() const { return *prolog_; }
  const std::string& IndentString() const { return indentString_; }
  // Accepts only texts of spaces and tabs (the empty text included); ignores anything else.
  void SetIndentString(std::string_view Value);
  std::int32_t SaveTotal() const { return saveTotal_; }
  std::int32_t SavePosition() const { return savePosition_; }

  const TOnSimpleXMLParsed& OnTagParsed() const { return onTagParsed_; }
  void SetOnTagParsed(TOnSimpleXMLParsed Value) { onTagParsed_ = std::move(Value); }
  const TOnValueParsed& OnValueParsed() const { return onValueParsed_; }
  void SetOnValueParsed(TOnValueParsed Value) { onValueParsed_ = std::move(Value); }
  const TOnSimpleProgress& OnLoadProgress() const { return onLoadProgress_; }
  void SetOnLoadProgress(TOnSimpleProgress Value) { onLoadProgress_ = std::move(Value); }
  const TOnSimpleProgress& OnSaveProgress() const { return onSaveProgress_; }
  void SetOnSaveProgress(TOnSimpleProgress Value) { onSaveProgress_ = std::move(Value); }
  const TSimpleXMLEncodeEvent& OnEncodeValue() const { return onEncodeValue_; }
  void SetOnEncodeValue(TSimpleXMLEncodeEvent Value) { onEncodeValue_ = std::move(Value); }
  const TSimpleXMLEncodeEvent& OnDecodeValue() const { return onDecodeValue_; }
  void SetOnDecodeValue(TSimpleXMLEncodeEvent Value) { onDecodeValue_ = std::move(Value); }
  const TSimpleXMLEncodeStreamEvent& OnDecodeStream() const { return onDecodeStream_; }
  void SetOnDecodeStream(TSimpleXMLEncodeStreamEvent Value) { onDecodeStream_ = std::move(Value); }
  const TSimpleXMLEncodeStreamEvent& OnEncodeStream() const { return onEncodeStream_; }
  void SetOnEncodeStream(TSimpleXMLEncodeStreamEvent Value) { onEncodeStream_ = std::move(Value); }

  // Hooks through which names and values pass on their way out and values on their way in.
  virtual void EncodeValue(std::string& Value);
  virtual void DecodeValue(std::string& Value);

  // Loading (clears root and prolog first).
  void ReadFromStream(TStream& Stream);
  void ReadFromString(const std::string& Text);
  void ReadFromFile(const std::string& FileName);
  void NotifyLoadProgress(std::int64_t Position, std::int64_t Total);
  void NotifyTagParsed(std::string_view Name);
  void NotifyValueParsed(std::string_view Name, std::string_view Value);

  // Writing. A write the writer refuses (see Errors above) leaves Stream untouched.
  void WriteToStream(TStream& Stream);
  std::string WriteToString();
  void WriteToFile(const std::string& FileName);
  void NotifySaveProgress();
  // The first place, in the order of the text (the prolog first), where a write of this document
  // as its settings stand would not read back as it is, found without writing and without
  // calling any event or hook. An attribute fault is what a write refuses (see Errors above); a
  // "<" in a value written unencoded is written as it stands, and the text no longer reads back
  // as this document. With MaxIndentation of 0 or more, an indentation by sxoAutoIndent of more
  // than that many bytes in all is a fault too (it grows with the square of the depth).
  // Elements of a class of their own count as the kind they descend from.
  TSimpleXMLWriteFault FindWriteFault(std::int64_t MaxIndentation = -1) const;

private:
  // Guarded: Stream is the caller's, which a write that fails in the writer leaves untouched.
  // Lender: Stream itself, when it lends the writer its memory.
  void WriteDocument(TStream& Stream, bool Guarded, xmldetail::TLendingTarget* Lender = nullptr);

  std::string fileName_;
  TSimpleXMLOptions options_{sxoAutoIndent, sxoAutoEncodeValue, sxoAutoEncodeEntity};
  xmldetail::TXmlArena::Handle arena_;  // the tree's memory; abandoned when the document goes
  std::unique_ptr<TSimpleXMLElemClassic> root_;
  TOnSimpleXMLParsed onTagParsed_;
  TOnValueParsed onValueParsed_;
  TOnSimpleProgress onLoadProgress_;
  TOnSimpleProgress onSaveProgress_;
  std::unique_ptr<TSimpleXMLElemsProlog> prolog_;
  std::int32_t saveTotal_ = 0;
  std::int32_t savePosition_ = 0;
  std::string indentString_ = "  ";
  TSimpleXMLEncodeEvent onEncodeValue_;
  TSimpleXMLEncodeEvent onDecodeValue_;
  TSimpleXMLEncodeStreamEvent onDecodeStream_;
  TSimpleXMLEncodeStreamEvent onEncodeStream_;
};

// A count that grows with every change to the shape of any element tree in the process: an entry
// added to, removed from or renamed in a child list, a list emptied, a root or an entry renamed.
// While it stays the same, walking the same names from the same element finds the same elements,
// so a cache of elements found by name is sound as long as it checks this count. What no walk
// can reach is not counted: the subtrees a reader builds before it hangs them in the tree (the
// hanging is counted), the lists of elements already released. Safe on any thread.
KORVANE_XML_EXPORT std::uint64_t XmlTreeChangeCount() noexcept;

}  // namespace korvane

// The inline parts of the API above.
#include "xml/detail/SimpleXmlInline.h"
