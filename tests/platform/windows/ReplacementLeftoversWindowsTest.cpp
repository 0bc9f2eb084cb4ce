// Leftovers of replacements on Windows, where names differ in case only name one file.
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include "../SafeFileTest.h"

#include <string>
#include <vector>

namespace korvane {
namespace {

using testing::FolderEntries;
using testing::WriteFileBytes;

TEST_F(SafeFileTest, LeftoversOfANameInOtherCaseAreTheFilesToo) {
  WriteFileBytes(Path("Settings.xml"), "content");
  WriteFileBytes(Path(".SETTINGS.XML.abcdefgh.tmp"), "left over by a process that named it so");
  WriteFileBytes(Path(".settings.xml.QWERTYUI.tmp"), "not a name the replace makes");
  EXPECT_EQ(RemoveReplacementLeftovers(Path("settings.xml")), 1);
  EXPECT_EQ(FolderEntries(Dir()), (std::vector<std::string>{".settings.xml.QWERTYUI.tmp", "Settings.xml"}));
}

}  // namespace
}  // namespace korvane
