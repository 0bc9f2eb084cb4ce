// The safe replace on Windows: a new file beside the target with the target's attributes and
// creation time, FlushFileBuffers, then MoveFileExW over the target with write-through. Virus
// scanners and indexers open files for moments; while one holds the target, opening or replacing
// it fails with a sharing violation or "access denied", so those steps are retried for a while.

#include "platform/SafeFile.h"

#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/SafeFileSystem.h"
#include "platform/windows/WideName.h"

#include <windows.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace korvane {
namespace {

// Attributes a new file can take over from the one it replaces. Read-only targets are refused
// before; compression, encryption and reparse points are not plain attributes.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool IsPassing(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

// Runs Step until it succeeds, fails for good, or about two seconds have passed while it failed
// with an error that another process's brief hold explains. The last error stays set.
template <class Step>
bool Retrying(Step step) {
  DWORD pause = 1;
  for (int attempt = 0;; ++attempt) {
    if (step()) return true;
    const DWORD error = ::GetLastError();
    if (!IsPassing(error) || attempt == 12) return false;
    ::Sleep(pause);
    pause = std::min<DWORD>(pause * 2, 500);
    ::SetLastError(error);
  }
}

// A target that another process keeps open cannot be replaced, however it shares it; when it
// shares deleting, it can be renamed. Then the target moves aside, the new file takes its name,
// and the old one goes once its holder lets go. Between the two moves the name is missing for a
// moment (the old content stays complete beside it), which is why this comes only after waiting
// in vain. The error of the failed step stays set.
bool MoveAside(const std::wstring& from, const std::wstring& to, const std::string& asideName) {
  constexpr DWORD kMove = MOVEFILE_WRITE_THROUGH;
  const std::wstring aside = windows::Wide(asideName);
  if (!::MoveFileExW(to.c_str(), aside.c_str(), kMove)) return false;
  if (!::MoveFileExW(from.c_str(), to.c_str(), kMove)) {
    const DWORD error = ::GetLastError();
    ::MoveFileExW(aside.c_str(), to.c_str(), kMove);
    ::SetLastError(error);
    return false;
  }
  // Deleting a file that is still open completes when its last holder closes it.
  ::DeleteFileW(aside.c_str());
  return true;
}

}  // namespace

namespace safefile_detail {

// The replace names the target as given: links and junctions stay in the way they would for
// any program that opens the name.
bool ReplacedFile(std::string&) { return true; }

bool PlainFilesIn(const std::string& Folder, std::vector<std::string>& Names) {
  std::string pattern = Folder;
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/' && pattern.back() != ':') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAW entry{};
  HANDLE search = ::FindFirstFileExW(windows::Wide(pattern).c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                     nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0)
      Names.push_back(windows::Narrow(entry.cFileName));
  } while (::FindNextFileW(search, &entry));
  const bool complete = ::GetLastError() == ERROR_NO_MORE_FILES;
  ::FindClose(search);
  return complete;
}

bool SameEntryName(std::string_view A, std::string_view B) {
  const std::wstring a = windows::Wide(A);
  const std::wstring b = windows::Wide(B);
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace safefile_detail

TSafeFileStream::TSafeFileStream(const std::string& fileName) : fileName_(fileName), target_(fileName) {
  if (fileName.empty()) throw FileCreateError(fileName);
  const std::wstring target = windows::Wide(target_);
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  // A folder is no file: a load finds none there, so this would be a new file, which cannot be
  // made in the folder's place.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    throw FileCreateError(fileName);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    throw FileOpenError(fileName);

  // The target must be writable as it is, the test an in-place write would make; the open
  // changes nothing. Names of devices (NUL, CON) open here too, with no attributes to read.
  HANDLE probe = INVALID_HANDLE_VALUE;
  const bool opened = Retrying([&] {
    probe = ::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return probe != INVALID_HANDLE_VALUE;
  });
  bool exists = opened;
  FILE_BASIC_INFO kept{};
  if (!opened) {
    const DWORD error = ::GetLastError();
    // A folder, a read-only file, one held by another process without sharing, no access.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) throw FileOpenError(fileName);
  } else {
    if (::GetFileType(probe) != FILE_TYPE_DISK) {
      // A device has no content to replace: it is written where it is.
      file_.Adopt(reinterpret_cast<std::intptr_t>(probe));
      return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(probe, &info)) {
      kept.CreationTime.LowPart = info.ftCreationTime.dwLowDateTime;
      kept.CreationTime.HighPart = static_cast<LONG>(info.ftCreationTime.dwHighDateTime);
      kept.FileAttributes = info.dwFileAttributes & kKeptAttributes;
    }
    ::CloseHandle(probe);
  }

  for (int attempt = 0; attempt < 100 && !file_.IsOpen(); ++attempt) {
    tempName_ = TemporaryNameBeside(target_);
    if (file_.Open(tempName_, TNativeFile::Access::CreateNew)) break;
    if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  if (!file_.IsOpen()) {
    tempName_.clear();
    if (exists) throw FileOpenError(fileName);
    throw FileCreateError(fileName);
  }
  if (exists && (kept.FileAttributes != 0 || kept.CreationTime.QuadPart != 0)) {
    // Zero fields leave a time as it is; an attribute set needs at least one bit.
    if (kept.FileAttributes == 0) kept.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    HANDLE handle = reinterpret_cast<HANDLE>(file_.Native());
    if (!::SetFileInformationByHandle(handle, FileBasicInfo, &kept, sizeof kept)) {
      // The new file then carries the attributes of a new file; its content is still complete.
    }
  }
}

void TSafeFileStream::Commit() {
  if (failed_ || !file_.IsOpen()) throw EWriteError(Format("Cannot write file %s: the file is closed", {fileName_}));
  if (tempName_.empty()) {
    // A device has no disk to flush to (NUL refuses with "access denied"); that is no failure
    // of the write.
    (void)file_.Sync();
    if (!file_.Close()) FailWithSystemError("Cannot write file %s: %s");
    return;
  }
  if (!file_.Sync()) FailWithSystemError("Cannot flush file %s to disk: %s");
  if (!file_.Close()) FailWithSystemError("Cannot write file %s: %s");
  // Write-through: the call returns once the move is on the disk, so no crash brings the old
  // file back after it.
  const std::wstring from = windows::Wide(tempName_);
  const std::wstring to = windows::Wide(target_);
  constexpr DWORD kReplace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (!Retrying([&] { return ::MoveFileExW(from.c_str(), to.c_str(), kReplace) != 0; }) &&
      !(IsPassing(::GetLastError()) && MoveAside(from, to, TemporaryNameBeside(target_))))
    FailWithSystemError("Cannot replace file %s: %s");
  tempName_.clear();
}

}  // namespace korvane
