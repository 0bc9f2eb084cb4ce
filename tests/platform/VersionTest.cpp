// The version header that CMake generates: its macros agree with each other and with the
// project's version, and the number can be tested by the preprocessor.
#include "platform/Version.h"

#include <gtest/gtest.h>

#include <string>

// Code chooses by version in the preprocessor: the number must be usable there.
#if KORVANE_VERSION != KORVANE_VERSION_MAJOR * 10000 + KORVANE_VERSION_MINOR * 100 + KORVANE_VERSION_PATCH
#error "KORVANE_VERSION is not made of the three numbers"
#endif

namespace korvane {
namespace {

TEST(Version, StringIsTheThreeNumbers) {
  const std::string expected = std::to_string(KORVANE_VERSION_MAJOR) + "." + std::to_string(KORVANE_VERSION_MINOR) +
                               "." + std::to_string(KORVANE_VERSION_PATCH);
  EXPECT_EQ(KORVANE_VERSION_STRING, expected);
}

TEST(Version, NumberGivesBackTheThreeNumbers) {
  // Minor and patch take two decimal digits each; more would make 1.100.0 equal to 2.0.0.
  EXPECT_GE(KORVANE_VERSION_MINOR, 0);
  EXPECT_LT(KORVANE_VERSION_MINOR, 100);
  EXPECT_GE(KORVANE_VERSION_PATCH, 0);
  EXPECT_LT(KORVANE_VERSION_PATCH, 100);
  EXPECT_EQ(KORVANE_VERSION / 10000, KORVANE_VERSION_MAJOR);
  EXPECT_EQ(KORVANE_VERSION / 100 % 100, KORVANE_VERSION_MINOR);
  EXPECT_EQ(KORVANE_VERSION % 100, KORVANE_VERSION_PATCH);
}

// The header this build generated, not one left over from another version.
TEST(Version, IsTheProjectVersion) { EXPECT_STREQ(KORVANE_VERSION_STRING, KORVANE_PROJECT_VERSION); }

}  // namespace
}  // namespace korvane
