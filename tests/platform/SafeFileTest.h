#pragma once
// A fresh folder for each safe-replace case.

#include <gtest/gtest.h>

#include "platform/SafeFile.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class SafeFileTest : public ::testing::Test {
protected:
  std::string Path(const std::string& name) const { return folder_.File(name); }
  const std::string& Dir() const { return folder_.Path(); }

  // The name of the new file that a replacement of the file Name in the folder makes, as it is
  // while the replacement runs (it goes with the replacement).
  std::string LiveNewFileName(const std::string& name) const {
    const std::vector<std::string> before = testing::FolderEntries(Dir());
    TSafeFileStream file(Path(name));
    file.WriteText("partial");
    std::vector<std::string> made;
    for (const std::string& entry : testing::FolderEntries(Dir()))
      if (std::find(before.begin(), before.end(), entry) == before.end()) made.push_back(entry);
    EXPECT_EQ(made.size(), 1u);
    return made.empty() ? std::string() : made.front();
  }

private:
  testing::TempFolder folder_{"safefile"};
};

}  // namespace korvane
