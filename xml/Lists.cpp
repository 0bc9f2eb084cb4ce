// The child list, the attribute list and the prolog list.
#include "platform/Inline.h"
#include "xml/SimpleXml.h"
#include "xml/TreeChanges.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace korvane {

namespace xmldetail {
std::atomic<std::uint64_t> changes{0};
}  // namespace xmldetail

std::uint64_t XmlTreeChangeCount() noexcept { return xmldetail::changes.load(std::memory_order_relaxed); }

namespace {

bool AutoCreates(const TSimpleXMLElem* parent) {
  if (parent == nullptr) return false;
  const TSimpleXML* document = parent->OwnerDocument();
  return document != nullptr && document->Options().Contains(sxoAutoCreate);
}

}  // namespace

// ---- TSimpleXMLElems

TSimpleXMLElems::~TSimpleXMLElems() {
  parent_.SetPointer(nullptr);
  TSimpleXMLElems::Clear();
}

void* TSimpleXMLElems::operator new(std::size_t Size) { return ::operator new(Size); }

void TSimpleXMLElems::operator delete(TSimpleXMLElems* List, std::destroying_delete_t) {
  const bool inArena = List->parent_.Flag();
  void* memory = dynamic_cast<void*>(List);
  List->~TSimpleXMLElems();
  if (inArena)
    xmldetail::TXmlArena::Of(memory).Deallocate(memory, sizeof(TSimpleXMLElems));
  else
    ::operator delete(memory);
}

void TSimpleXMLElems::Clear() {
  if (entries_.Count() == 0) {  // nothing to release and no change to count
    DropIndex();
    return;
  }
  // Released without recursion: each element gives up its children before it goes, so a tree of
  // any depth is released with a flat loop.
  std::vector<xmldetail::TEntryArray::TReleasing> pending;
  entries_.RemoveAllInto(pending);
  IndexChanged();
  while (!pending.empty()) {
    TSimpleXMLElem& element = *pending.back();
    element.up_.SetParent(nullptr);  // its list may have gone with its parent
    if (TSimpleXMLElems* children = element.ChildrenIfAny()) {
      // Out of every tree already: no walk can reach this list any more, so this is no change
      // to count. The element goes after its children have left it.
      xmldetail::TEntryArray::TReleasing releasing = std::move(pending.back());
      pending.pop_back();
      children->entries_.RemoveAllInto(pending);
      children->DropIndex();
    } else {
      pending.pop_back();
    }
  }
}

void TSimpleXMLElems::IndexChanged() {
  DropIndex();
  xmldetail::NoteChange();
}

std::unique_ptr<TNameIndex>* TSimpleXMLElems::IndexSlot() const {
  const TSimpleXMLElem* owner = parent_.Pointer();
  if (owner == nullptr) return nullptr;
  xmldetail::TElemExtras* extras = owner->body_.Extras();
  return extras != nullptr && extras->children.get() == this ? &extras->childIndex : nullptr;
}

TNameIndex* TSimpleXMLElems::MakeIndex() {
  TSimpleXMLElem* owner = parent_.Pointer();
  if (owner == nullptr || owner->ChildrenIfAny() != this) return nullptr;
  std::unique_ptr<TNameIndex>& index = owner->MakeExtras().childIndex;
  if (!index) index = std::make_unique<TNameIndex>();
  return index.get();
}

TSimpleXMLElem* TSimpleXMLElems::Item(int Index) const {
  if (Index < 0) throw ListIndexError(Index);
  if (Index >= Count()) return nullptr;
  return entries_[static_cast<std::uint32_t>(Index)];
}

std::string_view TSimpleXMLElems::EntryName(int Index) const {
  if (Index < 0 || Index >= Count()) throw ListIndexError(Index);
  return entries_[static_cast<std::uint32_t>(Index)]->EntryName();
}

int TSimpleXMLElems::IndexOf(std::string_view Name) {
  const std::uint32_t count = entries_.Count();
  TNameIndex* index = nullptr;
  if (count > kScanMax) {
    index = Index();
    if (index == nullptr) index = MakeIndex();
  }
  if (index != nullptr) return static_cast<int>(index->Find(Name, count, NameAt()));
  // A short list, or one that is no element's child list: searched from the end.
  for (std::uint32_t i = count; i-- > 0;)
    if (SameText(entries_[i]->EntryName(), Name)) return static_cast<int>(i);
  return -1;
}

