// Sub-storage items: matching, unique root paths, circular references, display text and the
// removal of items whose storage goes away.

#include "storage/MemoryStorage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace korvane::testing {
namespace {

class SubStoragesTest : public ::testing::Test {
protected:
  // Items take their index from the order of these calls, which the tests rely on. The item joins
  // the list before its root path is set, so a refused path raises with the new item already
  // added.
  TAppSubStorage& AddItem(const std::string& root, TCustomAppStorage* storage) {
    TAppSubStorage& item = main.SubStorages().Add();
    item.SetRootPath(root);
    item.SetAppStorage(storage);
    return item;
  }

  // Members are destroyed in reverse order, so subB and subA go away while main still exists and
  // may still list items that point at them. Teardown thus also exercises the removal of such
  // items.
  TMemoryStorage main;
  TMemoryStorage subA;
  TMemoryStorage subB;
};

struct MatchCase {
  const char* path;
  // Index of an item left out of the search; -1 leaves none out.
  int skipIndex;
  int match;  // item index, -1 for none
};

// A root path matches only paths strictly below it, by whole elements and without regard to letter
// case: "A\\B" falls to item 1, "A" to none, and "AB\\X" is not below "A". Outer backslashes are
// ignored and ".." is resolved first, so "Filters\\..\\A\\Q" is looked up as "A\\Q".
TEST_F(SubStoragesTest, MatchPicksTheLongestRootPathAbove) {
  AddItem("A\\B", &subA);   // 0
  AddItem("A", &subB);      // 1
  AddItem("Filters", &subA);  // 2
  const MatchCase cases[] = {
      {"A\\B\\C", -1, 0}, {"A\\B\\C", 0, 1},     {"a\\b\\c", -1, 0},      {"\\A\\B\\C\\", -1, 0},
      {"A\\B", -1, 1},    {"A", -1, -1},         {"A\\X", -1, 1},         {"AB\\X", -1, -1},
      {"A\\X", 1, -1},    {"Filters\\0", -1, 2}, {"FILTERS\\0", -1, 2},   {"FiltersX\\0", -1, -1},
      {"Filters", -1, -1}, {"", -1, -1},         {"X\\..\\A\\B\\C", -1, 0}, {"Filters\\..\\A\\Q", -1, 1},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.path);
    const TAppSubStorage* found = main.SubStorages().MatchSubStorage(c.path, c.skipIndex);
    EXPECT_EQ(found, c.match < 0 ? nullptr : &main.SubStorages().Items(c.match));
  }
}

TEST_F(SubStoragesTest, EmptyRootPathMatchesNothing) {
  TAppSubStorage& item = main.SubStorages().Add();
  item.SetAppStorage(&subA);
  EXPECT_EQ(item.RootPath(), "");
  EXPECT_EQ(main.SubStorages().MatchSubStorage("\\X\\Y"), nullptr);
}

