#pragma once
/// \file
/// Collections: ordered lists of items that the collection owns, made by the collection itself so
/// that every item knows the collection it belongs to. An owned collection also knows the object
/// it belongs to.

#include "platform/Component.h"
#include "platform/Export.h"

#include <memory>
#include <string>
#include <vector>

namespace korvane {

class TCollection;

/// An item of a collection, which owns it.
class KORVANE_PLATFORM_EXPORT TCollectionItem : public TPersistent {
public:
  /// An item of Collection; the collection's NewItem makes them.
  explicit TCollectionItem(TCollection& Collection) : collection_(&Collection) {}
  const char* ClassName() const override { return "TCollectionItem"; }

  /// The collection the item belongs to. A back reference.
  TCollection& Collection() const { return *collection_; }
  /// Position in the collection, -1 while the item is not (yet) in its list.
  int Index() const;
  /// The text under which the item is shown; the default is its class name.
  virtual std::string DisplayName() const { return ClassName(); }

private:
  TCollection* collection_;
};

/// An ordered list of items that the collection owns and makes itself (NewItem).
class KORVANE_PLATFORM_EXPORT TCollection : public TPersistent {
public:
  /// An empty collection.
  TCollection() = default;
  /// Releases the items, the last first.
  ~TCollection() override;
  const char* ClassName() const override { return "TCollection"; }

  /// The number of items.
  int Count() const { return static_cast<int>(items_.size()); }
  /// The item at Index. Raises EListError "List index out of bounds (%d)" outside the list.
  TCollectionItem& Items(int Index) const;
  /// Appends a new item of the collection's item class; the collection owns it.
  TCollectionItem& Add();
  /// Releases the item at Index; raises EListError outside the list.
  void Delete(int Index);
  /// Releases every item, with one Update at the end.
  void Clear();
  /// The position of Item, or -1 when the collection does not hold it.
  int IndexOf(const TCollectionItem& Item) const;

  /// Opens an update bracket: Update runs once the outermost bracket closes, not for each change
  /// inside.
  void BeginUpdate() { ++updateCount_; }
  /// Closes an update bracket, running Update when it was the outermost; with none open, nothing
  /// happens.
  void EndUpdate();
  /// The number of open update brackets.
  int UpdateCount() const { return updateCount_; }

protected:
  /// Makes an item of the collection's item class; it is not in the list yet.
  virtual std::unique_ptr<TCollectionItem> NewItem() = 0;
  /// Runs after a change of the list (Item is the changed item, or nullptr for any change).
  virtual void Update(TCollectionItem* Item) { (void)Item; }

private:
  void Changed(TCollectionItem* Item);

  std::vector<std::unique_ptr<TCollectionItem>> items_;
  int updateCount_ = 0;
};

/// A collection that belongs to another object, which it refers back to without owning it.
class KORVANE_PLATFORM_EXPORT TOwnedCollection : public TCollection {
public:
  /// An empty collection that belongs to Owner.
  explicit TOwnedCollection(TPersistent* Owner) : owner_(Owner) {}
  const char* ClassName() const override { return "TOwnedCollection"; }

  /// The object the collection belongs to. A back reference.
  TPersistent* Owner() const { return owner_; }

private:
  TPersistent* owner_;
};

}  // namespace korvane
