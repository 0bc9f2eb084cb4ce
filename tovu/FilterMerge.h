#pragma once
// The merge of filter lists: the list file is rebuilt from its previous version and then gets
// the filters of a new list whose names it does not hold yet.

#include "tovu/NameTable.h"
#include "xmlstorage/AppXMLStorage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace korvane {

// One filter: its name, and the patterns of files to include and to exclude.
struct TFilterEntry {
  std::string Name;
  std::string Include;
  std::string Exclude;
};

// A storage for one side of the merge, with the settings both sides share: component name,
// value options, the read-only flag, a custom location and the root "Filters".
std::unique_ptr<TAppXMLFileStorage> CreateFilterListStorage(const std::string& ComponentName, bool ReadOnly);

// Moves entries between the input and the output storage. Entry i lives at the paths
// i\Name, i\Include and i\Exclude.
class TFilterListMerger {
public:
  TFilterListMerger(TCustomAppStorage& Input, TCustomAppStorage& Output);
  TFilterListMerger(const TFilterListMerger&) = delete;
  TFilterListMerger& operator=(const TFilterListMerger&) = delete;

  TFilterEntry& CurrentEntry() { return currentEntry_; }

  // CurrentEntry from the input's entry Index; missing values read as empty texts.
  void ReadEntry(std::int32_t Index);
  // CurrentEntry into the output's entry Index.
  void WriteEntry(std::int32_t Index);
  // True when Name is empty or equals, with case, the name the output holds for one of the
  // entries 0 to Count-1.
  bool IsKnownName(std::string_view Name, std::int32_t Count);
  // Makes room for the names of Count entries, so that taking them in moves no name.
  void ExpectNames(std::size_t Count);

private:
  const std::string& EntryPath(std::int32_t Index, std::string_view ValueName);
  // Records Name as the name of entry namesSeen_ and moves on to the next entry.
  void TakeInName(std::string_view Name);

  TCustomAppStorage* input_;
  TCustomAppStorage* output_;
  TFilterEntry currentEntry_;
  std::string path_;
  // The output's names of the entries below namesSeen_, as ReadString gives them back, each with
  // the lowest index bearing it: each name is read back once however often IsKnownName asks, and
  // whatever the output does with what it is given (sub-storages, read-only state, value coding)
  // shows in what it reads.
  TNameTable firstIndex_;
  std::int32_t namesSeen_ = 0;
};

// Rebuilds the list file ListFileName from the previous list OldListName (an absent file is an
// empty list), appends the entries of NewListName whose names are new, sets Count and writes
// the list file. Failures are exceptions; after one the list file is left as it was.
void MergeFilterLists(const std::string& OldListName, const std::string& NewListName,
                      const std::string& ListFileName);

}  // namespace korvane
