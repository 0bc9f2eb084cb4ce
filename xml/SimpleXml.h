#pragma once
/// \file
/// The XML document: a prolog and a root element over a tree of elements of seven kinds, each with
/// an ordered child list and an attribute list; its parser reads XML text into it and its writer
/// turns it back into text in a fixed, line-oriented layout.
///
/// Ownership: a document owns its prolog and root; every list owns its entries; parent, owner
/// list and document links are back references. Elements made for a document live in that
/// document's memory, which outlives the document while any of them lives on elsewhere (an element
/// moved into another document's tree).
///
/// Threads: nothing here is synchronised. A document, and every document that holds elements
/// moved from it (they share its memory), is used by one thread at a time; unrelated documents may
/// be used on different threads at once.
///
/// Errors: reading raises ESimpleXMLError with a fixed message and the place of the fault;
/// stream and file errors and whatever an event handler raises pass through unchanged. ReadFromFile
/// raises EFOpenError for a file it cannot open; WriteToFile raises EFOpenError, EFCreateError or
/// EWriteError for one it cannot write and leaves the file with its old content, never part of the
/// new one. Writing raises ESimpleXMLError, and writes nothing to its target, for an attribute
/// value it would change: one that holds both quote characters where nothing encodes it (a plain
/// document without sxoAutoEncodeValue, sxoAutoEncodeEntity or an OnEncodeValue handler; the
/// prolog's pseudo-attributes always). The model raises only for misuse (a negative list index,
/// an element moved into itself) and for a text of 4 GiB or more; IntValue gives -1 for a text
/// that is no number.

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

/// A fault in XML text, or a misuse of the model. A fault the reader found also tells where it
/// lies: the byte offset in the stream, and the line and the column there (both counted from 1,
/// lines ended by line feeds, columns in bytes). The message text never includes the place.
class KORVANE_XML_EXPORT ESimpleXMLError : public Exception {
public:
  /// An error without a place: a misuse of the model, or a write refused.
  explicit ESimpleXMLError(std::string Message) : Exception(std::move(Message)) {}
  /// An error the reader found at Offset, Line and Column.
  ESimpleXMLError(std::string Message, std::int64_t Offset, std::int64_t Line, std::int64_t Column)
      : Exception(std::move(Message)), offset_(Offset), line_(Line), column_(Column) {}
  const char* ClassName() const noexcept override { return "ESimpleXMLError"; }

  /// The byte offset of the fault in the stream, -1 when the error did not come from reading text.
  std::int64_t Offset() const noexcept { return offset_; }
  /// The line of the fault, counted from 1; 0 when the error did not come from reading text.
  std::int64_t Line() const noexcept { return line_; }
  /// The column of the fault in bytes, counted from 1; 0 when the error did not come from reading
  /// text.
  std::int64_t Column() const noexcept { return column_; }

private:
  std::int64_t offset_ = -1;
  std::int64_t line_ = 0;
  std::int64_t column_ = 0;
};

/// What a document does beyond reading and writing its text as it stands (TSimpleXML::Options).
enum TSimpleXMLOption : std::uint8_t {
  sxoAutoCreate,        ///< Lookup creates a missing entry
  sxoAutoIndent,        ///< the writer indents each level by IndentString
  sxoAutoEncodeValue,   ///< named entities and `&#xNN;` for bytes 0x80-0xFF, both ways
  sxoAutoEncodeEntity,  ///< named entities only; used when sxoAutoEncodeValue is absent
};
/// The options of a document; a new document has sxoAutoIndent, sxoAutoEncodeValue and
/// sxoAutoEncodeEntity.
using TSimpleXMLOptions = TSet<TSimpleXMLOption>;

/// Progress of a load (Position and Total in bytes of the stream) or of a save (elements written
/// of all to write); both are clamped to 32 bits.
using TOnSimpleProgress = std::function<void(TSimpleXML& Sender, std::int32_t Position, std::int32_t Total)>;
/// A start tag read while loading, with the element's name.
using TOnSimpleXMLParsed = std::function<void(TSimpleXML& Sender, const std::string& Name)>;
/// A value read while loading: an element's name and its text, or an empty name and the text of
/// a text run, comment, CDATA section or DOCTYPE.
using TOnValueParsed = std::function<void(TSimpleXML& Sender, const std::string& Name, const std::string& Value)>;
/// A hook that encodes or decodes a name or value in place, instead of the options' encoding.
using TSimpleXMLEncodeEvent = std::function<void(TSimpleXML& Sender, std::string& Value)>;
/// A hook over the whole text: it reads InStream from its position and writes what it makes to
/// OutStream.
using TSimpleXMLEncodeStreamEvent = std::function<void(TSimpleXML& Sender, TStream& InStream, TStream& OutStream)>;

