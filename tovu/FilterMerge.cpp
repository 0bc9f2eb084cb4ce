#include "tovu/FilterMerge.h"

#include "platform/Text.h"

#include <cstring>

namespace korvane {

std::unique_ptr<TAppXMLFileStorage> CreateFilterListStorage(const std::string& ComponentName, bool ReadOnly) {
  auto storage = std::make_unique<TAppXMLFileStorage>();
  storage->SetName(ComponentName);
  TAppXMLStorageOptions& options = storage->StorageOptions();
  options.SetBooleanStringTrueValues("TRUE, YES, Y");
  options.SetBooleanStringFalseValues("FALSE, NO, N");
  options.SetDateTimeAsString(false);
  options.SetAutoEncodeValue(false);
  options.SetAutoEncodeEntity(false);
  options.SetAutoIndent(true);
  storage->SetReadOnly(ReadOnly);
  storage->SetLocation(flCustom);
  storage->SetRootNodeName("Filters");
  return storage;
}

TFilterListMerger::TFilterListMerger(TCustomAppStorage& Input, TCustomAppStorage& Output)
    : input_(&Input), output_(&Output), firstIndex_(&names_) {}

const std::string& TFilterListMerger::EntryPath(std::int32_t Index, std::string_view ValueName) {
  const std::string index = IntToStr(Index);
  const std::string_view parts[] = {index, ValueName};
  path_.clear();
  TCustomAppStorage::AppendJoinedPaths(path_, parts);
  return path_;
}

void TFilterListMerger::ReadEntry(std::int32_t Index) {
  currentEntry_.Name = input_->ReadString(EntryPath(Index, "Name"), "");
  currentEntry_.Include = input_->ReadString(EntryPath(Index, "Include"), "");
  currentEntry_.Exclude = input_->ReadString(EntryPath(Index, "Exclude"), "");
}

void TFilterListMerger::WriteEntry(std::int32_t Index) {
  // A name already taken in could change under it: read the names again from the start.
  if (Index < namesSeen_) {
    firstIndex_.clear();
    namesSeen_ = 0;
  }
  output_->WriteString(EntryPath(Index, "Name"), currentEntry_.Name);
  output_->WriteString(EntryPath(Index, "Include"), currentEntry_.Include);
  output_->WriteString(EntryPath(Index, "Exclude"), currentEntry_.Exclude);
}

bool TFilterListMerger::IsKnownName(std::string_view Name, std::int32_t Count) {
  if (Name.empty()) return true;
  // Each entry's name is taken from the output once; the entries taken in are not written again
  // (WriteEntry starts over if one is), so the table answers for every Count up to namesSeen_.
  for (; namesSeen_ < Count; ++namesSeen_) {
    const std::string name = output_->ReadString(EntryPath(namesSeen_, "Name"), "");
    if (firstIndex_.find(name) != firstIndex_.end()) continue;
    char* text = static_cast<char*>(names_.allocate(name.size() + 1, 1));
    std::memcpy(text, name.data(), name.size());
    firstIndex_.emplace(std::string_view(text, name.size()), namesSeen_);
  }
  const auto found = firstIndex_.find(Name);
  return found != firstIndex_.end() && found->second < Count;
}

void MergeFilterLists(const std::string& OldListName, const std::string& NewListName,
                      const std::string& ListFileName) {
  std::int32_t inputIndex = 0;
  std::int32_t outputIndex = 0;
  std::unique_ptr<TAppXMLFileStorage> xmlOUT = CreateFilterListStorage("xmlOUT", false);
  std::unique_ptr<TAppXMLFileStorage> xmlIN = CreateFilterListStorage("xmlIN", true);

  // The list file is written once, by the merge that reached its end. After any failure the
  // output is released read-only, so a partly merged document never replaces the file.
  struct WriteGuard {
    TAppXMLFileStorage& storage;
    ~WriteGuard() { storage.SetReadOnly(true); }
  } writeGuard{*xmlOUT};

  xmlIN->SetFileName(OldListName);
  xmlIN->Reload();
  xmlOUT->SetFileName(ListFileName);
  xmlOUT->Reload();

  TFilterListMerger merger(*xmlIN, *xmlOUT);
  while (xmlIN->ReadInteger("Count", 0) > inputIndex) {
    merger.ReadEntry(inputIndex);
    ++inputIndex;
    merger.WriteEntry(outputIndex);
    ++outputIndex;
  }

  xmlIN->SetFileName(NewListName);
  xmlIN->Reload();
  inputIndex = 0;
  while (xmlIN->ReadInteger("Count", 0) > inputIndex) {
    merger.ReadEntry(inputIndex);
    ++inputIndex;
    if (!merger.IsKnownName(merger.CurrentEntry().Name, outputIndex)) {
      merger.WriteEntry(outputIndex);
      ++outputIndex;
    }
  }
  xmlIN.reset();

  xmlOUT->WriteInteger(TCustomAppStorage::JoinPaths({"Count"}), outputIndex);
  xmlOUT->Flush();
}

}  // namespace korvane
