// A memory-file storage whose file several processes share: the locked commit that merges, the
// atomic read-change-write, and the look for other writers' changes.

#include "storage/SharedFileState.h"

#include "platform/FileSystem.h"
#include "platform/FileWatch.h"
#include "platform/Format.h"
#include "platform/SafeFile.h"
#include "storage/StorageErrors.h"

#include <algorithm>
#include <cassert>
#include <chrono>

namespace korvane {
namespace {

// A same-size rewrite within the file system's time granularity keeps size and time: up to two
// seconds where times are kept in whole seconds or in two-second steps. A baseline younger than
// this is checked by content.
constexpr std::int64_t kRacyWindowNs = 2'000'000'000;

std::string ChildPath(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path != "\\") path += '\\';
  path += name;
  return path;
}

// Every value below Folder (its leaves: elements without folders below them), path and stored
// text, through the storage's primitives. With ItemsOnly, only the list items among Folder's own
// children count.
void CollectValues(TCustomAppMemoryFileStorage& storage, const std::string& folder, bool itemsOnly,
                   std::vector<std::pair<std::string, std::string>>& values) {
  if (!storage.PathIsFolder(folder, false)) return;
  TStringList names;
  storage.ListFolders(folder, names);
  for (int i = 0; i < names.Count(); ++i) {
    const std::string& name = names.Strings(i);
    if (itemsOnly && !TSharedFileState::IsListItem(name)) continue;
    const std::string path = ChildPath(folder, name);
    if (storage.PathIsFolder(path, false))
      CollectValues(storage, path, false, values);
    else if (storage.ValueExists(path))
      values.emplace_back(path, storage.FetchString(path, {}));
  }
}

TSharedFileState::TValues AllValues(TCustomAppMemoryFileStorage& storage) {
  std::vector<std::pair<std::string, std::string>> values;
  CollectValues(storage, "\\", false, values);
  // Of equal names the last one is the one a path finds.
  TSharedFileState::TValues map;
  for (auto& [path, text] : values) map[path] = std::move(text);
  return map;
}

}  // namespace

// ---- The state -----------------------------------------------------------------------------

void TSharedFileState::Bind(const std::string& fileName, bool create) {
  // Named after the file itself, so that processes that reach it through different links take
  // one lock.
  const std::string lockName = ReplacedFileName(fileName) + ".lock";
  if (lockName == LockName && Lock.IsOpen()) return;
  Lock.Close();
  LockName = lockName;
  OpenError.clear();
  if (Lock.Open(lockName, create, OpenError) && !Lock.IsOpen())
    OpenError = Format("Cannot open the lock file %s: it does not exist", {lockName});
}

void TSharedFileState::TakeBaseline(const std::string& fileName, std::uint64_t generation) {
  Seen.Known = true;
  Seen.Generation = generation;
  Seen.Stamp = FileStampOf(fileName);
  Seen.Racy = Seen.Stamp.Exists && FileTimeNowNs() - Seen.Stamp.ModifiedNs < kRacyWindowNs;
  Seen.Hash = 0;
  if (Seen.Racy && !HashFileContent(fileName, Seen.Hash)) Seen.Racy = false;
}

void TSharedFileState::NoteLoading(const std::string& fileName, bool writer) {
  ++Loads;
  FileName = fileName;
  Writer = writer;
  if (fileName.empty()) {
    Lock.Close();
    LockName.clear();
    Seen = {};
  } else {
    // A writer makes the companion now where its folder exists; else its first commit does.
    Bind(fileName, writer);
    // The generation before the stamp: a commit between the two shows as a new stamp later.
    TakeBaseline(fileName, Lock.Generation());
  }
  if (!Replaying) Pending.Clear();
}

