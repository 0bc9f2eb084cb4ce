/*
 * Checks the storage settings used for merging filter lists and the merger that moves entries
 * between two such storages. The merger holds one current entry: ReadEntry fills it from the
 * input, WriteEntry stores it in the output under an index, and IsKnownName tells whether a name
 * occurs among the output's first entries. IsKnownName is compared with a plain search that reads
 * the output afresh, so an answer it remembers must keep up with later writes.
 */
#include "tovu/FilterMerge.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

TEST(CreateFilterListStorageTest, SettingsOfBothSides) {
  for (const bool readOnly : {true, false}) {
    const auto storage = CreateFilterListStorage(readOnly ? "xmlIN" : "xmlOUT", readOnly);
    EXPECT_EQ(storage->Name(), readOnly ? "xmlIN" : "xmlOUT");
    const TAppXMLStorageOptions& options = storage->StorageOptions();
    EXPECT_EQ(options.BooleanStringTrueValues(), "TRUE, YES, Y");
    EXPECT_EQ(options.BooleanStringFalseValues(), "FALSE, NO, N");
    EXPECT_FALSE(options.DateTimeAsString());
    EXPECT_FALSE(options.AutoEncodeValue());
    EXPECT_FALSE(options.AutoEncodeEntity());
    EXPECT_TRUE(options.AutoIndent());
    EXPECT_TRUE(options.DefaultIfValueNotExists());
    EXPECT_FALSE(options.DefaultIfReadConvertError());
    EXPECT_EQ(options.WhiteSpaceReplacement(), "");
    EXPECT_EQ(storage->ReadOnly(), readOnly);
    EXPECT_EQ(storage->Location(), flCustom);
    EXPECT_EQ(storage->RootNodeName(), "Filters");
    EXPECT_FALSE(storage->AutoFlush());
    EXPECT_FALSE(storage->AutoReload());
  }
}

// Two storages without files: the output keeps everything in memory.
class FilterMergerTest : public testing::Test {
protected:
  std::unique_ptr<TAppXMLFileStorage> input_ = CreateFilterListStorage("xmlIN", false);
  std::unique_ptr<TAppXMLFileStorage> output_ = CreateFilterListStorage("xmlOUT", false);
  // The merger is given references to both storages, so it has to be declared after them: it is
  // then built last and destroyed first.
  TFilterListMerger merger_{*input_, *output_};

  // IsKnownName word for word: the output's names of entries 0 to Count-1, in order.
  bool LiteralIsKnownName(std::string_view name, std::int32_t count) {
    // An empty name counts as known even at count 0. Entries without a name read as "" below and
    // so cannot match the names that get past this line.
    if (name.empty()) return true;
    for (std::int32_t k = 0; k < count; ++k) {
      if (output_->ReadString(TCustomAppStorage::JoinPaths({IntToStr(k), "Name"}), "") == name) return true;
    }
    return false;
  }

  void Write(std::int32_t index, const std::string& name) {
    merger_.CurrentEntry() = {name, "i" + name, "e" + name};
    merger_.WriteEntry(index);
  }

  // Asks every name of the pool for every count up to Limit, increasing counts first (as the
  // merge does), then decreasing ones.
  void ExpectSameAnswers(std::int32_t limit) {
    static const std::vector<std::string> pool = {"A", "a", "B", " A", "A ", "&amp;", "", "C", "none", "X"};
    for (std::int32_t count = 0; count <= limit; ++count) {
      for (const std::string& name : pool) {
        EXPECT_EQ(merger_.IsKnownName(name, count), LiteralIsKnownName(name, count))
            << "name '" << name << "' count " << count;
      }
    }
    // Going down, a name seen at a high index must drop out again. With "C" at index 7 it is known
    // at count 8 but not at 7.
    for (std::int32_t count = limit; count >= 0; --count) {
      for (const std::string& name : pool) {
        EXPECT_EQ(merger_.IsKnownName(name, count), LiteralIsKnownName(name, count))
            << "name '" << name << "' count " << count << " (decreasing)";
      }
    }
  }
};

