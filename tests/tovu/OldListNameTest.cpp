/*
 * Checks how the old list's file name is made from the list file's name, by text alone and without
 * touching the disk.
 */
#include "tovu/OldListName.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

struct OldNameCase {
  const char* listFile;
  const char* oldList;
};

// Only a dot after the last slash, backslash or colon starts an extension: "/data.1/filters" gains
// ".old", while "filters.tar.xml" loses just ".xml". A leading dot counts too, so "dir/.hidden"
// becomes "dir/.old".
const OldNameCase kOldNameCases[] = {
    {"C:\\Data\\filters.xml", "C:\\Data\\filters.old"},
    {"C:\\Data.1\\filters", "C:\\Data.1\\filters.old"},
    {"/data/filters.xml", "/data/filters.old"},
    {"/data.1/filters", "/data.1/filters.old"},
    {"data.1/sub\\filters", "data.1/sub\\filters.old"},
    {"C:filters", "C:filters.old"},
    {"C:.x", "C:.old"},
    {"filters", "filters.old"},
    {"filters.tar.xml", "filters.tar.old"},
    {"filters.", "filters.old"},
    {"filters.old", "filters.old"},
    {".xml", ".old"},
    {"dir/.hidden", "dir/.old"},
    {"a.b/", "a.b/.old"},
    {"", ".old"},
};

TEST(OldListNameTest, ReplacesOrAppendsTheExtension) {
  for (const OldNameCase& c : kOldNameCases) {
    EXPECT_EQ(OldListName(c.listFile), c.oldList) << "list file " << c.listFile;
  }
}

}  // namespace
}  // namespace korvane