bool TSharedFileState::Unchanged(const TFileStamp& stamp) {
  if (!(stamp == Seen.Stamp)) return false;
  if (!Seen.Racy) return true;
  std::uint64_t hash = 0;
  if (!HashFileContent(FileName, hash) || hash != Seen.Hash) return false;
  // Once the file is older than the window, its time tells any later rewrite.
  if (FileTimeNowNs() - stamp.ModifiedNs >= kRacyWindowNs) Seen.Racy = false;
  return true;
}

bool TSharedFileState::Changed(bool full) {
  if (!Seen.Known || FileName.empty()) return false;
  if (!Lock.IsOpen() && !LockName.empty()) Bind(FileName, false);
  const std::uint64_t generation = Lock.Generation();
  if (generation != Seen.Generation) {
    // A committer raises the generation once its file is in place. A load that came between the
    // two has that file already: the file is still the one loaded, and only the number is new.
    if (!Unchanged(FileStampOf(FileName))) return true;
    Seen.Generation = generation;
    return false;
  }
  return full && !Unchanged(FileStampOf(FileName));
}

void TSharedFileState::Capture(TStorage& storage, TPendingChanges& changes) {
  for (TPendingChange& change : changes.Changes()) {
    if (change.Dropped || change.Captured) continue;
    switch (change.Kind) {
      case TPendingChange::pcValue:
        change.Exists = storage.ValueExists(change.Path);
        if (change.Exists) change.Text = storage.FetchString(change.Path, {});
        break;
      case TPendingChange::pcList:
        change.Items.clear();
        CollectValues(storage, change.Path, true, change.Items);
        break;
      case TPendingChange::pcRemovedValue:
      case TPendingChange::pcRemovedFolder:
        break;
    }
    change.Captured = true;
  }
}

void TSharedFileState::Replay(TStorage& storage, TPendingChanges& changes) {
  for (const TPendingChange& change : changes.Changes()) {
    if (change.Dropped) continue;
    assert(change.Captured);
    switch (change.Kind) {
      case TPendingChange::pcValue:
        if (change.Exists)
          storage.StoreString(change.Path, change.Text);
        else
          storage.RemoveValue(change.Path);
        break;
      case TPendingChange::pcRemovedValue:
        storage.RemoveValue(change.Path);
        break;
      case TPendingChange::pcRemovedFolder:
        storage.RemoveFolder(change.Path);
        break;
      case TPendingChange::pcList: {
        // The list goes whole: items another writer left in it go, this storage's come back.
        if (storage.PathIsFolder(change.Path, false)) {
          TStringList names;
          storage.ListFolders(change.Path, names);
          for (int i = 0; i < names.Count(); ++i)
            if (IsListItem(names.Strings(i)))
              storage.RemoveFolder(ChildPath(change.Path, names.Strings(i)));
        }
        for (const auto& [path, text] : change.Items) storage.StoreString(path, text);
        break;
      }
    }
  }
}

bool TSharedFileState::ReloadMerged(TStorage& storage, bool report) {
  const bool listing = report && storage.OnExternalChange() != nullptr;
  TValues before;
  const TBaseline seen = Seen;
  const bool keep = !Pending.Empty();
  std::string kept;
  {
    struct TReplaying {
      bool& flag;
      bool was;
      explicit TReplaying(bool& f) : flag(f), was(f) { flag = true; }
      ~TReplaying() { flag = was; }
    } replaying(Replaying);
    if (listing) before = AllValues(storage);
    Capture(storage, Pending);
    // The content the pending changes were made on comes back when the file does not load.
    if (keep) kept = storage.GetStoreText();
    const std::uint64_t loads = Loads;
    try {
      storage.Reload();
    } catch (...) {
      Seen = seen;
      if (keep) {
        try {
          storage.SetStoreText(kept);
        } catch (...) {
          // The content stays marked as a failed load and is never written.
        }
      }
      throw;
    }
    if (Loads == loads) return false;
    Replay(storage, Pending);
  }
  if (!listing) return true;
  const TValues after = AllValues(storage);
  auto changed = [&](const std::string& path) { Unreported.push_back(path.substr(1)); };
  for (const auto& [path, text] : after) {
    auto old = before.find(path);
    if (old == before.end() || old->second != text) changed(path);
  }
  for (const auto& [path, text] : before)
    if (after.find(path) == after.end()) changed(path);
  return true;
}

