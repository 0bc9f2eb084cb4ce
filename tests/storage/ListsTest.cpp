// Recognising lists: the Count value marks a folder as a list; item names are "Item" and a digit.

#include "storage/MemoryStorage.h"

#include <gtest/gtest.h>

namespace korvane::testing {
namespace {

// Pins down what counts as a list item name and as a list. IsListItemName judges the text alone;
// ListExists asks this storage's own store, while HasList resolves the path first and so can
// answer from a sub-storage.
TEST(Lists, IsListItemName) {
  // Only the character right after "Item" has to be a digit, so "Item3x" passes. The byte 0xD9
  // must not pass as a digit even where char is signed.
  const std::pair<const char*, bool> cases[] = {
      {"Item0", true},  {"item7", true},  {"ITEM12", true}, {"Item3x", true}, {"iTeM9", true},
      {"Item", false},  {"Items", false}, {"Item_1", false}, {"ItemX9", false}, {"0", false},
      {"7Item", false}, {"", false},      {"Ite0", false},  {" Item0", false}, {"Item\xD9", false},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(TMemoryStorage::IsListItemName(name), expected);
  }
}

TEST(Lists, ListExistsLooksForTheCountValueOnly) {
  TMemoryStorage storage;
  storage.WriteInteger("A\\Count", 0);
  storage.WriteString("B\\Item0", "x");
  storage.WriteString("B\\Item1", "y");
  storage.WriteString("Count", "not a number");
  // Both the empty path and a lone backslash name the top folder, where Count holds a text: its
  // presence decides, not its value.
  const std::pair<const char*, bool> cases[] = {
      {"\\A", true}, {"\\A\\", true}, {"A", true}, {"\\B", false}, {"\\Missing", false}, {"", true}, {"\\", true},
  };
  for (const auto& [path, expected] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(storage.ListExists(path), expected);
  }
}

TEST(Lists, HasListRoutesFirst) {
  TMemoryStorage main;
  TMemoryStorage sub;
  TAppSubStorage& item = main.SubStorages().Add();
  item.SetRootPath("Sub");
  item.SetAppStorage(&sub);
  sub.WriteInteger("L\\Count", 1);
  EXPECT_TRUE(main.HasList("Sub\\L"));
  EXPECT_FALSE(main.ListExists("\\Sub\\L"));
  EXPECT_TRUE(sub.ListExists("\\L"));
}

}  // namespace
}  // namespace korvane::testing