int TSimpleXMLElems::IndexOf(std::string_view Name, int Hint) {
  const std::uint32_t count = entries_.Count();
  const TNameIndex* index = count > kScanMax ? Index() : nullptr;
  if (index != nullptr && index->Distinct() && Hint >= 0 && static_cast<std::uint32_t>(Hint) < count &&
      SameText(entries_[static_cast<std::uint32_t>(Hint)]->EntryName(), Name))
    return Hint;
  return IndexOf(Name);
}

TSimpleXMLElem* TSimpleXMLElems::Lookup(std::string_view Name, std::string_view DefaultValue) {
  int index = IndexOf(Name);
  if (index >= 0) return entries_[static_cast<std::uint32_t>(index)];
  if (AutoCreates(parent_.Pointer())) return &Add(Name, DefaultValue);
  return nullptr;
}

TSimpleXMLElem* TSimpleXMLElems::LookupNear(std::string_view Name, int& Position) {
  const int index = IndexOf(Name, Position + 1);
  if (index >= 0) {
    Position = index;
    return entries_[static_cast<std::uint32_t>(index)];
  }
  if (!AutoCreates(parent_.Pointer())) return nullptr;
  TSimpleXMLElem& added = Add(Name, {});
  Position = Count() - 1;
  return &added;
}

TSimpleXMLElemClassic& TSimpleXMLElems::Add(std::string_view Name, std::string_view Value) {
  auto element = TSimpleXMLElem::MakeForTree<TSimpleXMLElemClassic>(ParentArena(), parent_.Pointer());
  element->SetName(Name);
  element->SetValue(Value);
  TSimpleXMLElemClassic& added = *element;
  Take(std::move(element), true);
  return added;
}

void TSimpleXMLElems::CheckNotInside(const TSimpleXMLElem& element) const {
  // The list's owner must not end up inside the element it takes in: that would make the
  // element own itself. Only an element with children can hold the list's owner, so a new leaf
  // costs no walk up the tree.
  if (parent_.Pointer() == &element) throw ESimpleXMLError("Cannot append an element to a list inside itself");
  if (element.ChildCount() == 0) return;
  for (const TSimpleXMLElem* owner = parent_.Pointer(); owner != nullptr;) {
    if (owner == &element) throw ESimpleXMLError("Cannot append an element to a list inside itself");
    const TSimpleXMLElems* holder = owner->up_.Holder();
    owner = holder ? holder->parent_.Pointer() : nullptr;
  }
}

void TSimpleXMLElems::Append(TSimpleXMLElem& Element) {
  TSimpleXMLElems* holder = Element.up_.Holder();
  if (holder == nullptr) throw ESimpleXMLError("Cannot append an element that no list holds");
  CheckNotInside(Element);
  Reserve(Count() + 1);  // so that taking it in cannot fail once it is out of its list
  Take(holder->Extract(Element), true);
}

KORVANE_ALWAYS_INLINE TSimpleXMLElem& TSimpleXMLElems::TakeHere(std::unique_ptr<TSimpleXMLElem>& element, bool appended,
                                                               bool counted) {
  const std::uint32_t count = entries_.Count();
  if (count == entries_.Capacity()) {
    if (count >= static_cast<std::uint32_t>(INT32_MAX)) throw ESimpleXMLError("Too many elements in one list");
    // Four at first: lists of a few entries are the most common.
    Reserve(count < 4 ? 4 : static_cast<int>(std::min<std::uint32_t>(count * 2, INT32_MAX)));
  }
  TSimpleXMLElem& taken = *element;
  // Its parent is now the list's, as for the elements the list makes: a parent elsewhere could be
  // released while this element lives on in this list.
  taken.up_.SetHolder(this, appended);
  taken.ClearEntryName();  // the entry takes the element's current name
  entries_.Push(std::move(element), Arena());
  if (counted) xmldetail::NoteChange();
  // The new entry is the last of its name, so a valid index stays valid. Only a list that was
  // longer than a scan when searched has one.
  if (count > kScanMax)
    if (TNameIndex* index = Index()) index->Appended(count, NameAt());
  return taken;
}

TSimpleXMLElem& TSimpleXMLElems::Take(std::unique_ptr<TSimpleXMLElem> element, bool appended, bool counted) {
  return TakeHere(element, appended, counted);
}

TSimpleXMLElem& TSimpleXMLElems::AddParsed(std::unique_ptr<TSimpleXMLElem>&& Element) {
  return TakeHere(Element, false, true);
}

void TSimpleXMLElems::Reserve(int Capacity) {
  if (Capacity > 0) entries_.Reserve(Arena(), static_cast<std::uint32_t>(Capacity));
}

