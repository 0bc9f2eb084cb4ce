// Files on Windows: handles opened for shared reading, positioned by OVERLAPPED offsets.

#include "platform/NativeFile.h"

#include "platform/windows/WideName.h"

#include <windows.h>

namespace korvane {
namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

OVERLAPPED At(std::int64_t offset) {
  OVERLAPPED position{};
  // The offset is split into 32-bit halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
  position.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  position.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return position;
}

// Single calls move at most this much, well inside a DWORD.
constexpr std::size_t kMaxTransfer = 1u << 30;

}  // namespace

bool TNativeFile::Open(const std::string& Name, Access Mode) {
  // Gives up a handle still held, so reopening leaks none; after a failed open the object is
  // closed.
  Close();
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  switch (Mode) {
    case Access::Read: break;
    case Access::Write: access = GENERIC_WRITE; break;
    case Access::ReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    // Create empties a file that already exists, while CreateNew fails on one.
    case Access::Create: access = GENERIC_READ | GENERIC_WRITE; disposition = CREATE_ALWAYS; break;
    case Access::CreateNew: access = GENERIC_READ | GENERIC_WRITE; disposition = CREATE_NEW; break;
  }
  // A file is held only while it is read or written whole; others may open it meanwhile.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE file = ::CreateFileW(windows::Wide(Name).c_str(), access, share, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  // The error is set after CloseHandle, so that LastSystemError reports the refused folder. If the
  // information cannot be read, the file is accepted.
  if (::GetFileInformationByHandle(file, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::CloseHandle(file);
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  return true;
}

std::int64_t TNativeFile::ReadAt(void* Buffer, std::size_t Count, std::int64_t Offset) {
  OVERLAPPED position = At(Offset);
  DWORD done = 0;
  // A larger request is cut, not refused: asked for 3 GiB, one call moves at most 1 GiB, so the
  // caller must go on from the returned count.
  const auto want = static_cast<DWORD>(Count < kMaxTransfer ? Count : kMaxTransfer);
  if (!::ReadFile(Handle(handle_), Buffer, want, &done, &position)) {
    // A positioned read that starts at or past the end fails with ERROR_HANDLE_EOF; it is turned
    // into 0 bytes, which leaves -1 for real errors.
    return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return done;
}

std::int64_t TNativeFile::WriteAt(const void* Buffer, std::size_t Count, std::int64_t Offset) {
  OVERLAPPED position = At(Offset);
  DWORD done = 0;
  const auto want = static_cast<DWORD>(Count < kMaxTransfer ? Count : kMaxTransfer);
  // A negative offset passes no position, so the write lands at the handle's current file pointer.
  if (!::WriteFile(Handle(handle_), Buffer, want, &done, Offset < 0 ? nullptr : &position)) return -1;
  return done;
}

std::int64_t TNativeFile::Size() const {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(Handle(handle_), &size)) return -1;
  return size.QuadPart;
}

bool TNativeFile::Truncate(std::int64_t Length) {
  FILE_END_OF_FILE_INFO end{};
  // Sets the end directly, without moving the file pointer; a Length beyond the current size
  // extends the file.
  end.EndOfFile.QuadPart = Length;
  return ::SetFileInformationByHandle(Handle(handle_), FileEndOfFileInfo, &end, sizeof end) != 0;
}

bool TNativeFile::Sync() { return ::FlushFileBuffers(Handle(handle_)) != 0; }

bool TNativeFile::Close() {
  if (handle_ == kInvalid) return true;
  HANDLE file = Handle(handle_);
  // Forgotten before the close, so the handle is never closed twice; a later Close returns true
  // even if this one failed.
  handle_ = kInvalid;
  return ::CloseHandle(file) != 0;
}

// Holds only until another system call on this thread changes it, so read it right after the
// failure.
int LastSystemError() { return static_cast<int>(::GetLastError()); }

std::string SystemErrorText(int Error) {
  char* text = nullptr;
  // The system allocates the text itself, hence the address of the pointer here and LocalFree
  // below. Inserts such as %1 stay as they are, since no arguments are passed.
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(Error), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0,
      nullptr);
  std::string message = length > 0 && text != nullptr ? std::string(text, length) : std::string();
  if (text != nullptr) ::LocalFree(text);
  // The system ends its texts with a full stop and a line end; ours are embedded in a sentence.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                              message.back() == '.'))
    message.pop_back();
  // Covers codes the system has no text for: 99999 would then read "system error 99999".
  if (message.empty()) message = "system error " + std::to_string(Error);
  return message;
}

}  // namespace korvane