// Entity encoding and decoding of values.
/// What sxoAutoEncodeValue makes of a name or value on its way out.
KORVANE_XML_EXPORT std::string EncodeXmlText(std::string_view Text);   // five named entities and &#xNN; for 0x80-0xFF
/// What sxoAutoEncodeEntity makes of a name or value on its way out.
KORVANE_XML_EXPORT std::string EncodeEntities(std::string_view Text);  // five named entities only
/// The reverse of EncodeXmlText, in place: the five named entities (in any letter case) and
/// decimal or hexadecimal character references, each giving the low byte of its code; anything
/// else stays as it stands.
KORVANE_XML_EXPORT void DecodeXmlText(std::string& Text);              // named entities and numeric references, in place
/// The reverse of EncodeEntities: the five named entities (in any letter case) become their
/// characters; character references stay as they stand.
KORVANE_XML_EXPORT std::string DecodeEntities(std::string_view Text);  // five named entities only

// ---------------------------------------------------------------------------------------------
// Elements

/// A node of the document tree: a name, a text value, a prefix, and a child list and an attribute
/// list that exist once asked for. The descendants below are the kinds of node, which differ in
/// how they are read and written; an element of a class of its own is written by its own
/// WriteToStream.
class KORVANE_XML_EXPORT TSimpleXMLElem {
public:
  /// A free element below AParent (none for a top element); no list holds it yet.
  explicit TSimpleXMLElem(TSimpleXMLElem* AParent) { up_.SetParent(AParent); }
  /// Releases the children and attributes, however deep the tree below.
  virtual ~TSimpleXMLElem();
  /// Not copyable: an element is one node of one tree.
  TSimpleXMLElem(const TSimpleXMLElem&) = delete;
  /// Not copyable: an element is one node of one tree.
  TSimpleXMLElem& operator=(const TSimpleXMLElem&) = delete;

  /// Elements the model makes for a document live in that document's arena; any other element
  /// (made with new, or a plain variable) is the caller's.
  static void* operator new(std::size_t Size);
  /// Gives the element's memory back to the arena it came from, or to the heap.
  static void operator delete(TSimpleXMLElem* Element, std::destroying_delete_t);

