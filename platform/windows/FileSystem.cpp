// The file system on Windows: attributes, folders from the system, drive and UNC names.

#include "platform/FileSystem.h"

#include "platform/windows/WideName.h"

#include <windows.h>
#include <shlobj.h>

namespace korvane {
namespace {

DWORD Attributes(const std::string& name) {
  return name.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(windows::Wide(name).c_str());
}

bool IsFolder(const std::string& name) {
  const DWORD attributes = Attributes(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Asks a system call that fills a buffer of wide characters and returns the length it needs.
template <class Query>
std::string QueryText(Query query) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = query(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return windows::Narrow(std::wstring_view(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

bool FileExists(const std::string& Name) {
  const DWORD attributes = Attributes(Name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsRegularFile(const std::string& Name) {
  if (!FileExists(Name)) return false;
  // Device names (NUL, CON, COM1) and pipes open as something other than a file on a disk.
  HANDLE file = ::CreateFileW(windows::Wide(Name).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;  // a file that is busy or locked is still a file
  const bool disk = ::GetFileType(file) == FILE_TYPE_DISK;
  ::CloseHandle(file);
  return disk;
}

bool FileIsReadOnly(const std::string& Name) {
  const DWORD attributes = Attributes(Name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::int64_t FileSize(const std::string& Name) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (Name.empty() || !::GetFileAttributesExW(windows::Wide(Name).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return -1;
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

bool ForceDirectories(const std::string& Dir) {
  if (Dir.empty()) return false;
  std::string path = Dir;
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/') && path[path.size() - 2] != ':')
    path.pop_back();
  if (IsFolder(path)) return true;
  // Every prefix that ends before a delimiter, from the top down. Drives ("C:"), the server and
  // share of a network name and existing folders refuse to be made; the last check decides.
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (path[i] != '\\' && path[i] != '/') continue;
    if (path[i - 1] == '\\' || path[i - 1] == '/' || path[i - 1] == ':') continue;
    ::CreateDirectoryW(windows::Wide(path.substr(0, i)).c_str(), nullptr);
  }
  ::CreateDirectoryW(windows::Wide(path).c_str(), nullptr);
  return IsFolder(path);
}

bool EraseFile(const std::string& Name) { return ::DeleteFileW(windows::Wide(Name).c_str()) != 0; }

std::string WindowsFolder() {
  return QueryText([](wchar_t* buffer, DWORD size) { return ::GetWindowsDirectoryW(buffer, size); });
}

std::string TempFolder() {
  return QueryText([](wchar_t* buffer, DWORD size) { return ::GetTempPathW(size, buffer); });
}

std::string ExeFileName() {
  return QueryText([](wchar_t* buffer, DWORD size) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer, size);
    // A name that filled the buffer may have been cut: ask again with more room.
    return length >= size ? size : length;
  });
}

std::string AppDataFolder() {
  wchar_t buffer[MAX_PATH] = {};
  if (::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK) return {};
  return windows::Narrow(buffer);
}

char PathDelimiter() { return '\\'; }

std::string_view PathDelimiters() { return "\\/:"; }

}  // namespace korvane
