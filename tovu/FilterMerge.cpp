#include "tovu/FilterMerge.h"

#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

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
    : input_(&Input), output_(&Output) {}

const std::string& TFilterListMerger::EntryPath(std::int32_t Index, std::string_view ValueName) {
  // An index and one of the entry's value names leave a join nothing to normalise: the path is
  // the two with a backslash between.
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, Index).ptr;
  path_.assign(digits, static_cast<std::size_t>(end - digits));
  path_ += '\\';
  path_.append(ValueName);
  return path_;
}

void TFilterListMerger::ReadEntry(std::int32_t Index) {
  currentEntry_.Name = input_->ReadString(EntryPath(Index, "Name"), "");
  // The name is looked up once the entry is read: its slot is fetched meanwhile.
  firstIndex_.Prefetch(currentEntry_.Name);
  currentEntry_.Include = input_->ReadString(EntryPath(Index, "Include"), "");
  currentEntry_.Exclude = input_->ReadString(EntryPath(Index, "Exclude"), "");
}

void TFilterListMerger::WriteEntry(std::int32_t Index) {
  // A name already taken in could change under it: read the names again from the start.
  if (Index < namesSeen_) {
    firstIndex_.Clear();
    namesSeen_ = 0;
  }
  output_->WriteString(EntryPath(Index, "Name"), currentEntry_.Name);
  output_->WriteString(EntryPath(Index, "Include"), currentEntry_.Include);
  output_->WriteString(EntryPath(Index, "Exclude"), currentEntry_.Exclude);
  // The name read back for this entry is taken in later, and is mostly the one written.
  firstIndex_.Prefetch(currentEntry_.Name);
}

void TFilterListMerger::TakeInName(std::string_view Name) {
  firstIndex_.Add(Name, namesSeen_);
  ++namesSeen_;
}

void TFilterListMerger::ExpectNames(std::size_t Count) { firstIndex_.Reserve(Count); }

bool TFilterListMerger::IsKnownName(std::string_view Name, std::int32_t Count) {
  if (Name.empty()) return true;
  // Each entry's name is taken in once; the entries taken in are not written again (WriteEntry
  // starts over if one is), so the table answers for every Count up to namesSeen_.
  while (namesSeen_ < Count) TakeInName(output_->ReadString(EntryPath(namesSeen_, "Name"), ""));
  const std::int32_t first = firstIndex_.Find(Name);
  return first >= 0 && first < Count;
}

namespace {

// Binds Storage to FileName and loads the file, once. Setting the name outside an update bracket
// loads the file already, and the explicit Reload would load it a second time. The flush to the
// old name that the bracket also skips has nothing to write: the input storage is read-only and
// the output storage has had no file before.
void BindAndLoad(TAppXMLFileStorage& Storage, const std::string& FileName) {
  Storage.BeginUpdate();
  Storage.SetFileName(FileName);
  Storage.EndUpdate();
  Storage.Reload();
}

// The indices of the entries that have an element in Storage, ascending. Reading an entry at any
// other index finds no values.
std::vector<std::int32_t> EntryIndices(TCustomAppXMLStorage& Storage) {
  std::vector<std::int32_t> indices;
  TSimpleXMLElem* entries = Storage.FindNode(Storage.ExpandPath(""));
  if (entries == nullptr) return indices;
  const TSimpleXMLElems& children = entries->Children();
  indices.reserve(static_cast<std::size_t>(children.Count()));
  for (int i = 0; i < children.Count(); ++i) {
    const std::string_view name = children.Item(i)->Name();
    std::int32_t index = 0;
    // Only the decimal form that the entry paths use names an entry.
    if (name.empty() || name.size() > 10 || (name[0] == '0' && name.size() > 1)) continue;
    if (name.find_first_not_of("0123456789") != std::string_view::npos || !TryStrToInt(name, index)) continue;
    indices.push_back(index);
  }
  if (!std::is_sorted(indices.begin(), indices.end())) std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  return indices;
}

// Each entry of a list has an element of its own in the file, at least the four bytes of "<0/>":
// a Count above a quarter of the file's size claims entries the file cannot hold. Copying them
// would make entries out of nothing, without end for a Count near the top of the range, so such
// a list is malformed. A Count within that bound whose entries are not all there is a list with
// gaps, copied with empty entries.
void CheckCountFitsTheFile(TAppXMLFileStorage& List) {
  const std::int32_t count = List.ReadInteger("Count", 0);
  if (count <= 0) return;
  const std::string fileName = List.ResolvedFileName();
  const std::int64_t size = FileSize(fileName);
  if (std::int64_t{count} * 4 <= size) return;
  throw EReadError(Format("Invalid filter list %s: a Count of %d is more entries than its %d bytes can hold",
                          {fileName, count, static_cast<long long>(size)}));
}

}  // namespace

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

  BindAndLoad(*xmlIN, OldListName);
  BindAndLoad(*xmlOUT, ListFileName);

  TFilterListMerger merger(*xmlIN, *xmlOUT);
  CheckCountFitsTheFile(*xmlIN);
  // Count cannot change on the way: the input is read-only and not reloaded.
  const std::int32_t oldCount = xmlIN->ReadInteger("Count", 0);
  while (oldCount > inputIndex) {
    merger.ReadEntry(inputIndex);
    ++inputIndex;
    merger.WriteEntry(outputIndex);
    ++outputIndex;
  }

  BindAndLoad(*xmlIN, NewListName);
  // An index of the new list without an entry element reads with an empty name, which is dropped:
  // visiting only the entries there are gives the same list, and a Count far beyond them costs
  // nothing. Count cannot change on the way (the input is read-only and not reloaded).
  const std::int32_t newCount = xmlIN->ReadInteger("Count", 0);
  const std::vector<std::int32_t> newIndices = EntryIndices(*xmlIN);
  merger.ExpectNames(static_cast<std::size_t>(outputIndex) + newIndices.size());
  for (const std::int32_t index : newIndices) {
    if (index >= newCount) break;
    merger.ReadEntry(index);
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
