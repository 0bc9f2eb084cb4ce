#pragma once
// The lock that several processes take to commit to one file, and the file's generation.
//
// The lock lives on a companion file ("<file>.lock") that is never deleted: the system drops a
// lock when its holder dies, so a crash leaves nothing stale behind. The lock is one byte far
// past the companion's end (Windows locks are mandatory; a lock there keeps the generation at
// offset 0 readable while a writer holds it), taken the same way on every system, so native
// processes and processes under an emulator exclude each other.
//
// The generation is a number at offset 0 of the companion that every committer raises under the
// lock once its new content is on the disk. A process tells a commit by another one from one
// memory load of that number (the companion is mapped).
//
// Within one process, the lock objects of one companion (found by file identity, whatever name
// they were opened by) share one system handle and exclude each other as other processes do.
// Threads: a lock object is used by one thread at a time; separate objects on separate threads
// may contend for one companion.

#include "platform/Export.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace korvane {

// How Acquire ended.
enum class TFileLockResult {
  Locked,    // this object holds the lock
  TimedOut,  // another holder kept it past the timeout
  Failed,    // the system cannot lock this file (a file system without locks, a lost handle)
};

class KORVANE_PLATFORM_EXPORT TFileLock {
public:
  TFileLock();
  // Releases the lock when held and closes the companion.
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  // Opens the companion LockFileName, creating it (and giving it room for the generation) when
  // Create is set and it is missing. Without Create a missing companion is no error: the object
  // stays closed, Generation() reads 0, and a later Open may find it. False, with the system's
  // reason in Error, when the companion cannot be opened or created (a folder in its place, no
  // permission). Opening an open object closes it first.
  // Without Create, a companion this process may not write is opened for reading: its generation
  // reads, and Acquire fails. A child process (fork) never shares its parent's handle: its own
  // objects open their own.
  bool Open(const std::string& LockFileName, bool Create, std::string& Error);
  bool IsOpen() const;
  // Releases the lock when held; the companion stays on the disk.
  void Close() noexcept;

  // Takes the exclusive lock, waiting at most Timeout (polling the system's non-blocking call with
  // a growing, jittered sleep, as no system call waits with a timeout everywhere; a Timeout of 0
  // tries once). Failed, with the reason in Error, when the object is not open or the file system
  // offers no locks: never a hang and never a lock that is not one. TimedOut leaves Error empty.
  // Must not be held already: a second Acquire of the same object fails, while another object of
  // this process on the same companion waits for it as another process would (no nesting).
  TFileLockResult Acquire(std::chrono::milliseconds Timeout, std::string& Error);
  // Gives the lock up; nothing happens when it is not held.
  void Release() noexcept;
  bool Held() const;

  // The generation as the last committer left it; 0 when the object is not open or nobody has
  // committed yet. A memory load, safe while any process holds the lock. (The companion is never
  // made shorter: on POSIX a mapped file cut below 8 bytes by another program faults the load.)
  std::uint64_t Generation() const;
  // Writes the generation through the companion (so that a watcher of the folder sees it; on
  // Windows it is also forced to the disk, where a watcher would otherwise learn of it late).
  // Only while Held(). False, with the reason in Error, when the write failed.
  bool SetGeneration(std::uint64_t Value, std::string& Error);

private:
  struct Shared;
  std::shared_ptr<Shared> shared_;  // the process's one handle on this companion
  bool held_ = false;
};

}  // namespace korvane
