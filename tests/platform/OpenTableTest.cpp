#include "platform/OpenTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace korvane {
namespace {

// Keys are numbers; the test picks their hashes, so that it can make them collide at will.
struct Slot {
  std::uint32_t key;  // key + 1; 0 marks a free slot
  std::uint32_t hash;
  std::uint32_t value;
  bool Free() const { return key == 0; }
};

using TTable = TOpenTable<Slot, 4>;

struct HashCase {
  const char* name;
  std::uint32_t (*hash)(std::uint32_t key);
};

const HashCase kHashCases[] = {
    {"spread", [](std::uint32_t key) { return key * 2654435761U; }},
    // Every key on one probe chain: a search passes slots of the same hash and other keys.
    {"all equal", [](std::uint32_t) { return 7U; }},
    // Chains that begin at the last slot wrap round to the first.
    {"all at the end", [](std::uint32_t) { return 0xFFFFFFFFU; }},
    // Low bits alike: the keys share a few home slots until the table is very large.
    {"high bits only", [](std::uint32_t key) { return (key % 5) << 24; }},
    // Equal hashes in pairs, next to runs of other pairs.
    {"pairs", [](std::uint32_t key) { return key / 2; }},
};

void PrintTo(const HashCase& hashes, std::ostream* out) { *out << hashes.name; }

class OpenTableTest : public testing::TestWithParam<HashCase> {
protected:
  std::uint32_t HashOf(std::uint32_t key) const { return GetParam().hash(key); }

  const Slot& Find(const TTable& table, std::uint32_t key) const {
    const std::uint32_t hash = HashOf(key);
    return table.Find(hash, [&](const Slot& slot) {
      EXPECT_EQ(slot.hash, hash) << "asked of a slot of another hash";
      return slot.key == key + 1;
    });
  }

