// The process on POSIX: arguments arrive split, and the console takes the bytes as they are.
#include "platform/Console.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(ConsolePosix, ArgumentsArriveSplitAndTextIsNotConverted) {
  EXPECT_FALSE(RawCommandLine().has_value());
  EXPECT_EQ(ToConsoleCodePage("Caf\xE9 \xE4\r\n"), "Caf\xE9 \xE4\r\n");
}

}  // namespace
}  // namespace korvane