  /// Releases the children and attributes; name, value and prefix stay.
  virtual void Clear();
  /// Reads this element's text form from the stream's position, where its markup must begin, and
  /// leaves the stream just past it. Document, when given, hears of the progress and the parse
  /// events. Raises ESimpleXMLError, with the place, for text that is not such an element.
  virtual void ReadFromStream(TStream& Stream, TSimpleXML* Document) = 0;
  /// Writes this element's text form with its subtree, Indent in front of its lines; names and
  /// values are encoded as its OwnerDocument says, and Document, when given, hears of the
  /// progress. What went out before a failure stays in Stream.
  virtual void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) = 0;

  /// The tag name, without its prefix. The views stay valid until the text is changed or the
  /// element released.
  std::string_view Name() const { return name_.View(); }
  /// Renames: an empty or identical name changes nothing; otherwise the parent's child list
  /// renames this element's entry (when the old name was not empty), then the name is stored.
  inline void SetName(std::string_view Value);
  /// The text: the character data of an ordinary element, the content of a text run, comment or
  /// CDATA section, the declaration of a DOCTYPE. The view stays valid as Name's does.
  std::string_view Value() const { return body_.Value(); }
  /// Stores a copy of Value; raises ESimpleXMLError for a text of 4 GiB or more.
  void SetValue(std::string_view Value) { body_.SetValue(Value, Arena()); }
  /// The namespace prefix written before the name and a colon; empty for none. The view stays
  /// valid as Name's does.
  std::string_view Prefix() const {
    const Extras* extras = body_.Extras();
    return extras != nullptr ? std::string_view(extras->prefix) : std::string_view();
  }
  /// Stores a copy of Value as the prefix; the empty text removes it.
  // Most elements have no prefix: clearing one that was never set costs no call.
  void SetPrefix(std::string_view Value) {
    if (!Value.empty() || body_.Extras() != nullptr) StorePrefix(Value);
  }

  /// The element above: the parent of the list that holds this one, else the parent it was made
  /// with; none for a root. A back reference.
  inline TSimpleXMLElem* Parent() const;
  /// The document whose root this element is; none for every other element.
  TSimpleXML* Document() const;
  /// The list this element was appended to (Add, Append); none for an element a reader added and
  /// for a free one.
  TSimpleXMLElems* OwnerList() const { return up_.Appended() ? up_.Holder() : nullptr; }

  /// The child list, which comes into being on first access; the element owns it.
  TSimpleXMLElems& Children();
  /// The attribute list, which comes into being on first access; the element owns it.
  TSimpleXMLProps& Props();
  /// The child list if it exists, without creating it.
  TSimpleXMLElems* ChildrenIfAny() const { return body_.Children(); }
  /// The attribute list if it exists, without creating it.
  TSimpleXMLProps* PropsIfAny() const;
  /// The number of children; 0 while there is no child list.
  int ChildCount() const;

  /// "prefix:name", or the name alone when there is no prefix.
  std::string FullName() const;
  /// The document of the tree this element belongs to: the Document of the topmost ancestor.
  TSimpleXML* OwnerDocument() const;
  /// The number of elements in this subtree: this element and all its descendants.
  std::int64_t CountElements() const;

  /// The text as a flag: true for a number other than 0 and for the word True in any letter case.
  bool BoolValue() const;
  /// Stores "-1" for true, "0" for false.
  void SetBoolValue(bool Value);
  /// The text as a decimal integer, or a hexadecimal one after "$" or "0x"; -1 for a text that is
  /// no number.
  std::int64_t IntValue() const;
  /// Stores Value in decimal.
  void SetIntValue(std::int64_t Value);

  /// Raises ESimpleXMLError with Message.
  [[noreturn]] void RaiseError(const std::string& Message) const;
  /// Raises ESimpleXMLError with Message formatted with Args (see Format).
  [[noreturn]] void RaiseErrorFmt(std::string_view Message, std::initializer_list<FormatArg> Args) const;

  /// A new element of kind T with the given parent, in arena when one is given (and T is one of
  /// the model's own sizes), else on the heap. The caller owns it until a list takes it.
  template <class T>
  static std::unique_ptr<T> Make(xmldetail::TXmlArena* arena, TSimpleXMLElem* parent);
  /// The arena this element lives in, or none for an element of the caller's. The arena's type is
  /// internal; pass it on to Make only.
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

/// An ordinary element: a start tag with attributes, character data and child elements, and an
/// end tag.
class KORVANE_XML_EXPORT TSimpleXMLElemClassic : public TSimpleXMLElem {
public:
  using TSimpleXMLElem::TSimpleXMLElem;
  void ReadFromStream(TStream& Stream, TSimpleXML* Document) override;
  void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) override;
};

/// A run of character data between child elements.
class KORVANE_XML_EXPORT TSimpleXMLElemText : public TSimpleXMLElem {
public:
  using TSimpleXMLElem::TSimpleXMLElem;
  void ReadFromStream(TStream& Stream, TSimpleXML* Document) override;
  void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) override;
};

/// A comment; its value is the text between the comment's delimiters.
class KORVANE_XML_EXPORT TSimpleXMLElemComment : public TSimpleXMLElem {
public:
  using TSimpleXMLElem::TSimpleXMLElem;
  void ReadFromStream(TStream& Stream, TSimpleXML* Document) override;
  void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) override;
};

/// A CDATA section; its value is the section's content, which is never encoded or decoded.
class KORVANE_XML_EXPORT TSimpleXMLElemCData : public TSimpleXMLElem {
public:
  using TSimpleXMLElem::TSimpleXMLElem;
  void ReadFromStream(TStream& Stream, TSimpleXML* Document) override;
  void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) override;
};

/// The XML declaration.
class KORVANE_XML_EXPORT TSimpleXMLElemHeader : public TSimpleXMLElem {
public:
  /// A declaration of version 1.0 and encoding iso-8859-1, not standalone.
  explicit TSimpleXMLElemHeader(TSimpleXMLElem* AParent);
  void ReadFromStream(TStream& Stream, TSimpleXML* Document) override;
  void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) override;

  /// Whether the declaration says standalone="yes".
  bool Standalone() const { return standalone_; }
  /// Sets what Standalone gives.
  void SetStandalone(bool Value) { standalone_ = Value; }
  /// The encoding the declaration names; the text is bytes either way, never transcoded.
  const std::string& Encoding() const { return encoding_; }
  /// Sets what Encoding gives.
  void SetEncoding(std::string Value) { encoding_ = std::move(Value); }
  /// The XML version the declaration names.
  const std::string& Version() const { return version_; }
  /// Sets what Version gives.
  void SetVersion(std::string Value) { version_ = std::move(Value); }

