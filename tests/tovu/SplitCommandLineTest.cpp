/*
 * Checks how one command line is cut into arguments, with the program's token first even when the
 * line is empty. Blanks and control characters separate arguments, quotes protect them and are
 * removed, and a backslash is an ordinary character.
 */
#include "tovu/SplitCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

struct SplitCase {
  const char* name;
  std::string line;
  std::vector<std::string> params;  // element 0 is the program's token
};

// An empty pair of quotes between arguments yields no argument. In ThreeQuotesOpenAStretch the
// first two quotes are such a pair and the third opens "a b". NulEndsTheLine passes the length 7,
// since the string would otherwise stop at the NUL before the splitter saw it.
const SplitCase kSplitCases[] = {
    {"ProgramOnly", "tovu.exe", {"tovu.exe"}},
    {"EmptyLine", "", {""}},
    {"PlainWords", "tovu.exe -compact a.xml b.xml", {"tovu.exe", "-compact", "a.xml", "b.xml"}},
    {"RunsOfBlanksAndControls", "tovu.exe \t -?\x01\x1f x  ", {"tovu.exe", "-?", "x"}},
    {"QuotedNameWithBlanks", "tovu \"C:\\My Data\\f.xml\" n", {"tovu", "C:\\My Data\\f.xml", "n"}},
    {"QuotedProgramPath", "\"C:\\Program Files\\tovu.exe\" -?", {"C:\\Program Files\\tovu.exe", "-?"}},
    {"StretchInsideArgument", "p a\"b c\"d", {"p", "ab cd"}},
    {"NoEscapeCharacter", "p a\\\"b c", {"p", "a\\b c"}},
    {"UnclosedQuoteRunsToEnd", "p \"a b  c", {"p", "a b  c"}},
    {"PairOfQuotesSkipped", "p \"\" x", {"p", "x"}},
    {"PairsAndBlanksSkipped", "p \"\"  \"\" x \"\"", {"p", "x"}},
    {"PairGluedToArgument", "p \"\"x", {"p", "x"}},
    {"EmptyQuotedInsideArgument", "p a\"\"b", {"p", "ab"}},
    {"ThreeQuotesOpenAStretch", "p \"\"\"a b", {"p", "a b"}},
    {"EmptyStretchesInsideArgument", "p a \" \"\"\" b", {"p", "a", " ", "b"}},
    {"LoneQuoteAtEndIsEmpty", "p a \"", {"p", "a"}},
    {"HighBytesBelongToArguments", "p \xe9t\xe9 \xff", {"p", "\xe9t\xe9", "\xff"}},
    {"NulEndsTheLine", std::string("p a\0b c", 7), {"p", "a"}},
};

class SplitCommandLineTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, GivesTheArguments) {
  EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().params);
}

// The case names become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Lines, SplitCommandLineTest, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

}  // namespace
}  // namespace korvane
