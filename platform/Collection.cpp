#include "platform/Collection.h"

#include "platform/Exceptions.h"

namespace korvane {

int TCollectionItem::Index() const { return collection_->IndexOf(*this); }

TCollection::~TCollection() {
  // Items go last to first, each while the rest of the list is still intact.
  while (!items_.empty()) {
    std::unique_ptr<TCollectionItem> last = std::move(items_.back());
    items_.pop_back();
    last.reset();
  }
}

TCollectionItem& TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw ListIndexError(Index);
  return *items_[static_cast<std::size_t>(Index)];
}

TCollectionItem& TCollection::Add() {
  std::unique_ptr<TCollectionItem> item = NewItem();
  TCollectionItem& result = *item;
  items_.push_back(std::move(item));
  Changed(nullptr);
  return result;
}

void TCollection::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw ListIndexError(Index);
  // The item leaves the list before it is released, so it never sees itself half removed.
  std::unique_ptr<TCollectionItem> item = std::move(items_[static_cast<std::size_t>(Index)]);
  items_.erase(items_.begin() + Index);
  item.reset();
  Changed(nullptr);
}

void TCollection::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  while (!items_.empty()) {
    std::unique_ptr<TCollectionItem> last = std::move(items_.back());
    items_.pop_back();
    last.reset();
  }
  Changed(nullptr);
  EndUpdate();
}

int TCollection::IndexOf(const TCollectionItem& Item) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == &Item) return static_cast<int>(i);
  return -1;
}

void TCollection::EndUpdate() {
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0) Update(nullptr);
}

void TCollection::Changed(TCollectionItem* Item) {
  if (updateCount_ == 0) Update(Item);
}

}  // namespace korvane
