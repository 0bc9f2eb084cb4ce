// The child list, the attribute list and the prolog list.
#include "xml/SimpleXml.h"

#include <algorithm>
#include <vector>

namespace korvane {
namespace {

bool AutoCreates(const TSimpleXMLElem* parent) {
  if (parent == nullptr) return false;
  const TSimpleXML* document = parent->OwnerDocument();
  return document != nullptr && document->Options().Contains(sxoAutoCreate);
}

}  // namespace

// ---- TSimpleXMLElems

TSimpleXMLElems::~TSimpleXMLElems() {
  parent_ = nullptr;
  TSimpleXMLElems::Clear();
}

void TSimpleXMLElems::Clear() {
  // Released without recursion: each element gives up its children before it goes, so a tree of
  // any depth is released with a flat loop.
  std::vector<std::unique_ptr<TSimpleXMLElem>> pending;
  pending.reserve(entries_.size());
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) pending.push_back(std::move(it->element));
  entries_.clear();
  index_.Invalidate();
  while (!pending.empty()) {
    std::unique_ptr<TSimpleXMLElem> element = std::move(pending.back());
    pending.pop_back();
    if (TSimpleXMLElems* children = element->children_.get()) {
      for (auto it = children->entries_.rbegin(); it != children->entries_.rend(); ++it)
        pending.push_back(std::move(it->element));
      children->entries_.clear();
      children->index_.Invalidate();
    }
    element.reset();
  }
}

TSimpleXMLElem* TSimpleXMLElems::Item(int Index) const {
  if (Index < 0) throw ListIndexError(Index);
  if (Index >= Count()) return nullptr;
  return entries_[static_cast<std::size_t>(Index)].element.get();
}

const std::string& TSimpleXMLElems::EntryName(int Index) const {
  if (Index < 0 || Index >= Count()) throw ListIndexError(Index);
  return entries_[static_cast<std::size_t>(Index)].name;
}

int TSimpleXMLElems::IndexOf(std::string_view Name) {
  return static_cast<int>(index_.Find(Name, entries_.size(), NameAt()));
}

TSimpleXMLElem* TSimpleXMLElems::Lookup(std::string_view Name, std::string_view DefaultValue) {
  int index = IndexOf(Name);
  if (index >= 0) return entries_[static_cast<std::size_t>(index)].element.get();
  if (AutoCreates(parent_)) return &Add(Name, DefaultValue);
  return nullptr;
}

TSimpleXMLElemClassic& TSimpleXMLElems::Add(std::string_view Name, std::string_view Value) {
  auto element = std::make_unique<TSimpleXMLElemClassic>(parent_);
  element->SetName(Name);
  element->SetValue(std::string(Value));
  return Append(std::move(element));
}

void TSimpleXMLElems::CheckNotInside(const TSimpleXMLElem& element) const {
  // The list's owner must not end up inside the element it takes in: that would make the
  // element own itself. Only an element with children can hold the list's owner, so a new leaf
  // costs no walk up the tree.
  if (parent_ == &element) throw ESimpleXMLError("Cannot append an element to a list inside itself");
  if (element.ChildCount() == 0) return;
  for (const TSimpleXMLElem* owner = parent_; owner != nullptr;
       owner = owner->holder_ ? owner->holder_->parent_ : nullptr) {
    if (owner == &element) throw ESimpleXMLError("Cannot append an element to a list inside itself");
  }
}

void TSimpleXMLElems::Append(TSimpleXMLElem& Element) {
  if (Element.holder_ == nullptr) throw ESimpleXMLError("Cannot append an element that no list holds");
  CheckNotInside(Element);
  std::unique_ptr<TSimpleXMLElem> taken = Element.holder_->Extract(Element);
  std::string name = taken->Name();
  Take(std::move(name), std::move(taken)).ownerList_ = this;
}

TSimpleXMLElem& TSimpleXMLElems::AddParsed(std::unique_ptr<TSimpleXMLElem> Element) {
  std::string name = Element->Name();
  return Take(std::move(name), std::move(Element));
}

TSimpleXMLElem& TSimpleXMLElems::Take(std::string name, std::unique_ptr<TSimpleXMLElem> element) {
  element->holder_ = this;
  TSimpleXMLElem& result = *element;
  entries_.push_back(Entry{std::move(name), std::move(element)});
  // The new entry is the last of its name, so a valid index stays valid.
  index_.Appended(entries_.size() - 1, NameAt());
  return result;
}

std::unique_ptr<TSimpleXMLElem> TSimpleXMLElems::Extract(const TSimpleXMLElem& element) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.element.get() == &element; });
  if (it == entries_.end()) return nullptr;
  std::unique_ptr<TSimpleXMLElem> result = std::move(it->element);
  entries_.erase(it);
  index_.Invalidate();
  result->holder_ = nullptr;
  return result;
}

void TSimpleXMLElems::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  auto it = entries_.begin() + Index;
  std::unique_ptr<TSimpleXMLElem> element = std::move(it->element);
  entries_.erase(it);
  index_.Invalidate();
  element.reset();
}

void TSimpleXMLElems::Delete(std::string_view Name) {
  int index = IndexOf(Name);
  if (index >= 0) Delete(index);
}

void TSimpleXMLElems::RenameEntry(const TSimpleXMLElem* Element, std::string_view NewName) {
  for (Entry& entry : entries_) {
    if (entry.element.get() == Element) {
      entry.name.assign(NewName);
      index_.Invalidate();
      return;
    }
  }
}

std::size_t TSimpleXMLElems::MemoryUsed() const {
  std::size_t bytes = sizeof(*this) + entries_.capacity() * sizeof(Entry) + index_.MemoryUsed();
  for (const Entry& entry : entries_)
    if (entry.name.capacity() > 15) bytes += entry.name.capacity() + 1;
  return bytes;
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