// A root path is refused when it equals another item's root path or lies below it. With "A" taken,
// "a\\b\\c" fails, while "Z\\A" passes because only leading elements count.
TEST_F(SubStoragesTest, RootPathsMustBeUnique) {
  AddItem("A", &subA);
  TAppSubStorage& other = AddItem("Other", &subB);
  struct Case {
    const char* root;
    bool accepted;
  } const cases[] = {
      {"A\\B", false}, {"a", false}, {"\\A\\", false}, {"a\\b\\c", false},
      {"B", true},     {"AB", true}, {"Z\\A", true},   {"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    // Starts each case from a known path, so that the check after a refusal can show the old value
    // was kept.
    other.SetRootPath("Other");
    if (c.accepted) {
      EXPECT_NO_THROW(other.SetRootPath(c.root));
      EXPECT_EQ(other.RootPath(), TCustomAppStorage::JoinPaths({c.root}));
      continue;
    }
    try {
      other.SetRootPath(c.root);
      ADD_FAILURE() << "accepted";
    } catch (const EQuilAppStorageError& e) {
      EXPECT_EQ(e.Message(), "'" + TCustomAppStorage::JoinPaths({c.root}) + "' is not a unique root path");
    }
    EXPECT_EQ(other.RootPath(), "Other");
  }
}

// The uniqueness check is one-sided: a path above an existing one passes, since the longest match
// still tells the two apart. The item being changed is not compared with itself, or "A\\C" would
// be refused as lying below its own "A".
TEST_F(SubStoragesTest, RootPathAboveAnExistingOneIsAccepted) {
  AddItem("A\\B", &subA);
  EXPECT_NO_THROW(AddItem("A", &subB));
  // An item may set its own root path again, also to a path below its old one.
  TAppSubStorage& item = main.SubStorages().Items(1);
  EXPECT_NO_THROW(item.SetRootPath("\\A\\"));
  EXPECT_NO_THROW(item.SetRootPath("A\\C"));
  EXPECT_EQ(item.RootPath(), "A\\C");
}

// The chain is main, subA, third. Reachability follows it through any depth but only forwards, so
// each refused case would close a loop of one, two or three storages.
TEST_F(SubStoragesTest, CircularReferencesAreRefused) {
  TMemoryStorage third;
  AddItem("A", &subA);
  TAppSubStorage& atA = subA.SubStorages().Add();
  atA.SetRootPath("B");
  atA.SetAppStorage(&third);
  EXPECT_TRUE(main.ReachesStorage(&subA));
  EXPECT_TRUE(main.ReachesStorage(&third));
  EXPECT_FALSE(main.ReachesStorage(&subB));
  EXPECT_FALSE(third.ReachesStorage(&main));

  struct Case {
    TCustomAppStorage* owner;
    TCustomAppStorage* value;
  } const refused[] = {{&main, &main}, {&third, &main}, {&third, &subA}, {&subA, &main}};
  for (const Case& c : refused) {
    TAppSubStorage& item = c.owner->SubStorages().Add();
    item.SetRootPath("Loop");
    // Gives the item a valid target first, so the refusal can be seen to leave it in place.
    item.SetAppStorage(&subB);
    try {
      item.SetAppStorage(c.value);
      ADD_FAILURE() << "accepted";
    } catch (const EQuilAppStorageError& e) {
      EXPECT_EQ(e.Message(), "Circular reference of storages");
    }
    EXPECT_EQ(item.AppStorage(), &subB);
    // Two cases use third as owner; a leftover "Loop" item would make the second one fail on the
    // unique root path instead.
    c.owner->SubStorages().Delete(item.Index());
  }
  TAppSubStorage& fine = third.SubStorages().Add();
  EXPECT_NO_THROW(fine.SetAppStorage(&subB));
}

TEST_F(SubStoragesTest, DisplayTextNamesRootAndStorage) {
  subA.SetName("Inner");
  TAppSubStorage& item = main.SubStorages().Add();
  EXPECT_EQ(item.DisplayName(), "TAppSubStorage");
  item.SetRootPath("Filters\\List");
  EXPECT_EQ(item.DisplayName(), "TAppSubStorage");
  item.SetAppStorage(&subA);
  EXPECT_EQ(item.DisplayName(), "\\Filters\\List=Inner");
  EXPECT_EQ(&item.OwnerStorage(), &main);
}

// Items 0 and 2 share the storage that goes, so the removal has to cope with several items and
// with indexes that shift: the item for "B" ends up at index 0.
TEST_F(SubStoragesTest, ItemsGoWhenTheirStorageGoes) {
  auto doomed = std::make_unique<TMemoryStorage>();
  AddItem("A", doomed.get());
  AddItem("B", &subA);
  AddItem("C", doomed.get());
  doomed.reset();
  ASSERT_EQ(main.SubStorages().Count(), 1);
  EXPECT_EQ(main.SubStorages().Items(0).AppStorage(), &subA);
  main.WriteString("A\\V", "now in main");
  EXPECT_EQ(main.ReadString("A\\V", ""), "now in main");
}

// Both items depend on main hearing of the shared storage's end. Moving the first one away must
// not cancel that for the second, which would otherwise keep a dangling pointer.
TEST_F(SubStoragesTest, RetargetingOneItemKeepsTheOtherInformed) {
  auto shared = std::make_unique<TMemoryStorage>();
  TAppSubStorage& first = AddItem("A", shared.get());
  AddItem("B", shared.get());
  first.SetAppStorage(&subA);
  shared.reset();
  ASSERT_EQ(main.SubStorages().Count(), 1);
  EXPECT_EQ(main.SubStorages().Items(0).AppStorage(), &subA);
}

TEST_F(SubStoragesTest, ReleasingTheOwnerFirstLeavesTheSubStorageWhole) {
  auto owner = std::make_unique<TMemoryStorage>();
  TAppSubStorage& item = owner->SubStorages().Add();
  item.SetRootPath("X");
  item.SetAppStorage(&subA);
  owner.reset();
  subA.WriteString("V", "still usable");
  EXPECT_EQ(subA.ReadString("V", ""), "still usable");
}

TEST_F(SubStoragesTest, OwnedSubStorageIsReleasedWithItsOwner) {
  auto owner = std::make_unique<TMemoryStorage>();
  TMemoryStorage& child = owner->Create<TMemoryStorage>();
  TAppSubStorage& item = owner->SubStorages().Add();
  item.SetRootPath("Child");
  item.SetAppStorage(&child);
  owner->WriteString("Child\\V", "x");
  EXPECT_EQ(child.ReadString("V", ""), "x");
  owner.reset();  // must not touch the released child or item
}

// An item without a storage stays in the list with its root path but redirects nothing, so the
// value lands in main under its full path.
TEST_F(SubStoragesTest, ClearingTheOwnerOfAnItemThroughRemoval) {
  TAppSubStorage& item = AddItem("A", &subA);
  item.SetAppStorage(nullptr);
  EXPECT_EQ(item.AppStorage(), nullptr);
  main.WriteString("A\\V", "x");
  EXPECT_EQ(main.ReadString("A\\V", ""), "x");
  EXPECT_FALSE(subA.HasValue("V"));
}

}  // namespace
}  // namespace korvane::testing
