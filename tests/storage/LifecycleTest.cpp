// Lifecycle of a storage: flush on release, reload after loading, automatic reload and flush,
// update brackets and the read-only rule.

#include "storage/MemoryStorage.h"

#include <gtest/gtest.h>

#include <memory>

namespace korvane::testing {
namespace {

// The storage is itself a component here: its sub-storage collection names it both as OwnerStorage
// and as Owner from the start, before any entry exists. The two handlers are tested as booleans,
// false meaning that none is set.
TEST(Lifecycle, NewStorageHasItsInitialState) {
  TMemoryStorage storage;
  EXPECT_EQ(storage.BasePath(), "");
  EXPECT_EQ(storage.CurrentPath(), "");
  EXPECT_EQ(storage.SubStorages().Count(), 0);
  EXPECT_EQ(&storage.SubStorages().OwnerStorage(), &storage);
  EXPECT_EQ(storage.SubStorages().Owner(), &storage);
  EXPECT_EQ(storage.ValueCodingDepth(), 0);
  EXPECT_EQ(storage.UpdateDepth(), 0);
  EXPECT_FALSE(storage.InUpdate());
  EXPECT_FALSE(storage.AutoFlush());
  EXPECT_FALSE(storage.AutoReload());
  EXPECT_FALSE(storage.ReadOnly());
  EXPECT_FALSE(storage.OnEncryptPropertyValue());
  EXPECT_FALSE(storage.OnTranslatePropertyName());
}

TEST(Lifecycle, ReleasingFlushes) {
  // Declared outside the inner block so that the map is still alive when the storage's destructor
  // writes into it.
  TKeyMap file;
  {
    TMemoryStorage storage;
    storage.SetOutlivingMedium(&file);
    storage.WriteString("A\\B", "x");
    // Without automatic flushing a write stays in the storage, so the map gains its entry only
    // when the block ends.
    EXPECT_TRUE(file.empty());
  }
  EXPECT_EQ(file.at("A\\B"), "x");
}

TEST(Lifecycle, DestructorDropsAFailedFlushButFlushReportsIt) {
  // Held by pointer so that the destructor runs inside EXPECT_NO_THROW below. The failure switch
  // is still on at that point, so the flush on release meets the same error that the explicit
  // Flush has just thrown.
  auto storage = std::make_unique<TMemoryStorage>();
  storage->WriteString("V", "x");
  storage->SetFailFlush(true);
  EXPECT_THROW(storage->Flush(), EFCreateError);
  EXPECT_NO_THROW(storage.reset());
}

TEST(Lifecycle, ReadOnlyStorageLeavesItsMediumUntouched) {
  TMemoryStorage storage;
  storage.WriteString("V", "old");
  storage.Flush();
  storage.SetMediumReadOnly(true);
  EXPECT_TRUE(storage.ReadOnly());
  storage.WriteString("V", "new");
  storage.WriteInteger("W", 1);
  storage.Flush();
  EXPECT_EQ(storage.Medium().at("V"), "old");
  EXPECT_EQ(storage.Medium().count("W"), 0U);
  // The refused write must not linger in the storage's own values either: a read gives "old", not
  // "new".
  EXPECT_EQ(storage.ReadString("V", ""), "old");
}

struct ReadOnlyCase {
  bool stored;
  bool medium;
  bool designing;
  bool result;
};

// The expected result is stored || (medium && !designing). Design mode lifts only the medium's
// restriction: {false, true, true} gives false, while {true, false, true} stays true because the
// storage's own flag is set.
TEST(Lifecycle, ReadOnlyRule) {
  const ReadOnlyCase cases[] = {
      {false, false, false, false}, {true, false, false, true}, {false, true, false, true},
      {true, true, false, true},    {false, true, true, false}, {true, false, true, true},
  };
  for (const ReadOnlyCase& c : cases) {
    TMemoryStorage storage;
    storage.SetReadOnly(c.stored);
    storage.SetMediumReadOnly(c.medium);
    storage.SetDesigning(c.designing);
    // All rows share this one assertion, so the streamed flags tell which row failed.
    EXPECT_EQ(storage.ReadOnly(), c.result) << c.stored << c.medium << c.designing;
  }
}

TEST(Lifecycle, LoadingEndsWithAReloadUnlessInUpdate) {
  TMemoryStorage storage;
  // Put straight into the medium, behind the storage's back, so that only a reload can make the
  // value visible.
  storage.Medium()["V"] = "from medium";
  storage.BeginLoading();
  EXPECT_TRUE(storage.IsLoading());
  storage.SetAutoFlush(false);
  storage.EndLoading();
  EXPECT_EQ(storage.ReloadCalls(), 1);
  EXPECT_EQ(storage.ReadString("V", ""), "from medium");

  // With a bracket open, EndLoading must skip its reload, and the count stays at the 1 left by the
  // first round.
  storage.BeginUpdate();
  storage.BeginLoading();
  storage.EndLoading();
  EXPECT_EQ(storage.ReloadCalls(), 1);
}

TEST(Lifecycle, AutoFlushWritesEveryChange) {
  TMemoryStorage storage;
  storage.SetAutoFlush(true);
  storage.WriteString("A", "1");
  EXPECT_EQ(storage.Medium().at("A"), "1");
  EXPECT_EQ(storage.FlushCalls(), 1);
  // Integers reach the medium as text, hence the comparison with "2".
  storage.WriteInteger("B", 2);
  EXPECT_EQ(storage.Medium().at("B"), "2");
}

TEST(Lifecycle, UpdateBracketHoldsAutomaticFlushesUntilItCloses) {
  TMemoryStorage storage;
  storage.SetAutoFlush(true);
  storage.BeginUpdate();
  storage.BeginUpdate();
  EXPECT_EQ(storage.UpdateDepth(), 2);
  EXPECT_TRUE(storage.InUpdate());
  EXPECT_FALSE(storage.ShouldFlush());
  storage.WriteString("A", "1");
  storage.WriteString("B", "2");
  // Brackets nest: this call takes the depth from 2 to 1 and flushes nothing. The next one reaches
  // 0 and makes a single flush that carries both writes.
  storage.EndUpdate();
  EXPECT_EQ(storage.FlushCalls(), 0);
  storage.EndUpdate();
  EXPECT_EQ(storage.FlushCalls(), 1);
  EXPECT_EQ(storage.Medium().size(), 2U);
  storage.EndUpdate();  // unbalanced: no effect
  EXPECT_EQ(storage.UpdateDepth(), 0);
  EXPECT_EQ(storage.FlushCalls(), 1);
}

TEST(Lifecycle, AutoReloadReadsTheMediumBeforeEachAccess) {
  TMemoryStorage storage;
  storage.SetAutoReload(true);
  storage.Medium()["V"] = "first";
  EXPECT_EQ(storage.ReadString("V", ""), "first");
  storage.Medium()["V"] = "second";
  EXPECT_EQ(storage.ReadString("V", ""), "second");
  // An open bracket also holds back automatic reloads, so reads keep returning "second" although
  // the medium already has "third". Once it closes, the next read sees the new value.
  storage.BeginUpdate();
  EXPECT_FALSE(storage.ShouldReload());
  storage.Medium()["V"] = "third";
  EXPECT_EQ(storage.ReadString("V", ""), "second");
  storage.EndUpdate();
  EXPECT_EQ(storage.ReadString("V", ""), "third");
}

// The counts are exact, so they also require that setting the flags or opening a bracket causes no
// flush or reload by itself. In the last row both flags are on, yet the open bracket gives 0 and
// 0.
TEST(Lifecycle, DueOperationsFollowTheirFlags) {
  struct Case {
    bool autoFlush, autoReload, inUpdate;
    int flushes, reloads;
  } const cases[] = {
      {false, false, false, 0, 0}, {true, false, false, 1, 0}, {false, true, false, 0, 1},
      {true, true, false, 1, 1},   {true, true, true, 0, 0},
  };
  for (const Case& c : cases) {
    TMemoryStorage storage;
    storage.SetAutoFlush(c.autoFlush);
    storage.SetAutoReload(c.autoReload);
    if (c.inUpdate) storage.BeginUpdate();
    storage.FlushIfDue();
    storage.ReloadIfDue();
    // Read while the storage is still alive, so the flush on release does not enter the count.
    EXPECT_EQ(storage.FlushCalls(), c.flushes);
    EXPECT_EQ(storage.ReloadCalls(), c.reloads);
  }
}

TEST(Lifecycle, OwnerReleasesItsStorages) {
  TComponent owner;
  // Create keeps ownership with the component and hands out a reference, so the test must not
  // delete the storage itself.
  TMemoryStorage& storage = owner.Create<TMemoryStorage>();
  storage.SetName("Store");
  EXPECT_EQ(storage.Owner(), &owner);
  EXPECT_EQ(owner.ComponentCount(), 1);
}

// A component has one owner: the one that takes it over is the only one left holding it, and the
// one it leaves is told.
TEST(Lifecycle, StorageTakenOverLeavesItsFormerOwner) {
  TMemoryStorage first;
  TComponent second;
  TMemoryStorage& storage = first.Create<TMemoryStorage>();
  first.SubStorages().Add().SetRootPath("Sub");
  // The entry refers to a storage that first also owns as a component, which links the two in a
  // second way besides ownership.
  first.SubStorages().Items(0).SetAppStorage(&storage);
  second.Own(std::unique_ptr<TMemoryStorage>(&storage));  // still held by first until this call
  EXPECT_EQ(storage.Owner(), &second);
  EXPECT_EQ(first.ComponentCount(), 0);
  ASSERT_EQ(second.ComponentCount(), 1);
  EXPECT_EQ(second.Components(0), &storage);
  // Losing the storage also removes the sub-storage entry that referred to it, so first keeps no
  // reference to an object whose lifetime it no longer controls.
  EXPECT_EQ(first.SubStorages().Count(), 0);
  // Handed back the documented way.
  first.Own(second.RemoveComponent(storage));
  EXPECT_EQ(storage.Owner(), &first);
  EXPECT_EQ(second.ComponentCount(), 0);
  EXPECT_EQ(first.ComponentCount(), 1);
}

}  // namespace
}  // namespace korvane::testing
