// Owned collections: items made by the collection, their positions, owner and update brackets.

#include "platform/Collection.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace korvane {
namespace {

// Tests owned collections through items that record their own destruction. TNotes makes its items
// in NewItem and hands each the released vector, to which the item's destructor adds its tag;
// TNotes also counts the calls of Update. The tests thus read the order of destruction from
// released and the number of notifications from updates. The vector must outlive the collection,
// so it is declared first.
class TNoteItem : public TCollectionItem {
public:
  TNoteItem(TCollection& collection, std::vector<int>* released) : TCollectionItem(collection), released_(released) {}
  ~TNoteItem() override {
    if (released_ != nullptr) released_->push_back(tag);
  }
  const char* ClassName() const override { return "TNoteItem"; }
  int tag = 0;

private:
  std::vector<int>* released_;
};

class TNotes : public TOwnedCollection {
public:
  TNotes(TPersistent* owner, std::vector<int>* released) : TOwnedCollection(owner), released_(released) {}
  TNoteItem& AddNote(int tag) {
    // The cast holds because NewItem of this class makes nothing but TNoteItem.
    auto& item = static_cast<TNoteItem&>(Add());
    item.tag = tag;
    return item;
  }
  int updates = 0;

protected:
  std::unique_ptr<TCollectionItem> NewItem() override { return std::make_unique<TNoteItem>(*this, released_); }
  void Update(TCollectionItem*) override { ++updates; }

private:
  std::vector<int>* released_;
};

TEST(Collection, ItemsKnowTheirCollectionAndPosition) {
  TPersistent owner;
  std::vector<int> released;
  TNotes notes(&owner, &released);
  EXPECT_EQ(notes.Owner(), &owner);
  TNoteItem& a = notes.AddNote(1);
  TNoteItem& b = notes.AddNote(2);
  EXPECT_EQ(&a.Collection(), &notes);
  EXPECT_EQ(a.Index(), 0);
  EXPECT_EQ(b.Index(), 1);
  EXPECT_EQ(b.DisplayName(), "TNoteItem");
  // This destroys the first item at once, so the reference a must not be used from here on, while
  // b stays valid and moves from index 1 to 0.
  notes.Delete(0);
  EXPECT_EQ(released, std::vector<int>{1});
  EXPECT_EQ(b.Index(), 0);
  EXPECT_EQ(&notes.Items(0), &b);
  EXPECT_THROW(notes.Items(1), EListError);
  EXPECT_THROW(notes.Delete(-1), EListError);
}

TEST(Collection, ReleasesItemsLastToFirst) {
  std::vector<int> released;
  {
    TNotes notes(nullptr, &released);
    for (int i = 1; i <= 3; ++i) notes.AddNote(i);
  }
  EXPECT_EQ(released, (std::vector<int>{3, 2, 1}));
  released.clear();
  TNotes notes(nullptr, &released);
  for (int i = 1; i <= 3; ++i) notes.AddNote(i);
  notes.Clear();
  EXPECT_EQ(notes.Count(), 0);
  EXPECT_EQ(released, (std::vector<int>{3, 2, 1}));
}

TEST(Collection, UpdateRunsOncePerBracket) {
  // With a null vector the items skip the recording in their destructors.
  TNotes notes(nullptr, nullptr);
  notes.AddNote(1);
  EXPECT_EQ(notes.updates, 1);
  notes.BeginUpdate();
  notes.AddNote(2);
  notes.AddNote(3);
  notes.Delete(0);
  // Two additions and a deletion inside the bracket leave the count at 1; EndUpdate then reports
  // them with a single call.
  EXPECT_EQ(notes.updates, 1);
  notes.EndUpdate();
  EXPECT_EQ(notes.updates, 2);
  // Two items are left, yet clearing them counts as one update, from 2 to 3.
  notes.Clear();
  EXPECT_EQ(notes.updates, 3);
}

}  // namespace
}  // namespace korvane
