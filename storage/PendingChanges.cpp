// The pending changes of a shared file: noted in order, superseded as later changes cover them.

#include "storage/PendingChanges.h"

#include <cassert>

namespace korvane {
namespace {

// Leaves every byte outside A to Z alone and never changes the length, so an offset found in a key
// also fits its path; NoteValue relies on that.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Whether key lies at or below the folder key folder.
bool AtOrBelow(std::string_view key, std::string_view folder) {
  // The root already ends in its backslash, so the test below would look for a second one and miss
  // "\a".
  if (folder == "\\") return true;
  // Both texts must be folded already. Asking for a backslash after the prefix keeps "\ab" from
  // counting as below "\a".
  return key.substr(0, folder.size()) == folder && (key.size() == folder.size() || key[folder.size()] == '\\');
}

}  // namespace

std::string TPendingChanges::Key(std::string_view Path) {
  std::string key(Path);
  for (char& c : key) c = Fold(c);
  return key;
}

void TPendingChanges::Clear() {
  changes_.clear();
  values_.clear();
  lists_.clear();
  live_ = 0;
}

// The indexes hold positions of live entries only, so the mark, the count and the index entry
// change together.
void TPendingChanges::Supersede(std::unordered_map<std::string, std::size_t>& index, const std::string& key) {
  auto found = index.find(key);
  if (found == index.end()) return;
  TPendingChange& change = changes_[found->second];
  assert(!change.Dropped);
  change.Dropped = true;
  --live_;
  index.erase(found);
}

void TPendingChanges::Push(TPendingChange::TKind kind, std::string path,
                           std::unordered_map<std::string, std::size_t>* index, std::string key) {
  // The size before the append is the new entry's position. Callers supersede the key first, or
  // the older entry would stay live with no index leading to it.
  if (index != nullptr) (*index)[std::move(key)] = changes_.size();
  TPendingChange change;
  change.Kind = kind;
  change.Path = std::move(path);
  changes_.push_back(std::move(change));
  ++live_;
}

void TPendingChanges::NoteValue(std::string Path) {
  assert(!Path.empty() && Path.front() == '\\');
  std::string key = Key(Path);
  Supersede(values_, key);
  const std::size_t slash = key.rfind('\\');
  const bool count = key.compare(slash + 1, std::string::npos, "count") == 0;
  // "\A\Count" gives "\A"; "\Count", with its slash at 0, gives "\" instead of an empty path. Cut
  // out here because Path is moved away next.
  std::string folder = count ? Path.substr(0, slash == 0 ? 1 : slash) : std::string();
  Push(TPendingChange::pcValue, std::move(Path), &values_, std::move(key));
  if (count) {
    std::string folderKey = Key(folder);
    // A repeated write of Count moves the list to the end of the order, behind the value just
    // noted.
    Supersede(lists_, folderKey);
    Push(TPendingChange::pcList, std::move(folder), &lists_, std::move(folderKey));
  }
  CompactIfSparse();
}

void TPendingChanges::NoteRemovedValue(std::string Path) {
  assert(!Path.empty() && Path.front() == '\\');
  std::string key = Key(Path);
  // Writes and removals share one index, so only the last of them stays live for a path.
  Supersede(values_, key);
  Push(TPendingChange::pcRemovedValue, std::move(Path), &values_, std::move(key));
  CompactIfSparse();
}

void TPendingChanges::NoteRemovedFolder(std::string Path) {
  assert(!Path.empty() && Path.front() == '\\');
  const std::string folder = Key(Path);
  // The scan also finds earlier folder removals, which no index holds.
  for (TPendingChange& change : changes_) {
    if (change.Dropped || !AtOrBelow(Key(change.Path), folder)) continue;
    change.Dropped = true;
    --live_;
  }
  // An index entry left behind would lead a later Supersede to a dropped change and trip its
  // assertion.
  std::erase_if(values_, [&](const auto& entry) { return AtOrBelow(entry.first, folder); });
  std::erase_if(lists_, [&](const auto& entry) { return AtOrBelow(entry.first, folder); });
  // Added after the scan, which would otherwise drop it too.
  Push(TPendingChange::pcRemovedFolder, std::move(Path), nullptr, {});
  CompactIfSparse();
}

void TPendingChanges::CompactIfSparse() {
  // Rewriting one value many times between commits leaves a trail of dropped entries; they go
  // once they outnumber the live ones, so the list stays within twice its live size.
  if (changes_.size() < 64 || changes_.size() < 2 * live_) return;
  // With 64 entries, 32 live ones lead here and 33 do not.
  std::vector<TPendingChange> kept;
  kept.reserve(live_);
  // Dropping entries shifts the positions, so both indexes are built anew; live_ already equals
  // the number kept.
  values_.clear();
  lists_.clear();
  for (TPendingChange& change : changes_) {
    if (change.Dropped) continue;
    if (change.Kind == TPendingChange::pcList)
      lists_[Key(change.Path)] = kept.size();
    else if (change.Kind != TPendingChange::pcRemovedFolder)
      values_[Key(change.Path)] = kept.size();
    kept.push_back(std::move(change));
  }
  changes_ = std::move(kept);
}

}  // namespace korvane
