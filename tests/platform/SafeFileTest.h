#pragma once
// A fresh folder for each safe-replace case.

#include <gtest/gtest.h>

#include "support/TempFolder.h"

#include <optional>
#include <string>

namespace korvane {

class SafeFileTest : public ::testing::Test {
protected:
  std::string Path(const std::string& name) const { return folder_.File(name); }
  const std::string& Dir() const { return folder_.Path(); }

private:
  testing::TempFolder folder_{"safefile"};
};

}  // namespace korvane
