#pragma once
// The system's side of TFileLock: one open lock companion, its identity, its lock byte and its
// mapped generation. FileLock.cpp keeps the process's registry of these and the waiting;
// posix/CompanionFile.cpp and windows/CompanionFile.cpp open, lock and map. Only the platform
// layer's sources include this header.

#include "platform/FileLock.h"

#include <atomic>
#include <compare>
#include <cstdint>
#include <memory>
#include <string>

namespace korvane::filelock_detail {

// The one byte every process locks: far past the generation, so that the mandatory locks of
// Windows never cover the bytes readers load, and the same everywhere, so that native processes
// and processes under an emulator exclude each other.
inline constexpr std::int64_t kLockByteOffset = 0x40000000;
// The waiting room, the byte after the lock byte: a process that waits for the lock holds a
// shared lock on it, so that one that has just let go sees that others wait and does not take
// the lock straight back from them.
inline constexpr std::int64_t kWaitingByteOffset = kLockByteOffset + 1;
// The generation: this many bytes, little-endian, at offset 0.
inline constexpr std::int64_t kGenerationBytes = 8;

// Which file a companion is, whatever name it was opened by (POSIX: device and inode; Windows:
// volume serial number and file index). While a companion is open its identity cannot pass to
// another file.
struct TFileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Id = 0;
  auto operator<=>(const TFileIdentity&) const = default;
};

class TCompanionFile {
public:
  enum class TOpenResult {
    Opened,
    Missing,  // no such file and Create not set: no error
    Failed,   // the reason is in Error
  };

  virtual ~TCompanionFile() = default;
  TCompanionFile(const TCompanionFile&) = delete;
  TCompanionFile& operator=(const TCompanionFile&) = delete;

  // Opens Name for reading and writing (for reading only when writing is not allowed and Create
  // is not set; such a companion cannot be locked). With Create a missing companion is made, and
  // one shorter than the generation is extended to hold it, which keeps any generation already
  // written. nullptr unless Result is Opened.
  static std::unique_ptr<TCompanionFile> Open(const std::string& Name, bool Create, TOpenResult& Result,
                                              std::string& Error);
  // The identity of the file Name when the system tells it without opening the file (POSIX).
  // False when it cannot, or when Name is no plain file; Open then tells.
  static bool PeekIdentity(const std::string& Name, TFileIdentity& Identity);

  const TFileIdentity& Identity() const { return identity_; }
  const std::string& Name() const { return name_; }
  // Whether the system drops this process's lock when any descriptor of the file in the process
  // is closed (classic POSIX locks, the fallback where descriptor locks are missing): then no
  // second descriptor of it may ever be closed.
  virtual bool LocksDropOnAnyClose() const = 0;
  // Whether this process inherited the handle from its parent (fork): the parent's lock and
  // handle are not this process's to use.
  virtual bool Inherited() const = 0;

  // One non-blocking try: Locked, TimedOut while another handle holds the byte, or Failed with
  // the reason. Called by one thread at a time, never while locked.
  virtual TFileLockResult TryLock(std::string& Error) = 0;
  virtual void Unlock() noexcept = 0;
  // Whether another process waits for the lock (holds the waiting byte); false when it cannot
  // tell. Not called while this process announces its own wait.
  virtual bool OthersWaiting() noexcept = 0;
  // Takes (On) or gives back this process's shared lock on the waiting byte; best effort.
  virtual void AnnounceWaiting(bool On) noexcept = 0;

  // The generation as a load from the mapped companion; 0 while the companion is too short to
  // hold one.
  std::uint64_t Generation() const;
  // Writes the generation's bytes at offset 0 through the handle, never through the mapping:
  // a write to a mapping raises no change notification for watchers.
  virtual bool WriteGeneration(const unsigned char (&Bytes)[kGenerationBytes], std::string& Error) = 0;

protected:
  TCompanionFile(const std::string& Name, const TFileIdentity& Identity) : name_(Name), identity_(Identity) {}
  // Maps the generation once the companion is long enough and stores the view in view_; the
  // view, or nullptr while the companion is shorter. Safe to call from several threads.
  virtual const std::uint64_t* MapGeneration() const = 0;

  mutable std::atomic<const std::uint64_t*> view_{nullptr};

private:
  std::string name_;
  TFileIdentity identity_;
};

}  // namespace korvane::filelock_detail
