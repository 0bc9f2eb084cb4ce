#pragma once
// Collections: ordered lists of items that the collection owns, made by the collection itself so
// that every item knows the collection it belongs to. An owned collection also knows the object
// it belongs to.

#include "platform/Component.h"
#include "platform/Export.h"

#include <memory>
#include <string>
#include <vector>

namespace korvane {

class TCollection;

class KORVANE_PLATFORM_EXPORT TCollectionItem : public TPersistent {
public:
  explicit TCollectionItem(TCollection& Collection) : collection_(&Collection) {}
  const char* ClassName() const override { return "TCollectionItem"; }

  TCollection& Collection() const { return *collection_; }
  // Position in the collection, -1 while the item is not (yet) in its list.
  int Index() const;
  // The text under which the item is shown; the default is its class name.
  virtual std::string DisplayName() const { return ClassName(); }

private:
  TCollection* collection_;
};

class KORVANE_PLATFORM_EXPORT TCollection : public TPersistent {
public:
  TCollection() = default;
  ~TCollection() override;
  const char* ClassName() const override { return "TCollection"; }

  int Count() const { return static_cast<int>(items_.size()); }
  // Raises EListError "List index out of bounds (%d)" outside the list.
  TCollectionItem& Items(int Index) const;
  // Appends a new item of the collection's item class.
  TCollectionItem& Add();
  void Delete(int Index);
  void Clear();
  int IndexOf(const TCollectionItem& Item) const;

  // Update brackets: Update runs once the outermost bracket closes, not for each change inside.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

protected:
  // Makes an item of the collection's item class; it is not in the list yet.
  virtual std::unique_ptr<TCollectionItem> NewItem() = 0;
  // Runs after a change of the list (Item is the changed item, or nullptr for any change).
  virtual void Update(TCollectionItem* Item) { (void)Item; }

private:
  void Changed(TCollectionItem* Item);

  std::vector<std::unique_ptr<TCollectionItem>> items_;
  int updateCount_ = 0;
};

// A collection that belongs to another object, which it refers back to without owning it.
class KORVANE_PLATFORM_EXPORT TOwnedCollection : public TCollection {
public:
  explicit TOwnedCollection(TPersistent* Owner) : owner_(Owner) {}
  const char* ClassName() const override { return "TOwnedCollection"; }

  TPersistent* Owner() const { return owner_; }

private:
  TPersistent* owner_;
};

}  // namespace korvane
