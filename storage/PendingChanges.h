#pragma once
// The changes a storage made to a shared file's content since its last commit, in the order it
// made them, so that a commit can make them again on top of what other writers committed since.
// Paths are normalised and taken from the top of the storage ("\A\B"); they compare without
// regard to ASCII case, as the storage's names do.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvane {

struct TPendingChange {
  enum TKind : std::uint8_t {
    pcValue,          // a value written
    pcRemovedValue,   // a value removed
    pcRemovedFolder,  // a folder removed with everything below it
    pcList,           // a list (a folder whose Count was written): its items go whole
  };
  TKind Kind = pcValue;
  std::string Path;
  // Superseded by a later change; skipped, and dropped at the next compaction.
  bool Dropped = false;

  // Taken from the content before a reload replaces it (TPendingChanges::Capture).
  bool Captured = false;
  // pcValue: whether the value was still there, and its text as stored.
  bool Exists = false;
  std::string Text;
  // pcList: every value below the list's items, path and stored text.
  std::vector<std::pair<std::string, std::string>> Items;
};

class TPendingChanges {
public:
  bool Empty() const { return live_ == 0; }
  void Clear();

  // Each supersedes what it covers: a value replaces an earlier change of the same path, a
  // removed folder every earlier change at or below it. A value named Count also notes its
  // folder as a list.
  void NoteValue(std::string Path);
  void NoteRemovedValue(std::string Path);
  void NoteRemovedFolder(std::string Path);

  // The changes in the order they were made, superseded ones marked Dropped.
  std::vector<TPendingChange>& Changes() { return changes_; }
  const std::vector<TPendingChange>& Changes() const { return changes_; }

  // The path's key: ASCII letters folded.
  static std::string Key(std::string_view Path);

private:
  void Supersede(std::unordered_map<std::string, std::size_t>& index, const std::string& key);
  void Push(TPendingChange::TKind kind, std::string path, std::unordered_map<std::string, std::size_t>* index,
            std::string key);
  void CompactIfSparse();

  std::vector<TPendingChange> changes_;
  // The live value, removed-value and list changes by key. A removed folder needs no index: it
  // is superseded only by a removal above it, which scans.
  std::unordered_map<std::string, std::size_t> values_;
  std::unordered_map<std::string, std::size_t> lists_;
  std::size_t live_ = 0;
};

}  // namespace korvane
