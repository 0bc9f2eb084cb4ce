// The lock companion on Windows: one synchronous handle per companion and process, shared for
// reading, writing and deleting; LockFileEx on one byte, tried without waiting (a lock wait on an
// overlapped handle never ends under Wine); the generation mapped read-only.

#include "platform/CompanionFile.h"

#include "platform/Format.h"
#include "platform/NativeFile.h"
#include "platform/windows/WideName.h"

#include <windows.h>

#include <mutex>

namespace korvane::filelock_detail {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::string Reason(const char* What, const std::string& Name, DWORD Error) {
  return Format(What, {Name, SystemErrorText(static_cast<int>(Error))});
}

OVERLAPPED At(std::int64_t Offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(Offset) & 0xFFFFFFFFu);
  position.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(Offset) >> 32);
  return position;
}

class TWindowsCompanion final : public TCompanionFile {
public:
  TWindowsCompanion(const std::string& Name, const TFileIdentity& Identity, HANDLE File)
      : TCompanionFile(Name, Identity), file_(File) {}

  ~TWindowsCompanion() override {
    if (const std::uint64_t* view = view_.load()) ::UnmapViewOfFile(view);
    if (mapping_ != nullptr) ::CloseHandle(mapping_);
    // Closing the handle also ends any lock left on it.
    ::CloseHandle(file_);
  }

  bool LocksDropOnAnyClose() const override { return false; }
  bool Inherited() const override { return false; }

  TFileLockResult TryLock(std::string& Error) override {
    OVERLAPPED at = At(kLockByteOffset);
    if (::LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
      return TFileLockResult::Locked;
    const DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION) return TFileLockResult::TimedOut;
    Error = Reason("Cannot lock file %s: %s", Name(), error);
    return TFileLockResult::Failed;
  }

  void Unlock() noexcept override {
    OVERLAPPED at = At(kLockByteOffset);
    ::UnlockFileEx(file_, 0, 1, 0, &at);
  }

  bool OthersWaiting() noexcept override {
    OVERLAPPED at = At(kWaitingByteOffset);
    if (::LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      at = At(kWaitingByteOffset);
      ::UnlockFileEx(file_, 0, 1, 0, &at);
      return false;
    }
    return ::GetLastError() == ERROR_LOCK_VIOLATION;
  }

  void AnnounceWaiting(bool On) noexcept override {
    OVERLAPPED at = At(kWaitingByteOffset);
    if (!On) {
      ::UnlockFileEx(file_, 0, 1, 0, &at);
      return;
    }
    // A shared lock is refused only for the moment another process looks (OthersWaiting).
    for (int attempt = 0; attempt < 3; ++attempt) {
      at = At(kWaitingByteOffset);
      if (::LockFileEx(file_, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) || ::GetLastError() != ERROR_LOCK_VIOLATION)
        return;
    }
  }

  bool WriteGeneration(const unsigned char (&Bytes)[kGenerationBytes], std::string& Error) override {
    OVERLAPPED at = At(0);
    DWORD written = 0;
    if (!::WriteFile(file_, Bytes, sizeof Bytes, &written, &at)) {
      Error = Reason("Cannot write the generation to file %s: %s", Name(), ::GetLastError());
      return false;
    }
    if (written != sizeof Bytes) {
      Error = Reason("Cannot write the generation to file %s: %s", Name(), ERROR_DISK_FULL);
      return false;
    }
    // A watcher of the folder learns of a changed write time only once the system writes the
    // file back; forcing that now wakes waiting processes at once.
    if (!::FlushFileBuffers(file_)) {
      Error = Reason("Cannot write the generation to file %s: %s", Name(), ::GetLastError());
      return false;
    }
    return true;
  }

protected:
  // A companion shorter than the generation (made by a process that has not extended it yet)
  // cannot be mapped for it; it is looked at again on each read.
  const std::uint64_t* MapGeneration() const override {
    std::lock_guard<std::mutex> guard(mapMutex_);
    if (const std::uint64_t* view = view_.load()) return view;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file_, &size) || size.QuadPart < kGenerationBytes) return nullptr;
    HANDLE mapping = ::CreateFileMappingW(file_, nullptr, PAGE_READONLY, 0, kGenerationBytes, nullptr);
    if (mapping == nullptr) return nullptr;
    void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kGenerationBytes);
    if (view == nullptr) {
      ::CloseHandle(mapping);
      return nullptr;
    }
    mapping_ = mapping;
    view_.store(static_cast<const std::uint64_t*>(view), std::memory_order_release);
    return static_cast<const std::uint64_t*>(view);
  }

private:
  HANDLE file_;
  mutable HANDLE mapping_ = nullptr;
  mutable std::mutex mapMutex_;
};

bool IsFolder(const std::wstring& name) {
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::unique_ptr<TCompanionFile> TCompanionFile::Open(const std::string& Name, bool Create, TOpenResult& Result,
                                                     std::string& Error) {
  Result = TOpenResult::Failed;
  const std::wstring name = windows::Wide(Name);
  if (!Name.empty() && IsFolder(name)) {
    Error = Format("Cannot open the lock file %s: it is a folder", {Name});
    return nullptr;
  }
  // Synchronous: LockFileEx then answers at once.
  HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                              Create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE && !Create && ::GetLastError() == ERROR_ACCESS_DENIED) {
    // A read-only companion: its generation is read, and a lock on a handle for reading holds.
    file = ::CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (!Create && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)) {
      Result = TOpenResult::Missing;
      return nullptr;
    }
    Error = Reason("Cannot open the lock file %s: %s", Name, error);
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info) || ::GetFileType(file) != FILE_TYPE_DISK ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    Error = Format("Cannot open the lock file %s: it is not a plain file", {Name});
    ::CloseHandle(file);
    return nullptr;
  }
  // Extending only: a generation that another process wrote meanwhile stays.
  const auto size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  if (Create && size < kGenerationBytes) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = kGenerationBytes;
    if (!::SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end)) {
      const DWORD error = ::GetLastError();
      // Another process may have extended and mapped it meanwhile; the end then stays.
      LARGE_INTEGER now{};
      if (!::GetFileSizeEx(file, &now) || now.QuadPart < kGenerationBytes) {
        Error = Reason("Cannot make room for the generation in the lock file %s: %s", Name, error);
        ::CloseHandle(file);
        return nullptr;
      }
    }
  }
  const TFileIdentity identity{info.dwVolumeSerialNumber,
                               (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  auto companion = std::make_unique<TWindowsCompanion>(Name, identity, file);
  Result = TOpenResult::Opened;
  return companion;
}

// The identity needs a handle here, and another handle of the companion is harmless: Open tells.
bool TCompanionFile::PeekIdentity(const std::string&, TFileIdentity&) { return false; }

}  // namespace korvane::filelock_detail
