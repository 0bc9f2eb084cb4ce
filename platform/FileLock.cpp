// The lock on a companion file: the process's registry of companions, the exclusion of the
// process's own lock objects, and the polling of the system's non-blocking lock. Opening, locking
// and mapping are the system's (posix/CompanionFile.cpp, windows/CompanionFile.cpp).

#include "platform/FileLock.h"

#include "platform/CompanionFile.h"
#include "platform/Format.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace korvane {

using filelock_detail::TCompanionFile;
using filelock_detail::TFileIdentity;

std::uint64_t TCompanionFile::Generation() const {
  // A plain aligned 64-bit load is one access on the machines this runs on; the atomic
  // reference says so to the compiler (a read-only mapping allows no locked instruction).
  static_assert(std::atomic_ref<std::uint64_t>::is_always_lock_free);
  const std::uint64_t* view = view_.load(std::memory_order_acquire);
  if (view == nullptr) view = MapGeneration();
  if (view == nullptr) return 0;
  std::uint64_t value = std::atomic_ref<std::uint64_t>(*const_cast<std::uint64_t*>(view)).load();
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped = (swapped << 8) | ((value >> (8 * i)) & 0xFF);
    value = swapped;
  }
  return value;
}

namespace {

// What the process's lock objects of one companion share: the one handle (a second descriptor
// would hold a lock of its own against the first, or, with classic POSIX locks, drop the lock
// when it is closed) and who of the process holds the lock.
struct TCompanionEntry {
  std::unique_ptr<TCompanionFile> file;
  // Handles opened by a race with another open of the same companion, kept until the entry goes
  // where closing them would drop the lock (see TCompanionFile::LocksDropOnAnyClose).
  std::vector<std::unique_ptr<TCompanionFile>> spares;
  std::mutex mutex;
  std::condition_variable released;
  bool busy = false;  // an object of this process holds the lock or is taking the system's

  explicit TCompanionEntry(std::unique_ptr<TCompanionFile> File) : file(std::move(File)) {}
  ~TCompanionEntry();
};

// The companions the process has open, by identity. Never destroyed: lock objects in static
// storage may outlive it otherwise. Recursive, as the last reference to an entry may go while
// the registry is searched, and the entry then takes itself out.
struct TRegistry {
  std::recursive_mutex mutex;
  std::map<TFileIdentity, std::weak_ptr<TCompanionEntry>> entries;
};

TRegistry& Registry() {
  static TRegistry* registry = new TRegistry;
  return *registry;
}

TCompanionEntry::~TCompanionEntry() {
  TRegistry& registry = Registry();
  std::lock_guard<std::recursive_mutex> guard(registry.mutex);
  // A later open may have put a new entry under the same identity after this one expired.
  const auto found = registry.entries.find(file->Identity());
  if (found != registry.entries.end() && found->second.expired()) registry.entries.erase(found);
  // Closed under the registry's lock: with classic locks, closing after a new entry of the same
  // file took its lock would drop that lock.
  spares.clear();
  file.reset();
}

// The live entry of Identity; not one a parent process left to this one (fork).
// The registry's mutex must be held.
std::shared_ptr<TCompanionEntry> FindEntry(TRegistry& registry, const TFileIdentity& identity) {
  const auto found = registry.entries.find(identity);
  if (found == registry.entries.end()) return nullptr;
  std::shared_ptr<TCompanionEntry> entry = found->second.lock();
  if (entry == nullptr || entry->file->Inherited()) return nullptr;
  return entry;
}

// Polls the system's lock until Deadline. A process that has just let the lock go would take it
// back long before any waiter's next try lands (the gap is microseconds), and could keep it from
// them for good; so waiters announce themselves (the waiting byte), and one that finds others
// waiting joins them instead of trying at once. All waiters then try at about the same rate, so
// the lock goes to a random one of them each time. The pause grows from 1 ms to kMaxPauseMs, so
// that a lock held for moments is taken at once and one held for long costs few wake-ups; a
// waiter that joins others starts at the longest pause, as they wait at it; the jitter keeps
// waiting processes from trying in step. The last try falls at the deadline.
TFileLockResult PollSystemLock(TCompanionFile& file, std::chrono::steady_clock::time_point deadline,
                               std::string& error) {
  constexpr double kMaxPauseMs = 8;
  thread_local std::minstd_rand random([] {
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return static_cast<std::uint32_t>(device() ^ now ^ (now >> 32));
  }());
  std::uniform_real_distribution<double> jitter(0.75, 1.25);
  bool announced = false;
  struct TAnnouncement {
    TCompanionFile& file;
    bool& on;
    ~TAnnouncement() {
      if (on) file.AnnounceWaiting(false);
    }
  } announcement{file, announced};
  auto announce = [&] {
    if (announced) return;
    file.AnnounceWaiting(true);
    announced = true;
  };
  int attempt = 1;
  if (file.OthersWaiting() && std::chrono::steady_clock::now() < deadline) {
    announce();
    attempt = static_cast<int>(std::ceil(std::sqrt(kMaxPauseMs)));
  } else {
    const TFileLockResult result = file.TryLock(error);
    if (result != TFileLockResult::TimedOut) return result;
    announce();
  }
  for (;; ++attempt) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return TFileLockResult::TimedOut;
    const double step = std::min(attempt, 100);
    const std::chrono::duration<double, std::milli> pause(std::min(step * step, kMaxPauseMs) * jitter(random));
    const auto left = deadline - now;
    if (pause < left)
      std::this_thread::sleep_for(pause);
    else
      std::this_thread::sleep_for(left);
    const TFileLockResult result = file.TryLock(error);
    if (result != TFileLockResult::TimedOut) return result;
  }
}

}  // namespace

