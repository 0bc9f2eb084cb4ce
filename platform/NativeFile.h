#pragma once
// A file handle of the host system, owned by this object and closed with it. The streams and the
// safe replace are built on it; nothing above the platform layer sees a system handle.

#include "platform/Export.h"

#include <cstdint>
#include <string>

namespace korvane {

class KORVANE_PLATFORM_EXPORT TNativeFile {
public:
  enum class Access {
    Read,       // an existing file, for reading
    Write,      // an existing file, for writing; its content stays until written or cut
    ReadWrite,  // an existing file, for both
    Create,     // a new file or an existing one cut to length 0, for both
    CreateNew,  // a new file for both; fails when the name exists (also as a link)
  };

  TNativeFile() = default;
  ~TNativeFile() { Close(); }
  TNativeFile(TNativeFile&& other) noexcept : handle_(other.handle_) { other.handle_ = kInvalid; }
  TNativeFile& operator=(TNativeFile&& other) noexcept;
  TNativeFile(const TNativeFile&) = delete;
  TNativeFile& operator=(const TNativeFile&) = delete;

  // Opens Name; false when it cannot be opened as a file (a folder never can). The system's
  // error stays readable through LastSystemError() until the next system call.
  bool Open(const std::string& Name, Access Mode);
  bool IsOpen() const { return handle_ != kInvalid; }

  // Reads up to Count bytes at Offset; the number read, 0 at the end, -1 on an error.
  std::int64_t ReadAt(void* Buffer, std::size_t Count, std::int64_t Offset);
  // Writes up to Count bytes at Offset, or at the file's own position when Offset is -1 (devices
  // and pipes, which have no offsets); the number written, -1 on an error.
  std::int64_t WriteAt(const void* Buffer, std::size_t Count, std::int64_t Offset);
  // The size in bytes, -1 when the system does not tell.
  std::int64_t Size() const;
  bool Truncate(std::int64_t Length);
  // Forces what was written to the disk.
  bool Sync();
  // Closes the handle; false when the system reported a late write error. Closing a closed file
  // does nothing.
  bool Close();

  // The system's handle or descriptor, for system code of the platform layer only.
  std::intptr_t Native() const { return handle_; }
  void Adopt(std::intptr_t Handle);

private:
  static constexpr std::intptr_t kInvalid = -1;
  std::intptr_t handle_ = kInvalid;
};

// The system's code and text for the last failed call of this thread.
KORVANE_PLATFORM_EXPORT int LastSystemError();
KORVANE_PLATFORM_EXPORT std::string SystemErrorText(int Error);

}  // namespace korvane