void TSharedFileState::RefreshUnderLock(TStorage& storage) {
  const bool first = !storage.LoadedOnce();
  if (!first && !Changed(true)) return;
  // A commit on a content that missed what the file now holds would write over it.
  if (!ReloadMerged(storage, !first))
    throw EQuilAppStorageError(
        Format("Cannot write file %s: it changed since it was read, and reading it again loaded nothing", {FileName}));
}

void TSharedFileState::Acquire(TStorage& storage, const std::string& fileName) {
  if (FileName != fileName || !Lock.IsOpen()) {
    // The folder the commit will write to, and the companion in it.
    const std::string folder = ExtractFilePath(fileName);
    if (!folder.empty()) ForceDirectories(folder);
    Bind(fileName, true);
  }
  // The platform's reasons name the lock file.
  if (!Lock.IsOpen()) throw EQuilAppStorageError(Format("Cannot write file %s: %s", {fileName, OpenError}));
  std::string error;
  const std::int32_t timeout = storage.LockTimeout();
  switch (Lock.Acquire(std::chrono::milliseconds(timeout), error)) {
    case TFileLockResult::Locked:
      return;
    case TFileLockResult::TimedOut:
      throw EQuilAppStorageError(Format("Cannot write file %s: another writer has held its lock %s for more than %d ms",
                                        {fileName, LockName, timeout}));
    case TFileLockResult::Failed:
      // The platform's reason names the lock file.
      throw EQuilAppStorageError(Format("Cannot write file %s: %s", {fileName, error}));
  }
}

void TSharedFileState::AfterCommit(const std::string& fileName) {
  assert(Lock.Held());
  std::string error;
  const std::uint64_t generation = Lock.Generation() + 1;
  const bool raised = Lock.SetGeneration(generation, error);
  Pending.Clear();
  FileName = fileName;
  TakeBaseline(fileName, raised ? generation : Lock.Generation());
  // The file holds the commit; only the others' quick look misses it (their full look sees it).
  if (!raised) throw EQuilAppStorageError(Format("The file %s was written, but: %s", {fileName, error}));
}

void TSharedFileState::ReportChanges(TStorage& storage) {
  if (LockDepth > 0 || Replaying || Unreported.empty()) return;
  std::vector<std::string> paths;
  paths.swap(Unreported);
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  if (storage.OnExternalChange()) storage.OnExternalChange()(storage, paths);
}

TSharedFileState::TLockScope::TLockScope(TStorage& storage, const std::string& fileName) : state_(*storage.shared_) {
  if (state_.LockDepth++ > 0) return;
  try {
    state_.Acquire(storage, fileName);
  } catch (...) {
    --state_.LockDepth;
    throw;
  }
}

TSharedFileState::TLockScope::~TLockScope() {
  if (--state_.LockDepth == 0) state_.Lock.Release();
}

// ---- The storage's operations ----------------------------------------------------------------

void TCustomAppMemoryFileStorage::SetSharedFile(bool Value) {
  if (Value == sharedFile_) return;
  if (loadedOnce_ && !ResolvedFileName().empty())
    throw EQuilAppStorageError(
        Format("SharedFile must be set before the file is bound; the storage has loaded %s", {ResolvedFileName()}));
  sharedFile_ = Value;
  if (Value)
    shared_ = std::make_unique<TSharedFileState>();
  else
    shared_.reset();
}

bool TCustomAppMemoryFileStorage::ReloadingToMerge() const { return sharedFile_ && shared_->Replaying; }