private:
  bool standalone_ = false;
  std::string encoding_;
  std::string version_;
};

/// The document type declaration; its value is the declaration's text after the keyword,
/// internal subset included, without the blanks around it.
class KORVANE_XML_EXPORT TSimpleXMLElemDocType : public TSimpleXMLElem {
public:
  using TSimpleXMLElem::TSimpleXMLElem;
  void ReadFromStream(TStream& Stream, TSimpleXML* Document) override;
  void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) override;
};

/// The stylesheet processing instruction; its pseudo-attributes are the element's attributes.
class KORVANE_XML_EXPORT TSimpleXMLElemSheet : public TSimpleXMLElem {
public:
  using TSimpleXMLElem::TSimpleXMLElem;
  void ReadFromStream(TStream& Stream, TSimpleXML* Document) override;
  void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) override;
};

// ---------------------------------------------------------------------------------------------
// Lists

/// The child list of an element: ordered (entry name, element) pairs; owns its elements. Searches
/// by name ignore case and find the last of equal names. An entry's name is its element's name
/// unless the two have come apart (see SetName), so entries hold only the element.
class KORVANE_XML_EXPORT TSimpleXMLElems {
public:
  /// An empty list whose elements get AParent as their parent; Children() makes an element's own.
  explicit TSimpleXMLElems(TSimpleXMLElem* AParent) { parent_.Set(AParent, false); }
  /// Releases every element of the list with its subtree.
  virtual ~TSimpleXMLElems();
  /// Not copyable: a list owns its elements.
  TSimpleXMLElems(const TSimpleXMLElems&) = delete;
  /// Not copyable: a list owns its elements.
  TSimpleXMLElems& operator=(const TSimpleXMLElems&) = delete;
  /// Lists made by the model live in their document's arena, as its elements do; any other list
  /// is the caller's.
  static void* operator new(std::size_t Size);
  /// Gives the list's memory back to the arena it came from, or to the heap.
  static void operator delete(TSimpleXMLElems* List, std::destroying_delete_t);

  /// Releases every element of the list with its subtree.
  virtual void Clear();

  /// The element whose children these are, if any. A back reference.
  TSimpleXMLElem* Parent() const { return parent_.Pointer(); }
  /// The number of entries.
  int Count() const { return static_cast<int>(entries_.Count()); }
  /// The element at Index, owned by the list. None at or past the end; a negative index raises
  /// the list index error.
  TSimpleXMLElem* Item(int Index) const;
  /// The name under which the entry at Index is found; raises the list index error outside the
  /// list. The view stays valid until the entry or its element is renamed or released.
  std::string_view EntryName(int Index) const;

  /// Lookup with an empty default value.
  TSimpleXMLElem* Lookup(std::string_view Name) { return Lookup(Name, {}); }
  /// The last element of that name, or a new one under sxoAutoCreate, or none.
  TSimpleXMLElem* Lookup(std::string_view Name, std::string_view DefaultValue);
  /// Lookup(Name) trying the entry after Position first (see IndexOf with a hint); Position is
  /// left at the entry found.
  TSimpleXMLElem* LookupNear(std::string_view Name, int& Position);
  /// Position of the last entry of that name, or -1; never creates.
  int IndexOf(std::string_view Name);
  /// The same, trying the entry at Hint first: lists are often visited in order, and where no two
  /// entries share a name the entry at Hint, when it bears Name, is the answer without a search.
  /// Any Hint is allowed; the result does not depend on it.
  int IndexOf(std::string_view Name, int Hint);

  /// Adds a new ordinary element named Name with the text Value as the last entry; the list owns
  /// it.
  TSimpleXMLElemClassic& Add(std::string_view Name, std::string_view Value = {});
  /// Takes an element that some list holds (moving it out of that list) as the last entry.
  /// Raises ESimpleXMLError for an element no list holds (the root) or one that would become
  /// its own ancestor.
  void Append(TSimpleXMLElem& Element);
  /// Takes a free element, made by the caller, as the last entry. Element is moved from only when
  /// the call succeeds.
  template <class T>
  T& Append(std::unique_ptr<T>&& Element);
  /// Adds an element the way the readers do: entry name = its Name, OwnerList left unset.
  TSimpleXMLElem& AddParsed(std::unique_ptr<TSimpleXMLElem>&& Element);
  /// A new element of kind T for this list (its parent is the list's Parent), not yet added.
  template <class T>
  std::unique_ptr<T> MakeElement() const;

