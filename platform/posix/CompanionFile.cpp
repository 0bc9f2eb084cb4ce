// The lock companion on POSIX: one descriptor per companion and process, open file description
// locks on it (they belong to the descriptor, so another descriptor of the file closed elsewhere
// in the process leaves them be), classic fcntl locks where the kernel has none, and the
// generation mapped shared and read-only.

#include "platform/CompanionFile.h"

#include "platform/Format.h"
#include "platform/posix/Open.h"
#include "platform/NativeFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::filelock_detail {
namespace {

using posix::OpenNoIntr;

std::string Reason(const char* What, const std::string& Name, int Error) {
  return Format(What, {Name, SystemErrorText(Error)});
}

class TPosixCompanion final : public TCompanionFile {
public:
  TPosixCompanion(const std::string& Name, const TFileIdentity& Identity, int Fd, bool Writable)
      : TCompanionFile(Name, Identity), fd_(Fd), writable_(Writable), owner_(::getpid()) {}

  ~TPosixCompanion() override {
    if (const std::uint64_t* view = view_.load()) ::munmap(const_cast<std::uint64_t*>(view), kGenerationBytes);
    // Never unlocks: the owner releases first, and closing the last descriptor of the file
    // description releases what is left.
    ::close(fd_);
  }

  bool LocksDropOnAnyClose() const override { return classic_.load(); }
  bool Inherited() const override { return ::getpid() != owner_; }

  TFileLockResult TryLock(std::string& Error) override {
    if (Inherited()) {
      // The description is shared with the parent: a lock on it would be the parent's.
      Error = Format("Cannot lock file %s: its handle was inherited from the parent process", {Name()});
      return TFileLockResult::Failed;
    }
    if (!writable_) {
      Error = Format("Cannot lock file %s: it is open for reading only (no permission to write it)", {Name()});
      return TFileLockResult::Failed;
    }
    for (;;) {
      struct flock range = Range(F_WRLCK);
      if (::fcntl(fd_, Command(), &range) == 0) return TFileLockResult::Locked;
      const int error = errno;
      if (error == EINTR) continue;
      // Either one means that another holder has the byte.
      if (error == EAGAIN || error == EACCES) return TFileLockResult::TimedOut;
      // No descriptor locks in this kernel: the process's own locks on this one descriptor,
      // which is never closed while locked.
      if (error == EINVAL && !classic_.load()) {
        classic_.store(true);
        continue;
      }
      // ENOLCK (a network file system without a lock service) among others: no lock, no write.
      Error = Reason("Cannot lock file %s: %s", Name(), error);
      return TFileLockResult::Failed;
    }
  }

  void Unlock() noexcept override {
    if (Inherited()) return;
    struct flock range = Range(F_UNLCK);
    while (::fcntl(fd_, Command(), &range) != 0 && errno == EINTR) {
    }
  }

  bool OthersWaiting() noexcept override {
    if (Inherited() || !writable_) return false;
    struct flock range = Range(F_WRLCK, kWaitingByteOffset);
    int result;
    while ((result = ::fcntl(fd_, Command(), &range)) != 0 && errno == EINTR) {
    }
    if (result != 0) return errno == EAGAIN || errno == EACCES;
    range.l_type = F_UNLCK;
    while (::fcntl(fd_, Command(), &range) != 0 && errno == EINTR) {
    }
    return false;
  }

  void AnnounceWaiting(bool On) noexcept override {
    if (Inherited() || !writable_) return;
    struct flock range = Range(On ? F_RDLCK : F_UNLCK, kWaitingByteOffset);
    // A shared lock is refused only for the moment another process looks (OthersWaiting).
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (::fcntl(fd_, Command(), &range) == 0 || (errno != EINTR && errno != EAGAIN && errno != EACCES)) return;
    }
  }

  bool WriteGeneration(const unsigned char (&Bytes)[kGenerationBytes], std::string& Error) override {
    std::size_t done = 0;
    while (done < sizeof Bytes) {
      const ssize_t n = ::pwrite(fd_, Bytes + done, sizeof Bytes - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        Error = Reason("Cannot write the generation to file %s: %s", Name(), n < 0 ? errno : ENOSPC);
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

protected:
  // A companion shorter than the generation (made by a process that has not extended it yet)
  // cannot be mapped: a load past the end of a file faults. It is looked at again on each read.
  const std::uint64_t* MapGeneration() const override {
    std::lock_guard<std::mutex> guard(mapMutex_);
    if (const std::uint64_t* view = view_.load()) return view;
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || info.st_size < kGenerationBytes) return nullptr;
    void* view = ::mmap(nullptr, kGenerationBytes, PROT_READ, MAP_SHARED, fd_, 0);
    if (view == MAP_FAILED) return nullptr;
    view_.store(static_cast<const std::uint64_t*>(view), std::memory_order_release);
    return static_cast<const std::uint64_t*>(view);
  }

private:
  static struct flock Range(short Type, std::int64_t Offset = kLockByteOffset) {
    struct flock range {};
    range.l_type = Type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(Offset);
    range.l_len = 1;
    range.l_pid = 0;  // descriptor locks refuse any other value
    return range;
  }

  int Command() const {
#ifdef F_OFD_SETLK
    if (!classic_.load()) return F_OFD_SETLK;
#endif
    return F_SETLK;
  }

  int fd_;
  bool writable_;
  pid_t owner_;
  std::atomic<bool> classic_{false};
  mutable std::mutex mapMutex_;
};

}  // namespace

std::unique_ptr<TCompanionFile> TCompanionFile::Open(const std::string& Name, bool Create, TOpenResult& Result,
                                                     std::string& Error) {
  Result = TOpenResult::Failed;
  // Non-blocking, so that a pipe in the companion's place fails below instead of hanging here.
  const int common = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  bool writable = true;
  int fd = OpenNoIntr(Name.c_str(), O_RDWR | common | (Create ? O_CREAT : 0), 0666);
  if (fd < 0 && !Create && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    // A reader without the right to write still reads the generation.
    fd = OpenNoIntr(Name.c_str(), O_RDONLY | common);
    writable = false;
  }
  if (fd < 0) {
    const int error = errno;
    if (!Create && error == ENOENT) {
      Result = TOpenResult::Missing;
      return nullptr;
    }
    Error = Reason("Cannot open the lock file %s: %s", Name, error);
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    Error = Reason("Cannot open the lock file %s: %s", Name, errno);
    ::close(fd);
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    Error = Format("Cannot open the lock file %s: it is not a plain file", {Name});
    ::close(fd);
    return nullptr;
  }
  // Extending only: a generation that another process wrote meanwhile stays.
  if (Create && writable && info.st_size < kGenerationBytes && ::ftruncate(fd, kGenerationBytes) != 0) {
    Error = Reason("Cannot make room for the generation in the lock file %s: %s", Name, errno);
    ::close(fd);
    return nullptr;
  }
  const TFileIdentity identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  auto file = std::make_unique<TPosixCompanion>(Name, identity, fd, writable);
  Result = TOpenResult::Opened;
  return file;
}

bool TCompanionFile::PeekIdentity(const std::string& Name, TFileIdentity& Identity) {
  struct stat info {};
  if (::stat(Name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  Identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return true;
}

}  // namespace korvane::filelock_detail