TEST_F(FilterMergerTest, WriteEntryThenReadEntry) {
  merger_.CurrentEntry() = {"Docs", "*.doc;*.txt", "~*"};
  merger_.WriteEntry(3);
  // The default "x" tells a value that was never written from one written as something else.
  EXPECT_EQ(output_->ReadString("3\\Name", "x"), "Docs");
  EXPECT_EQ(output_->ReadString("3\\Include", "x"), "*.doc;*.txt");
  EXPECT_EQ(output_->ReadString("3\\Exclude", "x"), "~*");

  input_->WriteString("0\\Name", "N");
  input_->WriteString("0\\Exclude", "E");
  // Entry 0 has no Include, and the current entry still holds "*.doc;*.txt" from above, so reading
  // has to replace all three fields, the absent one with "".
  merger_.ReadEntry(0);
  EXPECT_EQ(merger_.CurrentEntry().Name, "N");
  EXPECT_EQ(merger_.CurrentEntry().Include, "");
  EXPECT_EQ(merger_.CurrentEntry().Exclude, "E");
  merger_.ReadEntry(7);  // missing altogether
  EXPECT_EQ(merger_.CurrentEntry().Name, "");
  EXPECT_EQ(merger_.CurrentEntry().Include, "");
  EXPECT_EQ(merger_.CurrentEntry().Exclude, "");
}

TEST_F(FilterMergerTest, IsKnownNameAnswersAsTheLiteralRule) {
  const std::vector<std::string> names = {"A", "B", "A", "", " A", "a", "&amp;", "C"};
  for (std::size_t i = 0; i < names.size(); ++i) Write(static_cast<std::int32_t>(i), names[i]);
  ExpectSameAnswers(static_cast<std::int32_t>(names.size()) + 2);
}

TEST_F(FilterMergerTest, EntriesThatWereThereBeforeCount) {
  // What the loaded list file held beyond the entries written so far takes part too.
  output_->WriteString("2\\Name", "X");
  output_->WriteString("4\\Name", "C");
  Write(0, "A");
  Write(1, "B");
  // The output now holds A, B, X, a gap and C at 0 to 4. X is known from count 3 and C from count
  // 5, while the gap at 3 matches nothing.
  ExpectSameAnswers(6);
}

TEST_F(FilterMergerTest, NameElementWithChildren) {
  // A loaded entry whose Name element holds elements of its own, then written over.
  output_->WriteString("0\\Name\\Sub", "S");
  Write(0, "A");
  output_->WriteString("1\\Name\\Sub", "T");
  // Asked before entry 1 is written over and again afterwards, so that answers drawn from its old
  // content cannot persist.
  ExpectSameAnswers(2);
  Write(1, "B");
  ExpectSameAnswers(3);
}

TEST_F(FilterMergerTest, RewrittenEntryIsSeen) {
  Write(0, "A");
  Write(1, "B");
  Write(2, "C");
  ExpectSameAnswers(3);
  Write(1, "X");  // an entry already asked about changes
  // B was known from count 2 in the first round; now X takes its place there and B must be unknown
  // at every count.
  ExpectSameAnswers(4);
}

TEST_F(FilterMergerTest, ReadOnlyOutputKeepsWhatItHeld) {
  Write(0, "A");
  Write(1, "B");
  output_->SetReadOnly(true);
  Write(0, "C");  // ignored by the storage
  Write(2, "D");
  // The storage refuses both writes, so names must be judged by what it still holds and not by
  // what was passed to WriteEntry: "A" stays known at index 0 and "C" never becomes known.
  ExpectSameAnswers(4);
  EXPECT_FALSE(merger_.IsKnownName("C", 3));
  EXPECT_TRUE(merger_.IsKnownName("A", 1));
}

}  // namespace
}  // namespace korvane
