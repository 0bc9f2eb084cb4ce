// The new files that replacements left behind when their process died before Commit: exactly
// those go, and nothing else of the folder.
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include "SafeFileTest.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace korvane {
namespace {

using testing::FolderEntries;
using testing::WriteFileBytes;

TEST_F(SafeFileTest, LeftoversOfReplacementsAreRemovedAndNothingElse) {
  WriteFileBytes(Path("f.xml"), "content");
  const std::string real = LiveNewFileName("f.xml");
  ASSERT_FALSE(real.empty());
  const std::vector<std::string> leftovers = {real, ".f.xml.abcdefgh.tmp", ".f.xml.0a1b2c3d.tmp"};
  const std::vector<std::string> others = {
      "f.xml",
      "f.xml.lock",
      "f.xml.abcdefgh.tmp",     // not hidden
      ".f.xml.abcdefg.tmp",     // seven characters
      ".f.xml.abcdefghi.tmp",   // nine
      ".f.xml.abcdefgZ.tmp",    // not of the alphabet
      ".f.xml.abcd-fgh.tmp",
      ".f.xml.abcdefgh.tmpx",
      ".f.xml.abcdefgh.tm",
      ".f.xml.abcdefgh_tmp",
      ".f.xm.abcdefgh.tmp",     // another file's
      ".f.xmlx.abcdefgh.tmp",
      ".g.xml.abcdefgh.tmp",
      ".f.xml.lock.abcdefgh.tmp",
  };
  for (const std::string& name : leftovers) WriteFileBytes(Path(name), "left over");
  for (const std::string& name : others)
    if (name != "f.xml") WriteFileBytes(Path(name), "kept");
  std::filesystem::create_directory(Path(".f.xml.zzzzzzzz.tmp"));  // a folder is no leftover

  EXPECT_EQ(RemoveReplacementLeftovers(Path("f.xml")), 3);
  std::vector<std::string> expected = others;
  expected.push_back(".f.xml.zzzzzzzz.tmp");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderEntries(Dir()), expected);
  EXPECT_EQ(RemoveReplacementLeftovers(Path("f.xml")), 0);
}

// Without the target, the new files may be all that is left of it.
TEST_F(SafeFileTest, LeftoversOfAMissingTargetStay) {
  WriteFileBytes(Path(".f.xml.abcdefgh.tmp"), "maybe the only copy");
  EXPECT_EQ(RemoveReplacementLeftovers(Path("f.xml")), 0);
  EXPECT_EQ(RemoveReplacementLeftovers(Path("none/f.xml")), 0);
  EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{".f.xml.abcdefgh.tmp"});
}

}  // namespace
}  // namespace korvane
