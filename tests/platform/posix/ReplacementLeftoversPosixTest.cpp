// Leftovers of replacements on POSIX: beside the file a symbolic link names, and of a name long
// enough to be cut in the new files' names.
#include "platform/FileStamp.h"
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include "../SafeFileTest.h"

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvane {
namespace {

using testing::FolderEntries;
using testing::WriteFileBytes;

TEST_F(SafeFileTest, LeftoversAreLookedForBesideTheLinkedFile) {
  ASSERT_EQ(::mkdir(Path("real").c_str(), 0755), 0);
  WriteFileBytes(Path("real/target"), "content");
  ASSERT_EQ(::symlink("real/target", Path("link").c_str()), 0);
  WriteFileBytes(Path("real/.target.abcdefgh.tmp"), "left over");
  WriteFileBytes(Path(".link.abcdefgh.tmp"), "not the link's: a link is not replaced");
  EXPECT_EQ(RemoveReplacementLeftovers(Path("link")), 1);
  EXPECT_EQ(FolderEntries(Path("real")), std::vector<std::string>{"target"});
  EXPECT_EQ(FolderEntries(Dir()), (std::vector<std::string>{".link.abcdefgh.tmp", "link", "real"}));
  // The stamp is the linked file's too.
  EXPECT_EQ(FileStampOf(Path("link")), FileStampOf(Path("real/target")));
}

// The new file's name keeps 241 bytes of the target's, so that it fits in 255.
TEST_F(SafeFileTest, LeftoversOfALongNameCarryItCut) {
  const std::string name(250, 'n');
  WriteFileBytes(Path(name), "content");
  const std::string kept(241, 'n');
  const std::string real = LiveNewFileName(name);
  EXPECT_EQ(real.size(), 255u);
  const std::vector<std::string> leftovers = {real, "." + kept + ".abcdefgh.tmp"};
  // Cut one short, or holding another name's 241 bytes.
  const std::vector<std::string> others = {"." + kept.substr(1) + ".abcdefgh.tmp",
                                           "." + kept.substr(1) + "m.abcdefgh.tmp"};
  for (const std::string& leftover : leftovers) WriteFileBytes(Path(leftover), "left over");
  for (const std::string& other : others) WriteFileBytes(Path(other), "kept");
  EXPECT_EQ(RemoveReplacementLeftovers(Path(name)), 2);
  std::vector<std::string> expected = others;
  expected.push_back(name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderEntries(Dir()), expected);
}

}  // namespace
}  // namespace korvane
