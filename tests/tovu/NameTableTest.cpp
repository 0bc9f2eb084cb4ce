/*
 * Checks a table that maps names to indexes. Find returns -1 for an absent name, Add keeps the
 * index given first, and names are compared whole and with case; the empty name is an ordinary
 * key.
 */
#include "tovu/NameTable.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

TEST(NameTableTest, KeepsTheFirstIndexOfEachNameWithCase) {
  TNameTable table;
  EXPECT_EQ(table.Find("a"), -1);
  table.Add("Docs", 3);
  table.Add("docs", 4);
  table.Add("Docs", 7);
  table.Add("", 9);
  EXPECT_EQ(table.Find("Docs"), 3);
  EXPECT_EQ(table.Find("docs"), 4);
  EXPECT_EQ(table.Find("DOCS"), -1);
  EXPECT_EQ(table.Find(""), 9);
  EXPECT_EQ(table.Find("Doc"), -1);
}

TEST(NameTableTest, FindsEveryNameAcrossGrowthReserveAndClear) {
  TNameTable table;
  constexpr int kNames = 50000;
  for (int i = 0; i < kNames; ++i) table.Add("Filter-" + std::to_string(i), i);
  table.Reserve(4 * kNames);  // moves every slot once more
  for (int i = 0; i < kNames; ++i) {
    // Each name again under a later index: the first one stays.
    table.Add("Filter-" + std::to_string(i), kNames + i);
    ASSERT_EQ(table.Find("Filter-" + std::to_string(i)), i);
  }
  EXPECT_EQ(table.Find("Filter-" + std::to_string(kNames)), -1);
  table.Clear();
  EXPECT_EQ(table.Find("Filter-0"), -1);
  // Clear also forgets which index came first: the name had index 0 before, and 5 must now be
  // accepted.
  table.Add("Filter-0", 5);
  EXPECT_EQ(table.Find("Filter-0"), 5);
}

}  // namespace
}  // namespace korvane