  /// Releases the entry at Index with its subtree. Out of range: nothing happens.
  void Delete(int Index);
  /// Releases the last entry of that name with its subtree; none of that name: nothing happens.
  void Delete(std::string_view Name);
  /// Gives Element's entry the name NewName, under which searches then find it; the element keeps
  /// its own name. Nothing happens for an element this list does not hold.
  void RenameEntry(const TSimpleXMLElem* Element, std::string_view NewName);

  /// Reads the child elements up to the end tag; returns the name in the end tag ("" at the end
  /// of input).
  virtual std::string ReadFromStream(TStream& Stream, TSimpleXML* Document);
  /// Writes every element of the list in order, as TSimpleXMLElem::WriteToStream does.
  virtual void WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document);

  /// Makes room for Capacity entries in all, so that adding up to that many grows nothing; less
  /// than the room there is changes nothing. Raises std::bad_alloc.
  void Reserve(int Capacity);
  /// Gives back the room reserved for entries that did not come.
  void ShrinkToFit();
  /// The bytes the list itself takes: its entries' room and its name index, not the elements.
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

/// An attribute of an element: a name, a value and a prefix, held by the element's attribute list.
class KORVANE_XML_EXPORT TSimpleXMLProp {
public:
  /// An attribute of AParent's list; TSimpleXMLProps::Add makes them and adds them there.
  TSimpleXMLProp(TSimpleXMLProps* AParent, std::string AName, std::string AValue)
      : name_(std::move(AName)), value_(std::move(AValue)), parent_(AParent) {}

  /// The name as written, without the prefix.
  const std::string& Name() const { return name_; }
  /// Renames the attribute as written; the list still finds it under the name it was added with.
  void SetName(std::string Value) { name_ = std::move(Value); }
  /// The value, decoded as the document read it.
  const std::string& Value() const { return value_; }
  /// Sets what Value gives; the writer encodes it as the document says.
  void SetValue(std::string Value) { value_ = std::move(Value); }
  /// The namespace prefix written before the name and a colon; empty for none.
  const std::string& Prefix() const { return prefix_; }
  /// Sets what Prefix gives.
  void SetPrefix(std::string Value) { prefix_ = std::move(Value); }
  /// The list that holds this attribute. A back reference.
  TSimpleXMLProps* Parent() const { return parent_; }
  /// The document of the tree the attribute's element belongs to; none outside a document.
  TSimpleXML* OwnerDocument() const;
  /// The value as a flag, as TSimpleXMLElem::BoolValue reads an element's text.
  bool BoolValue() const;
  /// The value as an integer, as TSimpleXMLElem::IntValue reads an element's text; -1 for a value
  /// that is no number.
  std::int64_t IntValue() const;

  /// The attribute's text inside a tag: " name=\"value\"" or " prefix:name=\"value\"", the value
  /// encoded as its document says and quoted with the quote character it does not hold.
  std::string FormatAttribute() const;

private:
  friend class TSimpleXMLProps;
  std::string name_;
  std::string value_;
  TSimpleXMLProps* parent_;
  std::string prefix_;
};

/// The attribute list of an element: ordered attributes, owned by the list. Searches by name
/// ignore case and find the last of equal names.
class KORVANE_XML_EXPORT TSimpleXMLProps {
public:
  /// An empty list of AParent's attributes; TSimpleXMLElem::Props makes an element's own.
  explicit TSimpleXMLProps(TSimpleXMLElem* AParent) : parent_(AParent) {}
  /// Releases the attributes.
  virtual ~TSimpleXMLProps();
  /// Not copyable: a list owns its attributes.
  TSimpleXMLProps(const TSimpleXMLProps&) = delete;
  /// Not copyable: a list owns its attributes.
  TSimpleXMLProps& operator=(const TSimpleXMLProps&) = delete;

  /// Releases every attribute.
  virtual void Clear();

