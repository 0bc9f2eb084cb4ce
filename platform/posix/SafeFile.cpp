// The safe replace on POSIX: a new file beside the target with the target's mode and owner,
// fsync, rename over the target, fsync of the folder.

#include "platform/SafeFile.h"

#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/posix/Open.h"
#include "platform/SafeFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace korvane {
namespace {

using posix::OpenNoIntr;

constexpr int kMaxLinkHops = 40;

bool ReadLink(const std::string& path, std::string& link) {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      link.assign(buffer.data(), static_cast<std::size_t>(n));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Follows symbolic links from path to the file they finally name (which need not exist yet).
// False for a loop or an unreadable link.
bool FollowLinks(std::string& path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::string link;
    if (!ReadLink(path, link) || link.empty()) return false;
    path = link.front() == '/' ? link : ExtractFilePath(path) + link;
  }
  return false;
}

}  // namespace

namespace safefile_detail {

bool ReplacedFile(std::string& Name) { return FollowLinks(Name); }

bool PlainFilesIn(const std::string& Folder, std::vector<std::string>& Names) {
  const std::string path = Folder.empty() ? std::string(".") : Folder;
  DIR* folder = ::opendir(path.c_str());
  if (folder == nullptr) return false;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (entry == nullptr) break;
    bool plain = entry->d_type == DT_REG;
    if (entry->d_type == DT_UNKNOWN) {
      // Some file systems leave the type to a look at the entry itself.
      struct stat info {};
      plain = ::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
    }
    if (plain) Names.emplace_back(entry->d_name);
  }
  const bool complete = errno == 0;
  ::closedir(folder);
  return complete;
}

bool SameEntryName(std::string_view A, std::string_view B) { return A == B; }

}  // namespace safefile_detail

TSafeFileStream::TSafeFileStream(const std::string& fileName) : fileName_(fileName), target_(fileName) {
  if (fileName.empty()) throw FileCreateError(fileName);
  if (!FollowLinks(target_)) throw FileOpenError(fileName);

  struct stat info {};
  const bool exists = ::stat(target_.c_str(), &info) == 0;
  if (exists) {
    // A folder is no file: a load finds none there, so this would be a new file, which cannot
    // be made in the folder's place.
    if (S_ISDIR(info.st_mode)) throw FileCreateError(fileName);
    // The target must be writable as it is, the same test an in-place write would make; the
    // open changes nothing. Non-blocking, so a pipe without a reader fails instead of hanging.
    int fd = OpenNoIntr(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw FileOpenError(fileName);
    if (!S_ISREG(info.st_mode)) {
      // A device or a pipe has no content to replace: it is written where it is.
      int flags = ::fcntl(fd, F_GETFL);
      if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
      file_.Adopt(fd);
      return;
    }
    ::close(fd);
  }

  // Existing content stays private until the new file carries the target's own mode; a new
  // file gets the usual mode for new files (the process's umask applies).
  const mode_t createMode = exists ? S_IRUSR | S_IWUSR : 0666;
  for (int attempt = 0; attempt < 100 && !file_.IsOpen(); ++attempt) {
    tempName_ = TemporaryNameBeside(target_);
    const int fd = OpenNoIntr(tempName_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode);
    if (fd >= 0) file_.Adopt(fd);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (!file_.IsOpen()) {
    tempName_.clear();
    if (exists) throw FileOpenError(fileName);
    throw FileCreateError(fileName);
  }
  if (exists) {
    const int fd = static_cast<int>(file_.Native());
    struct stat made {};
    // The owner first: changing it may clear set-id bits that the mode then restores.
    if (::fstat(fd, &made) == 0 && (made.st_uid != info.st_uid || made.st_gid != info.st_gid)) {
      if (::fchown(fd, info.st_uid, info.st_gid) != 0) {
        // Only a privileged process may give a file away; the file then belongs to the writer.
      }
    }
    if (::fchmod(fd, info.st_mode & 07777) != 0) {
      Discard();
      throw FileOpenError(fileName);
    }
  }
}

void TSafeFileStream::Commit() {
  if (failed_ || !file_.IsOpen()) throw EWriteError(Format("Cannot write file %s: the file is closed", {fileName_}));
  if (tempName_.empty()) {
    // Devices and pipes may not support flushing; that is no failure of the write.
    if (!file_.Sync() && errno != EINVAL && errno != EROFS) FailWithSystemError("Cannot flush file %s to disk: %s");
    if (!file_.Close()) FailWithSystemError("Cannot write file %s: %s");
    return;
  }
  if (!file_.Sync()) FailWithSystemError("Cannot flush file %s to disk: %s");
  // close reports errors of file systems that write back late.
  if (!file_.Close()) FailWithSystemError("Cannot write file %s: %s");
  if (::rename(tempName_.c_str(), target_.c_str()) != 0) FailWithSystemError("Cannot replace file %s: %s");
  tempName_.clear();

  // The rename itself must reach the disk too, or a crash could bring the old file back.
  std::string folder = ExtractFilePath(target_);
  int dir = OpenNoIntr(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) FailWithSystemError("Cannot flush the folder of file %s to disk: %s");
  int result = ::fsync(dir);
  int error = errno;
  ::close(dir);
  if (result != 0 && error != EINVAL) Fail("Cannot flush the folder of file %s to disk: %s", SystemErrorText(error));
}

}  // namespace korvane