void TSimpleXMLElems::ShrinkToFit() { entries_.ShrinkToFit(Arena()); }

std::unique_ptr<TSimpleXMLElem> TSimpleXMLElems::Extract(const TSimpleXMLElem& element) {
  for (std::uint32_t i = entries_.Count(); i-- > 0;) {
    if (entries_[i] != &element) continue;
    std::unique_ptr<TSimpleXMLElem> result = entries_.Extract(i);
    IndexChanged();
    result->up_.SetParent(parent_.Pointer());  // out of the list, it keeps the parent it had there
    return result;
  }
  return nullptr;
}

void TSimpleXMLElems::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  xmldetail::TEntryArray::TReleasing element = entries_.Remove(static_cast<std::uint32_t>(Index));
  IndexChanged();
  element->up_.SetParent(parent_.Pointer());
}

void TSimpleXMLElems::Delete(std::string_view Name) {
  int index = IndexOf(Name);
  if (index >= 0) Delete(index);
}

void TSimpleXMLElems::RenameEntry(const TSimpleXMLElem* Element, std::string_view NewName) {
  if (Element == nullptr || Element->up_.Holder() != this) return;
  const_cast<TSimpleXMLElem*>(Element)->SetEntryName(NewName);
  IndexChanged();
}

std::size_t TSimpleXMLElems::MemoryUsed() const {
  const TNameIndex* index = Index();
  return sizeof(*this) + entries_.BytesReserved() + (index != nullptr ? index->MemoryUsed() : 0);
}

// ---- TSimpleXMLProps

TSimpleXMLProps::~TSimpleXMLProps() {
  parent_ = nullptr;
  TSimpleXMLProps::Clear();
}

void TSimpleXMLProps::Clear() {
  entries_.clear();
  index_.Invalidate();
}

TSimpleXMLProp* TSimpleXMLProps::Item(int Index) const {
  if (!entriesCreated_) return nullptr;
  if (Index < 0 || Index >= Count()) throw ListIndexError(Index);
  return entries_[static_cast<std::size_t>(Index)].prop.get();
}

int TSimpleXMLProps::IndexOf(std::string_view Name) {
  return static_cast<int>(index_.Find(Name, entries_.size(), NameAt()));
}

TSimpleXMLProp* TSimpleXMLProps::Lookup(std::string_view Name, std::string_view DefaultValue) {
  int index = IndexOf(Name);
  if (index >= 0) return entries_[static_cast<std::size_t>(index)].prop.get();
  if (AutoCreates(parent_)) return &Add(Name, DefaultValue);
  return nullptr;
}

TSimpleXMLProp& TSimpleXMLProps::Add(std::string_view Name, std::string_view Value) {
  entriesCreated_ = true;
  auto prop = std::make_unique<TSimpleXMLProp>(this, std::string(Name), std::string(Value));
  TSimpleXMLProp& result = *prop;
  entries_.push_back(Entry{std::string(Name), std::move(prop)});
  index_.Appended(entries_.size() - 1, NameAt());
  return result;
}

std::string TSimpleXMLProps::ValueOf(std::string_view Name, std::string_view DefaultValue) {
  TSimpleXMLProp* prop = Lookup(Name, DefaultValue);
  return prop ? prop->Value() : std::string(DefaultValue);
}

void TSimpleXMLProps::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  entries_.erase(entries_.begin() + Index);
  index_.Invalidate();
}

void TSimpleXMLProps::Delete(std::string_view Name) {
  int index = IndexOf(Name);
  if (index >= 0) Delete(index);
}

TSimpleXML* TSimpleXMLProps::OwnerDocument() const { return parent_ ? parent_->OwnerDocument() : nullptr; }

void TSimpleXMLProps::RaiseError(const std::string& Message) const { throw ESimpleXMLError(Message); }

void TSimpleXMLProps::RaiseErrorFmt(std::string_view Message, std::initializer_list<FormatArg> Args) const {
  throw ESimpleXMLError(Format(Message, Args));
}

// ---- TSimpleXMLElemsProlog

TSimpleXMLElem* TSimpleXMLElemsProlog::Item(int Index) const {
  if (Index < 0 || Index >= Count()) throw ListIndexError(Index);
  return entries_[static_cast<std::size_t>(Index)].get();
}

TSimpleXMLElem& TSimpleXMLElemsProlog::Add(std::unique_ptr<TSimpleXMLElem> Element) {
  entries_.push_back(std::move(Element));
  return *entries_.back();
}

}  // namespace korvane