  /// The element whose attributes these are. A back reference.
  TSimpleXMLElem* Parent() const { return parent_; }
  /// The number of attributes.
  int Count() const { return static_cast<int>(entries_.size()); }
  /// The attribute at Index, owned by the list. None while the list never held an entry;
  /// otherwise out of range raises the list index error.
  TSimpleXMLProp* Item(int Index) const;

  /// Lookup with an empty default value.
  TSimpleXMLProp* Lookup(std::string_view Name) { return Lookup(Name, {}); }
  /// The last attribute of that name, or a new one of the value DefaultValue under sxoAutoCreate,
  /// or none.
  TSimpleXMLProp* Lookup(std::string_view Name, std::string_view DefaultValue);
  /// Position of the last attribute of that name, or -1; never creates.
  int IndexOf(std::string_view Name);
  /// Adds an attribute as the last entry, also where one of that name exists; the list owns it.
  TSimpleXMLProp& Add(std::string_view Name, std::string_view Value);
  /// The value of the last attribute of that name, else DefaultValue (which sxoAutoCreate adds
  /// as a new attribute).
  std::string ValueOf(std::string_view Name, std::string_view DefaultValue = {});
  /// Releases the attribute at Index. Out of range: nothing happens.
  void Delete(int Index);
  /// Releases the last attribute of that name; none of that name: nothing happens.
  void Delete(std::string_view Name);
  /// The document of the tree the list's element belongs to; none outside a document.
  TSimpleXML* OwnerDocument() const;

  /// Raises ESimpleXMLError with Message.
  [[noreturn]] void RaiseError(const std::string& Message) const;
  /// Raises ESimpleXMLError with Message formatted with Args (see Format).
  [[noreturn]] void RaiseErrorFmt(std::string_view Message, std::initializer_list<FormatArg> Args) const;

  /// Reads attributes up to "/", ">" or "?", which is left unread. Raises ESimpleXMLError, with
  /// the place, for text that is no attribute.
  void ReadFromStream(TStream& Stream);
  /// Writes every attribute as TSimpleXMLProp::FormatAttribute gives it.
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

/// What precedes the root element: declaration, DOCTYPE, stylesheet and comments in order; the
/// prolog owns them.
class KORVANE_XML_EXPORT TSimpleXMLElemsProlog {
public:
  /// An empty prolog.
  TSimpleXMLElemsProlog() = default;
  /// Releases the entries.
  virtual ~TSimpleXMLElemsProlog() = default;
  /// Not copyable: the prolog owns its entries.
  TSimpleXMLElemsProlog(const TSimpleXMLElemsProlog&) = delete;
  /// Not copyable: the prolog owns its entries.
  TSimpleXMLElemsProlog& operator=(const TSimpleXMLElemsProlog&) = delete;

  /// The number of entries.
  int Count() const { return static_cast<int>(entries_.size()); }
  /// The entry at Index, owned by the prolog. Out of range raises the list index error.
  TSimpleXMLElem* Item(int Index) const;
  /// Releases every entry.
  void Clear() { entries_.clear(); }
  /// Takes Element as the last entry; the prolog owns it.
  TSimpleXMLElem& Add(std::unique_ptr<TSimpleXMLElem> Element);

  /// The declaration, created when the prolog is empty; none when the prolog has entries but no
  /// declaration.
  TSimpleXMLElemHeader* FindDeclaration();
  /// Reads the entries that precede the root element from the stream's position, skipping
  /// processing instructions, and leaves the stream where the root element begins. Raises
  /// ESimpleXMLError, with the place, for text a prolog cannot hold.
  void ReadFromStream(TStream& Stream, TSimpleXML* Document);
  /// Writes every entry at the start of a line, after adding a declaration to an empty prolog.
  void WriteToStream(TStream& Stream, TSimpleXML* Document);

private:
  std::vector<std::unique_ptr<TSimpleXMLElem>> entries_;
};

/// A place where a write would not give a document back as it is: something the writer puts out as
/// it stands although it breaks the markup, or an indentation past a limit (see
/// TSimpleXML::FindWriteFault).
struct TSimpleXMLWriteFault {
  /// What is at fault.
  enum TKind : std::uint8_t {
    /// Nothing: the document reads back as it is.
    wfNone,
    wfQuotesInAttribute,  ///< an attribute value written unencoded holds both quote characters
    wfMarkupInValue,      ///< a value written unencoded holds a "<"
    wfIndentation,        ///< the indentation alone would take more bytes than the limit
    wfUnreadableName,     ///< an element's tag, as its prefix and name stand, would not read back
  };
  /// What is at fault; wfNone when nothing is.
  TKind Kind = wfNone;
  bool InProlog = false;      ///< the attribute is a pseudo-attribute of a prolog entry
  /// The element at fault: its Name, with its prefix ("p:name") for an unreadable name; empty for
  /// the indentation.
  std::string ElementName;
  std::string AttributeName;  ///< the attribute at fault, with its prefix ("p:name")
  /// Whether there is a fault.
  explicit operator bool() const { return Kind != wfNone; }
};

// ---------------------------------------------------------------------------------------------
// The document

/// The document: its prolog and root element, the options and indentation of its writer, and the
/// events and hooks of loading and saving.
class KORVANE_XML_EXPORT TSimpleXML : public TComponent {
public:
  /// An empty document: an unnamed root, an empty prolog, the default options, two spaces of
  /// indentation.
  TSimpleXML();
  /// Releases the tree; its memory goes when no element moved elsewhere still lives in it.
  ~TSimpleXML() override;

