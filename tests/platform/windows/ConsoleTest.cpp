// The process on Windows: the raw command line, and report texts in the console's code page.
#include "platform/Console.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace korvane {
namespace {

TEST(ConsoleWindows, RawCommandLineIsTheSystemsLine) {
  const auto line = RawCommandLine();
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(*line, ::GetCommandLineA());
  EXPECT_NE(line->find("platform_tests"), std::string::npos);
}

TEST(ConsoleWindows, TextGoesToTheOemCodePage) {
  const UINT console = ::GetConsoleOutputCP() != 0 ? ::GetConsoleOutputCP() : ::GetOEMCP();
  if (::GetACP() != 1252 || console != 437)
    GTEST_SKIP() << "the cases are written for ANSI 1252 and OEM 437, not " << ::GetACP() << " and " << console;
  // e acute, a umlaut and the pound sign sit elsewhere in the OEM table; ASCII stays.
  EXPECT_EQ(ToConsoleCodePage("Caf\xE9 \xE4 \xA3 1.\r\n"), "Caf\x82 \x84 \x9C 1.\r\n");
  EXPECT_EQ(ToConsoleCodePage(""), "");
}

}  // namespace
}  // namespace korvane
