// String lists: positional access, update brackets with change events, and the comma text.

#include "platform/Exceptions.h"
#include "platform/StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

// Copies each view into a string, so the result stands on its own after the split. The callback
// returns true each time, which keeps the split going to the end of the text.
std::vector<std::string> Entries(std::string_view text) {
  std::vector<std::string> result;
  ForEachCommaTextEntry(text, [&](std::string_view entry) {
    result.emplace_back(entry);
    return true;
  });
  return result;
}

struct CommaCase {
  const char* text;
  std::vector<std::string> entries;
};

class CommaTextTest : public ::testing::TestWithParam<CommaCase> {};

// Runs each text through the free splitter and through a list, which must agree. The round trip
// compares entries, not texts, because the spelling may change: "a b" and "a,b" hold the same two
// entries.
TEST_P(CommaTextTest, SplitsIntoEntries) {
  const CommaCase& c = GetParam();
  EXPECT_EQ(Entries(c.text), c.entries);
  TStringList list;
  list.SetCommaText(c.text);
  EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), c.entries);
  // Written back, the list parses to the same entries.
  TStringList again;
  // A list of one empty string must come back as one entry, so it cannot be written as empty text,
  // which parses to none.
  again.SetCommaText(list.CommaText());
  EXPECT_EQ(std::vector<std::string>(again.begin(), again.end()), c.entries);
}

// Blanks separate entries as commas do. A comma at the very end adds an empty entry, but "a, "
// with a blank after it does not. An unclosed quote runs to the end of the text, and text right
// after a closing quote starts a new entry.
INSTANTIATE_TEST_SUITE_P(
    Table, CommaTextTest,
    ::testing::Values(CommaCase{"", {}}, CommaCase{"   ", {}}, CommaCase{"TRUE, YES, Y", {"TRUE", "YES", "Y"}},
                      CommaCase{"a b", {"a", "b"}}, CommaCase{"a,", {"a", ""}}, CommaCase{"a, ", {"a"}},
                      CommaCase{"a,,b", {"a", "", "b"}}, CommaCase{",a", {"", "a"}},
                      CommaCase{"\"ja, klar\", on", {"ja, klar", "on"}},
                      CommaCase{"\"say \"\"hi\"\"\"", {"say \"hi\""}}, CommaCase{"\"open", {"open"}},
                      CommaCase{"\"\"", {""}}, CommaCase{"\"a\"b", {"a", "b"}},
                      CommaCase{"\t x \r\n, y", {"x", "y"}}, CommaCase{",", {"", ""}}));

TEST(StringList, ForEachStopsWhenAsked) {
  int seen = 0;
  // The callback returns true for "a" (1 < 2) and false for "b", so "c" is not delivered.
  ForEachCommaTextEntry("a,b,c", [&](std::string_view) { return ++seen < 2; });
  EXPECT_EQ(seen, 2);
}

TEST(StringList, CommaTextQuotesWhatNeedsIt) {
  TStringList list;
  for (const char* s : {"plain", "two words", "a,b", "q\"q", ""}) list.Add(s);
  EXPECT_EQ(list.CommaText(), "plain,\"two words\",\"a,b\",\"q\"\"q\",\"\"");
}

TEST(StringList, PositionalAccessAndErrors) {
  TStringList list;
  list.Add("b");
  list.Insert(0, "a");
  // An index equal to the count, here 2, appends.
  list.Insert(2, "c");
  list.SetStrings(1, "B");
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0], "a");
  EXPECT_EQ(list.Strings(1), "B");
  // The entry is now "B", so the search ignores case.
  EXPECT_EQ(list.IndexOf("b"), 1);
  EXPECT_EQ(list.IndexOf("x"), -1);
  list.Delete(0);
  EXPECT_EQ(list[0], "B");
  // Two entries are left, so 2 is the first index past the end.
  for (int bad : {-1, 2, 100}) {
    EXPECT_THROW(list.Strings(bad), EListError);
    EXPECT_THROW(list.Delete(bad), EListError);
  }
  // Inserting accepts 0 to the count, which is 2 here, so 3 is the first index refused.
  EXPECT_THROW(list.Insert(3, "x"), EListError);
  try {
    list.Strings(5);
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (5)");
  }
}

TEST(StringList, UpdateBracketsFoldChangeEvents) {
  TStringList list;
  int changes = 0;
  list.SetOnChange([&](TStringList& sender) {
    EXPECT_EQ(&sender, &list);
    ++changes;
  });
  list.Add("a");
  EXPECT_EQ(changes, 1);
  list.BeginUpdate();
  // Brackets nest: the changes made inside raise one event, and only when the outermost bracket
  // closes.
  list.BeginUpdate();
  list.Add("b");
  list.Delete(0);
  list.EndUpdate();
  EXPECT_EQ(changes, 1);
  list.EndUpdate();
  EXPECT_EQ(changes, 2);
  list.BeginUpdate();
  list.EndUpdate();
  EXPECT_EQ(changes, 2);  // nothing changed
  // Replacing the whole content with three entries counts as one change.
  list.SetCommaText("x,y,z");
  EXPECT_EQ(changes, 3);
  list.EndUpdate();  // unbalanced: no effect
  EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(StringList, AssignCopiesOtherListsOnly) {
  TStringList source;
  source.SetCommaText("a,b");
  TStringList target;
  target.Add("old");
  target.Assign(source);
  EXPECT_EQ(target.CommaText(), "a,b");
  // Assigning a list to itself must keep its entries; clearing before copying would empty it.
  target.Assign(target);
  EXPECT_EQ(target.Count(), 2);
  struct Other : TPersistent {
    const char* ClassName() const override { return "TOther"; }
  } other;
  EXPECT_THROW(target.Assign(other), EConvertError);
}

}  // namespace
}  // namespace korvane
