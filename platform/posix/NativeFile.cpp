// Files on POSIX: descriptors, positioned reads and writes, fsync.

#include "platform/NativeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {
namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

bool TNativeFile::Open(const std::string& Name, Access Mode) {
  // Releases a file opened earlier; if the new open fails, the object stays closed.
  Close();
  int flags = O_CLOEXEC | O_NOCTTY;
  switch (Mode) {
    case Access::Read: flags |= O_RDONLY; break;
    case Access::Write: flags |= O_WRONLY; break;
    case Access::ReadWrite: flags |= O_RDWR; break;
    case Access::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    // With O_EXCL the call fails when the name exists, even as a symbolic link.
    case Access::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW; break;
  }
  int fd;
  do {
    fd = ::open(Name.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat info {};
  // open accepts a folder for reading, so folders are turned away here.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    // Set after close, which may change errno itself.
    errno = EISDIR;
    return false;
  }
  handle_ = fd;
  return true;
}

// May return fewer bytes than Count, 0 at the end of the file, or -1 with the reason in errno.
std::int64_t TNativeFile::ReadAt(void* Buffer, std::size_t Count, std::int64_t Offset) {
  for (;;) {
    const ssize_t n = ::pread(Fd(handle_), Buffer, Count, Offset);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

std::int64_t TNativeFile::WriteAt(const void* Buffer, std::size_t Count, std::int64_t Offset) {
  for (;;) {
    // A negative Offset writes at the descriptor's own position and advances it; pwrite leaves
    // that position alone. Either may write less than Count.
    const ssize_t n = Offset < 0 ? ::write(Fd(handle_), Buffer, Count) : ::pwrite(Fd(handle_), Buffer, Count, Offset);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

std::int64_t TNativeFile::Size() const {
  struct stat info {};
  if (::fstat(Fd(handle_), &info) != 0) return -1;
  return info.st_size;
}

bool TNativeFile::Truncate(std::int64_t Length) { return ::ftruncate(Fd(handle_), Length) == 0; }

bool TNativeFile::Sync() { return ::fsync(Fd(handle_)) == 0; }

bool TNativeFile::Close() {
  if (handle_ == kInvalid) return true;
  const int fd = Fd(handle_);
  // Cleared before closing, so that a second Close returns true and cannot close a descriptor
  // number reused meanwhile.
  handle_ = kInvalid;
  // After EINTR the descriptor is gone on Linux; only real errors count.
  return ::close(fd) == 0 || errno == EINTR;
}

// Read it right after the failed call, because later system calls may overwrite errno.
int LastSystemError() { return errno; }

std::string SystemErrorText(int Error) { return std::strerror(Error); }

}  // namespace korvane