  // Into is the table or a fill of it.
  template <class Into>
  Slot* Add(Into& into, std::uint32_t key, std::uint32_t value) const {
    const std::uint32_t hash = HashOf(key);
    return into.Add(Slot{key + 1, hash, value}, [&](const Slot& slot) {
      EXPECT_EQ(slot.hash, hash) << "asked of a slot of another hash";
      return slot.key == key + 1;
    });
  }
};

// Keys added across many rehashes are all found, each once, with the value first given; an equal
// key added again finds the slot already there instead of taking another.
TEST_P(OpenTableTest, KeepsEveryKeyOnceAcrossGrowth) {
  TTable table;
  constexpr std::uint32_t kKeys = 3000;
  for (std::uint32_t key = 0; key < kKeys; ++key) {
    ASSERT_EQ(Add(table, key, key * 10), nullptr) << "key " << key;
    // At once and after the table has moved its slots: the key is there, the second Add finds it.
    if (key % 3 == 0) {
      const std::uint32_t earlier = key / 3;
      Slot* there = Add(table, earlier, 1);
      ASSERT_NE(there, nullptr) << "key " << earlier;
      EXPECT_EQ(there->key, earlier + 1);
      EXPECT_EQ(there->value, earlier * 10);
    }
  }
  EXPECT_EQ(table.Count(), kKeys);
  for (std::uint32_t key = 0; key < kKeys; ++key) {
    const Slot& slot = Find(table, key);
    ASSERT_FALSE(slot.Free()) << "key " << key;
    EXPECT_EQ(slot.key, key + 1);
    EXPECT_EQ(slot.value, key * 10);
  }
  for (std::uint32_t key = kKeys; key < kKeys + 200; ++key) EXPECT_TRUE(Find(table, key).Free()) << "key " << key;
  // At most half full, in a power of two of slots.
  const std::size_t slots = table.MemoryUsed() / sizeof(Slot);
  EXPECT_GE(slots, 2 * std::size_t{kKeys});
  EXPECT_EQ(slots & (slots - 1), 0U);
}

// The slot an Add finds is the table's own: a change made through it is what a search finds.
TEST_P(OpenTableTest, AnEqualKeyGivesTheSlotToChange) {
  TTable table;
  for (std::uint32_t key = 0; key < 40; ++key) Add(table, key, key);
  for (std::uint32_t key = 0; key < 40; key += 2) {
    Slot* there = Add(table, key, 0);
    ASSERT_NE(there, nullptr);
    there->value = 1000 + key;
  }
  EXPECT_EQ(table.Count(), 40U);
  for (std::uint32_t key = 0; key < 40; ++key)
    EXPECT_EQ(Find(table, key).value, key % 2 == 0 ? 1000 + key : key) << "key " << key;
}

// Room made ahead is used as it is: adding up to the count reserved moves no slot, whether the
// adds make room as needed or go through a fill, which is told the room is there.
TEST_P(OpenTableTest, ReservedRoomMovesNoSlot) {
  TTable table;
  constexpr std::uint32_t kKeys = 1000;
  table.Reserve(kKeys);
  EXPECT_TRUE(table.HasSlots());  // for a prefetch before the first add
  EXPECT_EQ(table.Count(), 0U);
  const std::size_t memory = table.MemoryUsed();
  ASSERT_EQ(Add(table, 0, 0), nullptr);
  const Slot* first = &Find(table, 0);
  for (std::uint32_t key = 1; key < kKeys / 2; ++key) ASSERT_EQ(Add(table, key, key), nullptr);
  TTable::TFill fill = table.Fill();
  for (std::uint32_t key = kKeys / 2; key < kKeys; ++key) {
    fill.Prefetch<true>(HashOf(key));
    ASSERT_EQ(Add(fill, key, key), nullptr) << "key " << key;
  }
  for (std::uint32_t key = 0; key < kKeys; ++key) {
    // The fill finds a key held as an add does, whichever way it went in.
    Slot* there = Add(fill, key, 0);
    ASSERT_NE(there, nullptr) << "key " << key;
    EXPECT_EQ(there->value, key);
  }
  EXPECT_EQ(table.Count(), kKeys);
  EXPECT_EQ(table.MemoryUsed(), memory);
  EXPECT_EQ(&Find(table, 0), first);
  for (std::uint32_t key = 0; key < kKeys; ++key) EXPECT_EQ(Find(table, key).value, key) << "key " << key;
  // Reserving less than there is room for changes nothing either.
  table.Reserve(10);
  EXPECT_EQ(&Find(table, 0), first);
}

INSTANTIATE_TEST_SUITE_P(Hashes, OpenTableTest, testing::ValuesIn(kHashCases),
                         [](const testing::TestParamInfo<HashCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != '\0'; ++c)
                             if (*c != ' ') name += *c;
                           return name;
                         });

// A table with no slots, at first and after a clear, finds nothing and holds no memory; a
// cleared table takes keys again.
TEST(OpenTableEmpty, FindsNothingAndTakesKeysAgainAfterClear) {
  TTable table;
  auto never = [](const Slot&) {
    ADD_FAILURE() << "an empty table has no slot to test";
    return true;
  };
  EXPECT_FALSE(table.HasSlots());
  EXPECT_TRUE(table.Find(0, never).Free());
  EXPECT_EQ(table.MemoryUsed(), 0U);
  table.Prefetch(5);  // nothing to fetch, and nothing to fault on
  for (std::uint32_t key = 0; key < 100; ++key)
    table.Add(Slot{key + 1, key, key}, [&](const Slot& slot) { return slot.key == key + 1; });
  EXPECT_EQ(table.Count(), 100U);
  table.Clear();
  EXPECT_EQ(table.Count(), 0U);
  EXPECT_FALSE(table.HasSlots());
  EXPECT_EQ(table.MemoryUsed(), 0U);
  EXPECT_TRUE(table.Find(3, never).Free());
  EXPECT_EQ(table.Add(Slot{4, 3, 9}, never), nullptr);
  EXPECT_TRUE(table.HasSlots());
  EXPECT_EQ(table.Find(3, [](const Slot& slot) { return slot.key == 4; }).value, 9U);
}

}  // namespace
}  // namespace korvane