  /// Memory that released documents leave for the next ones (at most 64 MiB for the process)
  /// goes back to the heap. Safe to call from any thread at any time.
  static void ReleaseCachedMemory() noexcept;

  const char* ClassName() const override { return "TSimpleXML"; }

  /// The file name last set; loading or writing by other means does not change it.
  const std::string& FileName() const { return fileName_; }
  /// Stores the name and loads that file at once.
  void SetFileName(const std::string& Value);
  /// What the document does beyond reading and writing its text as it stands.
  TSimpleXMLOptions Options() const { return options_; }
  /// Sets what Options gives.
  void SetOptions(TSimpleXMLOptions Value) { options_ = Value; }
  /// The root element, owned by the document; a load fills it, a save writes it.
  TSimpleXMLElemClassic& Root() const { return *root_; }
  /// The entries before the root element, owned by the document.
  TSimpleXMLElemsProlog& Prolog() const { return *prolog_; }
  /// What sxoAutoIndent writes once per level in front of a line.
  const std::string& IndentString() const { return indentString_; }
  /// Accepts only texts of spaces and tabs (the empty text included); ignores anything else.
  void SetIndentString(std::string_view Value);
  /// The number of elements the running save reports as its total (with OnSaveProgress set).
  std::int32_t SaveTotal() const { return saveTotal_; }
  /// The number of elements the running save has reported so far (with OnSaveProgress set).
  std::int32_t SavePosition() const { return savePosition_; }

  /// Called for each start tag a load reads; unset, it costs nothing.
  const TOnSimpleXMLParsed& OnTagParsed() const { return onTagParsed_; }
  /// Sets what OnTagParsed gives; the document keeps a copy.
  void SetOnTagParsed(TOnSimpleXMLParsed Value) { onTagParsed_ = std::move(Value); }
  /// Called for each value a load reads: an element's text, a text run, comment, CDATA section
  /// or DOCTYPE.
  const TOnValueParsed& OnValueParsed() const { return onValueParsed_; }
  /// Sets what OnValueParsed gives; the document keeps a copy.
  void SetOnValueParsed(TOnValueParsed Value) { onValueParsed_ = std::move(Value); }
  /// Called as a load proceeds, with the stream's position and size: at the start, after each
  /// block read and at the end.
  const TOnSimpleProgress& OnLoadProgress() const { return onLoadProgress_; }
  /// Sets what OnLoadProgress gives; the document keeps a copy.
  void SetOnLoadProgress(TOnSimpleProgress Value) { onLoadProgress_ = std::move(Value); }
  /// Called as a save proceeds, with the elements written of all (SavePosition of SaveTotal):
  /// at the start with 0, then after each element.
  const TOnSimpleProgress& OnSaveProgress() const { return onSaveProgress_; }
  /// Sets what OnSaveProgress gives; the document keeps a copy.
  void SetOnSaveProgress(TOnSimpleProgress Value) { onSaveProgress_ = std::move(Value); }
  /// Encodes names and values on their way out instead of the options' encoding.
  const TSimpleXMLEncodeEvent& OnEncodeValue() const { return onEncodeValue_; }
  /// Sets what OnEncodeValue gives; the document keeps a copy.
  void SetOnEncodeValue(TSimpleXMLEncodeEvent Value) { onEncodeValue_ = std::move(Value); }
  /// Decodes values on their way in instead of the options' decoding.
  const TSimpleXMLEncodeEvent& OnDecodeValue() const { return onDecodeValue_; }
  /// Sets what OnDecodeValue gives; the document keeps a copy.
  void SetOnDecodeValue(TSimpleXMLEncodeEvent Value) { onDecodeValue_ = std::move(Value); }
  /// Turns the whole input into the text a load reads (InStream is the caller's stream at its
  /// position, OutStream a memory stream).
  const TSimpleXMLEncodeStreamEvent& OnDecodeStream() const { return onDecodeStream_; }
  /// Sets what OnDecodeStream gives; the document keeps a copy.
  void SetOnDecodeStream(TSimpleXMLEncodeStreamEvent Value) { onDecodeStream_ = std::move(Value); }
  /// Turns the whole text a save made into what reaches the target (InStream is a memory stream
  /// at 0, OutStream the target); only the handler writes to the target.
  const TSimpleXMLEncodeStreamEvent& OnEncodeStream() const { return onEncodeStream_; }
  /// Sets what OnEncodeStream gives; the document keeps a copy.
  void SetOnEncodeStream(TSimpleXMLEncodeStreamEvent Value) { onEncodeStream_ = std::move(Value); }

