// Path syntax: the normalising join, expansion to full key paths and the split into key and
// value name.

#include "storage/MemoryStorage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane::testing {
namespace {

// Checks path handling in layers: joining and normalising plain texts, placing a path below the
// base and current path, splitting off the value name, and resolving a path among sub-storages.
// The later layers give results in the normal form that the join tables define, so a change to the
// join rules shows up in the other tests too. This helper turns a table row into the views
// JoinPaths takes; they point into the caller's strings, which outlive the call.
std::string Join(const std::vector<std::string>& parts) {
  std::vector<std::string_view> views(parts.begin(), parts.end());
  return TCustomAppStorage::JoinPaths(views);
}

struct JoinCase {
  std::vector<std::string> parts;
  std::string result;
};

// A part with a leading backslash discards what came before it. A segment of n dots goes up n - 1
// levels and stops at the top: "A\B\C" with "..." leaves "A". Dots mixed with other characters, as
// in "A..", are an ordinary name. A part made of blanks alone adds nothing, but a blank segment
// inside a longer part is kept.
const JoinCase kJoinCases[] = {
    {{}, ""},
    {{""}, ""},
    {{"\\"}, ""},
    {{"  "}, ""},
    {{"\t\r\n"}, ""},
    {{" A "}, " A "},
    {{"", "0\\Name"}, "0\\Name"},
    {{"A\\B", "..\\C"}, "A\\C"},
    {{"A", "\\B"}, "B"},
    {{"\\X", "Y"}, "X\\Y"},
    {{"A\\B\\C", "..."}, "A"},
    {{"A", "B", "\\C", "D"}, "C\\D"},
    {{"\\A", "B"}, "A\\B"},
    {{"A\\..\\..\\B"}, "B"},
    {{"A\\.\\B"}, "A\\B"},
    {{"A\\....\\B"}, "B"},
    {{"A\\B\\C\\D", "...."}, "A"},
    {{"A\\\\B\\"}, "A\\B"},
    {{"\\\\\\"}, ""},
    {{"A", "", "B"}, "A\\B"},
    {{"A", "\\"}, ""},
    {{"A", "\\", "B"}, "B"},
    {{"a b\\ c "}, "a b\\ c "},
    {{"A\\  "}, "A\\  "},
    {{"  \\  "}, "  \\  "},
    {{"A..\\.B"}, "A..\\.B"},
    {{"..", "A"}, "A"},
    {{"A\\B", "..", ".."}, ""},
    {{"Filters", "0", "Name"}, "Filters\\0\\Name"},
};

class JoinPathsTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinPathsTest, JoinsAndNormalises) {
  const JoinCase& c = GetParam();
  const std::string joined = Join(c.parts);
  EXPECT_EQ(joined, c.result);
  // The result is already normal: joining it again changes nothing.
  EXPECT_EQ(TCustomAppStorage::JoinPaths({joined}), joined);
  // The leading backslash only anchors the path at the top and is not part of the normal form.
  EXPECT_EQ(TCustomAppStorage::JoinPaths({"\\" + joined}), joined);
}

INSTANTIATE_TEST_SUITE_P(Table, JoinPathsTest, ::testing::ValuesIn(kJoinCases));

// The text already in result acts as a floor. The first call adds X and takes it away again, and
// the surplus ".." steps stop at the prefix instead of eating "Fixed". The second call turns "A\B"
// and "..\C" into "A\C".
TEST(JoinPaths, AppendingLeavesThePrefixAlone) {
  const std::string_view parts[] = {"..\\..\\X", "..\\.."};
  std::string result = "\\Fixed\\";
  TCustomAppStorage::AppendJoinedPaths(result, parts);
  EXPECT_EQ(result, "\\Fixed\\");
  const std::string_view more[] = {"A\\B", "..\\C"};
  TCustomAppStorage::AppendJoinedPaths(result, more);
  EXPECT_EQ(result, "\\Fixed\\A\\C");
}

TEST(JoinPaths, HugeInputsStayLinear) {
  // A megabyte of each kind; quadratic work here would take minutes.
  const std::string dots(1 << 20, '.');
  const std::string slashes(1 << 20, '\\');
  std::string segments;
  for (int i = 0; i < 200000; ++i) segments += "ab\\";
  EXPECT_EQ(TCustomAppStorage::JoinPaths({dots}), "");
  // The run of 1,048,576 dots goes up 1,048,575 levels, more than the 200,000 segments before it,
  // so nothing is left.
  EXPECT_EQ(TCustomAppStorage::JoinPaths({segments, dots}), "");
  EXPECT_EQ(TCustomAppStorage::JoinPaths({slashes}), "");
  // Only the final backslash is dropped: 600,000 characters become 599,999.
  EXPECT_EQ(TCustomAppStorage::JoinPaths({segments}).size(), segments.size() - 1);
  std::string back;
  // Each round adds a segment and removes it again, so the depth never grows beyond one.
  for (int i = 0; i < 200000; ++i) back += "x\\..\\";
  EXPECT_EQ(TCustomAppStorage::JoinPaths({back, "Y"}), "Y");
}