struct TFileLock::Shared : TCompanionEntry {
  using TCompanionEntry::TCompanionEntry;
};

TFileLock::TFileLock() = default;

TFileLock::~TFileLock() { Close(); }

bool TFileLock::Open(const std::string& LockFileName, bool Create, std::string& Error) {
  Close();
  Error.clear();
  TRegistry& registry = Registry();
  // Found by the name's identity, the companion opens no second handle here; that matters where
  // closing one would drop the lock.
  TFileIdentity identity;
  if (TCompanionFile::PeekIdentity(LockFileName, identity)) {
    std::lock_guard<std::recursive_mutex> guard(registry.mutex);
    if (auto entry = FindEntry(registry, identity)) {
      shared_ = std::static_pointer_cast<Shared>(entry);
      return true;
    }
  }
  TCompanionFile::TOpenResult result = TCompanionFile::TOpenResult::Failed;
  std::unique_ptr<TCompanionFile> file = TCompanionFile::Open(LockFileName, Create, result, Error);
  if (result == TCompanionFile::TOpenResult::Missing) return true;
  if (result != TCompanionFile::TOpenResult::Opened) return false;
  assert(file != nullptr);

  std::lock_guard<std::recursive_mutex> guard(registry.mutex);
  if (auto entry = FindEntry(registry, file->Identity())) {
    if (entry->file->LocksDropOnAnyClose()) entry->spares.push_back(std::move(file));
    shared_ = std::static_pointer_cast<Shared>(entry);
    return true;
  }
  const TFileIdentity key = file->Identity();
  auto entry = std::make_shared<Shared>(std::move(file));
  registry.entries[key] = entry;
  shared_ = std::move(entry);
  return true;
}

bool TFileLock::IsOpen() const { return shared_ != nullptr; }

void TFileLock::Close() noexcept {
  Release();
  // The registry's lock is taken by the entry's destructor when this was its last object, and
  // the entry closes the handle then.
  shared_.reset();
}

TFileLockResult TFileLock::Acquire(std::chrono::milliseconds Timeout, std::string& Error) {
  Error.clear();
  if (shared_ == nullptr) {
    Error = "Cannot lock: no lock file is open";
    return TFileLockResult::Failed;
  }
  if (held_) {
    Error = Format("Cannot lock file %s: this object holds the lock already", {shared_->file->Name()});
    return TFileLockResult::Failed;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::max(Timeout, std::chrono::milliseconds(0));
  {
    // The process's own objects first: the system's lock would not keep them apart (one handle).
    std::unique_lock<std::mutex> lock(shared_->mutex);
    if (!shared_->released.wait_until(lock, deadline, [this] { return !shared_->busy; }))
      return TFileLockResult::TimedOut;
    shared_->busy = true;
  }
  const TFileLockResult result = PollSystemLock(*shared_->file, deadline, Error);
  if (result != TFileLockResult::Locked) {
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      shared_->busy = false;
    }
    shared_->released.notify_all();
    return result;
  }
  held_ = true;
  return TFileLockResult::Locked;
}

void TFileLock::Release() noexcept {
  if (!held_) return;
  held_ = false;
  shared_->file->Unlock();
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->busy = false;
  }
  shared_->released.notify_all();
}

bool TFileLock::Held() const { return held_; }

std::uint64_t TFileLock::Generation() const { return shared_ != nullptr ? shared_->file->Generation() : 0; }

bool TFileLock::SetGeneration(std::uint64_t Value, std::string& Error) {
  Error.clear();
  if (!held_) {
    Error = shared_ != nullptr ? Format("Cannot write the generation to file %s: the lock is not held",
                                        {shared_->file->Name()})
                               : std::string("Cannot write the generation: no lock file is open");
    return false;
  }
  unsigned char bytes[filelock_detail::kGenerationBytes];
  for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(Value >> (8 * i));
  return shared_->file->WriteGeneration(bytes, Error);
}

}  // namespace korvane