  /// The hook through which names and values pass on their way out: OnEncodeValue when set, else
  /// EncodeXmlText under sxoAutoEncodeValue, else EncodeEntities under sxoAutoEncodeEntity.
  virtual void EncodeValue(std::string& Value);
  /// The hook through which values pass on their way in: OnDecodeValue when set, else
  /// DecodeXmlText under sxoAutoEncodeValue, else DecodeEntities under sxoAutoEncodeEntity.
  virtual void DecodeValue(std::string& Value);

  /// Clears root and prolog, then reads a document from the stream's position: the prolog, then
  /// the root element. Raises ESimpleXMLError, with the place, for a fault; the tree may then
  /// hold part of the text.
  void ReadFromStream(TStream& Stream);
  /// Loads from Text as ReadFromStream does, without copying it.
  void ReadFromString(const std::string& Text);
  /// Loads the file as ReadFromStream does; raises EFOpenError for a file it cannot open.
  void ReadFromFile(const std::string& FileName);
  /// Calls OnLoadProgress, when set, with both numbers clamped to 32 bits; for readers.
  void NotifyLoadProgress(std::int64_t Position, std::int64_t Total);
  /// Calls OnTagParsed, when set; for readers.
  void NotifyTagParsed(std::string_view Name);
  /// Calls OnValueParsed, when set; for readers.
  void NotifyValueParsed(std::string_view Name, std::string_view Value);

  /// Writes the document at the stream's position. A write the writer refuses (see SimpleXml.h)
  /// leaves Stream untouched.
  void WriteToStream(TStream& Stream);
  /// The document's text.
  std::string WriteToString();
  /// Writes the document to a new file that replaces FileName only once it is complete and on
  /// the disk; a failure leaves the old file as it was.
  void WriteToFile(const std::string& FileName);
  /// With OnSaveProgress set, counts one more element written and reports it; for writers.
  void NotifySaveProgress();
  /// The first place, in the order of the text (the prolog first), where a write of this document
  /// as its settings stand would not read back as it is, found without writing and without
  /// calling any event or hook. An attribute fault is what a write refuses (see SimpleXml.h); a
  /// "<" in a value written unencoded is written as it stands, and the text no longer reads back
  /// as this document. With MaxIndentation of 0 or more, an indentation by sxoAutoIndent of more
  /// than that many bytes in all is a fault too (it grows with the square of the depth). So is a
  /// tag name, as the element's Prefix and Name stand, that the reader would end early (at white
  /// space, "/", ":" or ">") or take for other markup ("!" or "?" first in the root's, "!--" or
  /// "![CDATA[" first in any other's).
  /// Elements of a class of their own count as the kind they descend from.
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

/// A count that grows with every change to the shape of any element tree in the process: an entry
/// added to, removed from or renamed in a child list, a list emptied, a root or an entry renamed.
/// While it stays the same, walking the same names from the same element finds the same elements,
/// so a cache of elements found by name is sound as long as it checks this count. What no walk
/// can reach is not counted: the subtrees a reader builds before it hangs them in the tree (the
/// hanging is counted), the lists of elements already released. Safe on any thread.
KORVANE_XML_EXPORT std::uint64_t XmlTreeChangeCount() noexcept;

}  // namespace korvane

// The inline parts of the API above.
#include "xml/detail/SimpleXmlInline.h"