TEST(JoinPaths, KeepsControlBytesAndNulInsideSegments) {
  // The explicit length is needed, since a plain literal would end at the NUL. A lone NUL counts
  // as blank and vanishes, whereas the byte 0x01 is kept as a name.
  const std::string withNul("A\0B", 3);
  EXPECT_EQ(TCustomAppStorage::JoinPaths({withNul, "\x01"}), withNul + "\\\x01");
  EXPECT_EQ(TCustomAppStorage::JoinPaths({std::string(1, '\0')}), "");
}

// The first three fields are the input; expanded is the result of ExpandPath, and key and
// valueName are the two outputs of SplitPath for the same path.
struct ExpandCase {
  const char* basePath;
  const char* currentPath;
  const char* path;
  const char* expanded;
  const char* key;
  const char* valueName;
};

// The current path applies only to relative paths, the base path to both kinds: with "Filters" and
// "Sec", "V" gives "Filters\Sec\V" but "\V" gives "Filters\V". Going up may leave the current path
// but not the base. When nothing remains below a base, the result keeps a trailing backslash, so
// that the split yields the base as key and an empty value name.
const ExpandCase kExpandCases[] = {
    {"Filters", "", "0\\Name", "Filters\\0\\Name", "Filters\\0", "Name"},
    {"Filters", "", "\\0\\Name", "Filters\\0\\Name", "Filters\\0", "Name"},
    {"Filters", "", "", "Filters\\", "Filters", ""},
    {"Filters", "", "..", "Filters\\", "Filters", ""},
    {"Filters", "Sec", "V", "Filters\\Sec\\V", "Filters\\Sec", "V"},
    {"Filters", "Sec", "\\V", "Filters\\V", "Filters", "V"},
    {"", "", "0\\Name", "0\\Name", "0", "Name"},
    {"", "", "Count", "Count", "", "Count"},
    {"", "", "", "", "", ""},
    {"", "A\\B", "..\\C", "A\\C", "A", "C"},
    {"\\Base\\Path\\", "", "V", "Base\\Path\\V", "Base\\Path", "V"},
    // Absolute paths, normal or not, as routing and callers hand them over.
    {"Filters", "Sec", "\\", "Filters\\", "Filters", ""},
    {"Filters", "", "\\ ", "Filters\\", "Filters", ""},
    {"Filters", "", "\\A\\\\B", "Filters\\A\\B", "Filters\\A", "B"},
    {"Filters", "", "\\A\\..\\B", "Filters\\B", "Filters", "B"},
    {"Filters", "", "\\A\\...", "Filters\\", "Filters", ""},
    {"", "", "\\A\\ ", "A\\ ", "A", " "},
    {"", "Sec", "\\", "", "", ""},
};

class ExpandPathTest : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandPathTest, ExpandsAndSplits) {
  const ExpandCase& c = GetParam();
  TMemoryStorage storage;
  storage.SetBasePath(c.basePath);
  storage.SetCurrentPath(c.currentPath);
  EXPECT_EQ(storage.ExpandPath(c.path), c.expanded);
  // Non-empty start values show that SplitPath overwrites both outputs, even when the result is
  // empty.
  std::string key = "stale";
  std::string valueName = "stale";
  storage.SplitPath(c.path, key, valueName);
  EXPECT_EQ(key, c.key);
  EXPECT_EQ(valueName, c.valueName);
}

INSTANTIATE_TEST_SUITE_P(Table, ExpandPathTest, ::testing::ValuesIn(kExpandCases));

TEST(BasePath, IsStoredNormalised) {
  TMemoryStorage storage;
  storage.SetBasePath("\\A\\\\B\\..\\C\\");
  EXPECT_EQ(storage.BasePath(), "A\\C");
}

TEST(ResolvePath, OddPathsStayOnThisStorage) {
  TMemoryStorage storage;
  TMemoryStorage sub;
  TAppSubStorage& item = storage.SubStorages().Add();
  item.SetRootPath("Sub");
  item.SetAppStorage(&sub);
  const std::string odd[] = {"", "\\", "....", "  ", std::string(1 << 20, 'x'), std::string(1 << 20, '\\'),
                             "\x01\x02\x03"};
  for (const std::string& path : odd) {
    TCustomAppStorage* target = nullptr;
    std::string targetPath;
    storage.ResolvePath(path, target, targetPath);
    EXPECT_EQ(target, &storage);
    // The target path is absolute and normalised, so an empty path comes back as a single
    // backslash.
    EXPECT_EQ(targetPath, "\\" + TCustomAppStorage::JoinPaths({path}));
  }
}

}  // namespace
}  // namespace korvane::testing
