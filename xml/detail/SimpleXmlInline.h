#pragma once
// Internal: the inline and template parts of the document model's API, kept out of its header so
// that the header reads as the API. Included at the end of xml/SimpleXml.h only.

#include <memory>
#include <new>
#include <string_view>

namespace korvane {

inline void TSimpleXMLElem::SetName(std::string_view Value) {
  // A fresh element below a parent, named for the first time (as every element a reader makes):
  // no list holds it and no walk can know it, so the name is all there is to store.
  if (name_.Empty() && !up_.Held() && up_.FreeParent() != nullptr) {
    if (!Value.empty()) name_.Assign(Value, Arena());
    return;
  }
  Rename(Value);
}

// While a list holds an element, the element's parent is the list's.
inline TSimpleXMLElem* TSimpleXMLElem::Parent() const {
  if (TSimpleXMLElems* holder = up_.Holder()) return holder->Parent();
  return up_.FreeParent();
}

template <class T>
std::unique_ptr<T> TSimpleXMLElem::Make(xmldetail::TXmlArena* arena, TSimpleXMLElem* parent) {
  // An element of the arena outside its document's tree, for now at least.
  if (arena != nullptr) arena->MarkMixed();
  return MakeForTree<T>(arena, parent);
}

template <class T>
std::unique_ptr<T> TSimpleXMLElem::MakeForTree(xmldetail::TXmlArena* arena, TSimpleXMLElem* parent) {
  // Only the model's own sizes fit the arena's element pieces.
  if constexpr (sizeof(T) == sizeof(TSimpleXMLElem)) {
    if (arena != nullptr) {
      void* memory = arena->Allocate(sizeof(T));
      T* element;
      try {
        element = ::new (memory) T(parent);
      } catch (...) {
        arena->Deallocate(memory, sizeof(T));
        throw;
      }
      element->up_.SetInArena();
      return std::unique_ptr<T>(element);
    }
  }
  return std::make_unique<T>(parent);
}

template <class T>
T& TSimpleXMLElems::Append(std::unique_ptr<T>&& Element) {
  CheckNotInside(*Element);
  T& result = *Element;
  Take(std::unique_ptr<TSimpleXMLElem>(std::move(Element)), true);
  return result;
}

template <class T>
std::unique_ptr<T> TSimpleXMLElems::MakeElement() const {
  return TSimpleXMLElem::Make<T>(ParentArena(), parent_.Pointer());
}

namespace xmldetail {

inline void TEntryArray::NoteArrival(const TSimpleXMLElem& element, TXmlArena* home) noexcept {
  if (home != nullptr && element.Arena() != home) home->MarkMixed();
}

inline void TEntryArray::Push(std::unique_ptr<TSimpleXMLElem>&& element, TXmlArena* home) noexcept {
  NoteArrival(*element, home);
  items_[count_++] = element.release();
}

}  // namespace xmldetail
}  // namespace korvane
