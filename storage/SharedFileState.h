#pragma once
// What a memory-file storage keeps while its file is shared with other writers: the lock on the
// file's companion, what the file was like when this storage last read or wrote it, and the
// changes pending since its last commit.

#include "platform/FileLock.h"
#include "platform/FileStamp.h"
#include "storage/AppStorage.h"
#include "storage/PendingChanges.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace korvane {

class TSharedFileState {
public:
  using TStorage = TCustomAppMemoryFileStorage;
  // Value path (from the top, "\A\B") to stored text.
  using TValues = std::map<std::string, std::string>;

  // The file as this storage last saw it. Known is false before the first load.
  struct TBaseline {
    bool Known = false;
    std::uint64_t Generation = 0;
    TFileStamp Stamp;
    // The file changed so recently that a same-size rewrite could keep its time: its content
    // decides, by Hash.
    bool Racy = false;
    std::uint64_t Hash = 0;
  };

  // Holds the file's lock for the life of the object; nested scopes of one storage take it once.
  class TLockScope {
  public:
    TLockScope(TStorage& Storage, const std::string& FileName);
    ~TLockScope();
    TLockScope(const TLockScope&) = delete;
    TLockScope& operator=(const TLockScope&) = delete;

  private:
    TSharedFileState& state_;
  };

  // The load of FileName begins: binds its companion and takes the baseline, before the file is
  // read, so that a change that lands during the read is seen at the next look. An explicit
  // load (not one of the merge's) drops the pending changes: the content becomes the file's.
  // Writer: whether the storage may commit (it creates the companion when missing).
  void NoteLoading(const std::string& FileName, bool Writer);
  // Whether the file changed since the baseline. Quick: the generation only (one memory load,
  // and a look at the file when it moved); full: also the stamp, and the content's hash while
  // the baseline is racy.
  bool Changed(bool Full);
  // Reloads the file (the storage's Reload) and makes the pending changes again on top. When
  // Report is set and the storage listens, what the reload changed goes to Unreported. A failed
  // load gives back the content and the baseline it had, and raises. False when the storage's
  // Reload did not load (a descendant's that reads nothing).
  bool ReloadMerged(TStorage& Storage, bool Report);
  // Under the lock: the full test, and the merge when the file changed.
  void RefreshUnderLock(TStorage& Storage);
  // After the backend wrote the file under the lock: the generation goes up by one, the baseline
  // becomes the file just written, and nothing is pending any more.
  void AfterCommit(const std::string& FileName);
  // Fires OnExternalChange with Unreported, if any, once no lock is held.
  void ReportChanges(TStorage& Storage);

  // Takes the stored texts of the pending changes not yet taken; the content must still be the
  // one they were made on.
  static void Capture(TStorage& Storage, TPendingChanges& Changes);
  // Makes the captured changes on the content.
  static void Replay(TStorage& Storage, TPendingChanges& Changes);

  bool Busy() const { return Replaying || LockDepth > 0; }
  // Whether Name names a list item (the storage's rule).
  static bool IsListItem(std::string_view Name) { return TStorage::IsListItemName(Name); }

  TFileLock Lock;
  // The companion bound, and why it could not be opened (empty when it was).
  std::string LockName;
  std::string OpenError;
  // The file the last load read, and who reads and writes it (a read-only storage never locks).
  std::string FileName;
  bool Writer = false;
  TBaseline Seen;
  TPendingChanges Pending;
  int LockDepth = 0;
  int TransactionDepth = 0;
  // The storage's own primitives run for the merge: nothing is noted, nothing reloads.
  bool Replaying = false;
  // Loads begun (NoteLoading), to tell whether a Reload loaded.
  std::uint64_t Loads = 0;
  std::vector<std::string> Unreported;

private:
  void Bind(const std::string& FileName, bool Create);
  void Acquire(TStorage& Storage, const std::string& FileName);
  void TakeBaseline(const std::string& FileName, std::uint64_t Generation);
  // Whether a file of this stamp is the one the baseline saw (while racy, by its content too).
  bool Unchanged(const TFileStamp& Stamp);
};

}  // namespace korvane