void TCustomAppMemoryFileStorage::NotePendingChange(TPendingChangeKind Kind, std::string_view P) {
  if (shared_->Replaying) return;
  std::string path = "\\" + JoinPaths({CurrentPath(), P});
  switch (Kind) {
    case TPendingChangeKind::pcValueWritten:
      shared_->Pending.NoteValue(std::move(path));
      break;
    case TPendingChangeKind::pcValueRemoved:
      shared_->Pending.NoteRemovedValue(std::move(path));
      break;
    case TPendingChangeKind::pcFolderRemoved:
      shared_->Pending.NoteRemovedFolder(std::move(path));
      break;
  }
}

void TCustomAppMemoryFileStorage::CommitShared(const std::string& FileName, const std::function<void()>& Write) {
  TSharedFileState& state = *shared_;
  if (state.Replaying || state.TransactionDepth > 0 || state.Pending.Empty()) return;
  {
    TSharedFileState::TLockScope lock(*this, FileName);
    state.RefreshUnderLock(*this);
    // Under the lock no replacement of this file is under way: any new file beside it is one a
    // killed writer left.
    RemoveReplacementLeftovers(FileName);
    Write();
    state.AfterCommit(FileName);
  }
  state.ReportChanges(*this);
}

void TCustomAppMemoryFileStorage::Transaction(const std::function<void()>& Body) {
  const std::string fileName = ResolvedFileName();
  if (fileName.empty() || ReadOnly() || IsDesigning()) {
    Body();
    return;
  }
  if (!sharedFile_) {
    // Within this process only: what was pending before goes out first, so that a failed Body
    // can return to the file.
    Flush();
    try {
      Body();
      Flush();
    } catch (...) {
      try {
        Reload();
      } catch (...) {
        // The Body's failure is the one to report; the content stays marked as a failed load.
      }
      throw;
    }
    return;
  }
  TSharedFileState& state = *shared_;
  if (state.TransactionDepth > 0) {
    Body();
    return;
  }
  {
    TSharedFileState::TLockScope lock(*this, fileName);
    state.RefreshUnderLock(*this);
    // What Body must return to: the pending changes as they are now, with their texts.
    TPendingChanges before = state.Pending;
    {
      struct TReplaying {
        bool& flag;
        explicit TReplaying(bool& f) : flag(f) { flag = true; }
        ~TReplaying() { flag = false; }
      } replaying(state.Replaying);
      TSharedFileState::Capture(*this, before);
    }
    ++state.TransactionDepth;
    try {
      Body();
      --state.TransactionDepth;
      Flush();
    } catch (...) {
      if (state.TransactionDepth > 0) --state.TransactionDepth;
      // Back to the file (unchanged: the lock is held) with the earlier changes on top.
      state.Pending = std::move(before);
      try {
        state.ReloadMerged(*this, false);
      } catch (...) {
        // The Body's failure is the one to report; the content stays marked as a failed load.
      }
      throw;
    }
  }
  state.ReportChanges(*this);
}

bool TCustomAppMemoryFileStorage::CheckForChanges() {
  if (!sharedFile_ || shared_->Busy() || InUpdate()) return false;
  if (!loadedOnce_) {
    shared_->ReloadMerged(*this, false);
    return true;
  }
  if (!shared_->Changed(true)) return false;
  shared_->ReloadMerged(*this, true);
  shared_->ReportChanges(*this);
  return true;
}

bool TCustomAppMemoryFileStorage::WaitForChange(std::int32_t TimeoutMs) {
  if (!sharedFile_ || shared_->Busy()) return false;
  const std::string fileName = ResolvedFileName();
  if (fileName.empty()) return false;
  // What changes is measured from the content as loaded.
  if (!loadedOnce_) shared_->ReloadMerged(*this, false);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(TimeoutMs, 0));
  // Armed before the first look, so that no change falls between the look and the wait.
  TFileWatch watch(fileName);
  for (;;) {
    if (CheckForChanges()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    // Without the system's notifications the file is looked at ten times a second.
    watch.Wait(watch.Armed() ? left : std::min(left, std::chrono::milliseconds(100)));
  }
}

}  // namespace korvane
