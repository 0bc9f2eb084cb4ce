// A file's stamp on Windows: the handle's information, the file opened sharing read, write and
// delete (so that a replace by another process is never refused for it) and closed at once.

#include "platform/FileStamp.h"

#include "platform/windows/WideName.h"

#include <windows.h>

namespace korvane {
namespace {

// File times count 100 ns from 1601; in nanoseconds from there 64 bits end in 1893, so both
// systems count from 1970.
constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000;

std::int64_t NanosecondsOf(const FILETIME& time) {
  const auto ticks = static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                               time.dwLowDateTime);
  return (ticks - kTicksFrom1601To1970) * 100;
}

}  // namespace

TFileStamp FileStampOf(const std::string& Name) {
  TFileStamp stamp;
  if (Name.empty()) return stamp;
  // Reading attributes conflicts with no other holder's sharing. Without backup semantics a
  // folder does not open: it counts as no file.
  HANDLE file = ::CreateFileW(windows::Wide(Name).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return stamp;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  if (!known || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return stamp;
  stamp.Exists = true;
  stamp.Size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  stamp.ModifiedNs = NanosecondsOf(info.ftLastWriteTime);
  stamp.Device = info.dwVolumeSerialNumber;
  stamp.Id = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return stamp;
}

std::int64_t FileTimeNowNs() {
  FILETIME now{};
  ::GetSystemTimePreciseAsFileTime(&now);
  return NanosecondsOf(now);
}

}  // namespace korvane
