#pragma once
// Replacing a file as a whole. The new content goes to a new file beside the target and takes
// the target's place only once all of it is on the disk, so a crash or a full disk never leaves
// the target holding part of the new content: it holds the old content or the new, complete.

#include "platform/Export.h"
#include "platform/NativeFile.h"
#include "platform/Streams.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// A stream into the replacement of a file. Until Commit the target stays untouched; a failure,
// or release without Commit, removes the new file again.
//
// On POSIX the target is the file a symbolic link names (the link stays), and it keeps its
// permission bits (and, where allowed, its owner). On Windows it keeps its attributes and its
// creation time, and the replace is retried for a moment while another process (a virus scanner,
// an indexer) holds the target open. A target that is a device or a pipe cannot be replaced and
// is written in place.
class KORVANE_PLATFORM_EXPORT TSafeFileStream : public TStream {
public:
  // Raises EFOpenError "Cannot open file %s" when the file exists but cannot be replaced (a file
  // that may not be written, a folder that takes no new file), EFCreateError "Cannot create file
  // %s" when it does not exist and cannot be created (a missing folder, a folder in its place).
  explicit TSafeFileStream(const std::string& fileName);
  ~TSafeFileStream() override;
  TSafeFileStream(const TSafeFileStream&) = delete;
  TSafeFileStream& operator=(const TSafeFileStream&) = delete;

  std::size_t Read(void* buffer, std::size_t count) override;
  // Takes all bytes or raises EWriteError (a full disk among others); never takes fewer.
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t position) override;
  std::int64_t Position() const override { return position_; }
  std::int64_t Size() const override { return size_; }

  // Forces the new content to the disk, puts it in the target's place and makes that change
  // durable. Raises EWriteError on failure; the target then still holds its old content.
  void Commit();

  const std::string& FileName() const { return fileName_; }
  // The file that is replaced: FileName with symbolic links followed.
  const std::string& TargetName() const { return target_; }

private:
  // A fresh name in the target's folder: hidden, derived from the target's name, short enough
  // for any file system.
  static std::string TemporaryNameBeside(const std::string& target);
  void Discard() noexcept;
  // Discards the new file and raises EWriteError What, formatted with the file name and Reason.
  [[noreturn]] void Fail(const char* What, const std::string& Reason);
  [[noreturn]] void FailWithSystemError(const char* What);

  std::string fileName_;
  std::string target_;
  std::string tempName_;  // empty when the target is written in place
  TNativeFile file_;
  std::int64_t position_ = 0;
  std::int64_t size_ = 0;
  bool failed_ = false;
};

// The file a replacement of fileName replaces: on POSIX the file its symbolic links finally name
// (which need not exist yet), on Windows fileName itself. fileName unchanged for a loop of links or
// a link that cannot be read. Processes that name one file by different links agree on this name.
KORVANE_PLATFORM_EXPORT std::string ReplacedFileName(const std::string& fileName);

// Removes the new files that replacements of fileName left beside it when their process died
// before Commit (the names TSafeFileStream makes for it, beside the file it replaces: symbolic
// links followed on POSIX). Only safe while no replacement of that file can be under way: a
// caller that holds the file's lock (TFileLock). Returns how many went. While the file itself is
// missing they all stay: they may be all that is left of it. A name long enough to be cut in the
// new files' names shares them with any other name that begins with the same 241 bytes.
KORVANE_PLATFORM_EXPORT int RemoveReplacementLeftovers(const std::string& fileName);

// Replaces the file's content with Content through TSafeFileStream.
KORVANE_PLATFORM_EXPORT void WriteFileAtomically(const std::string& fileName, std::string_view content);

}  // namespace korvane
