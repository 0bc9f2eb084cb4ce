// The watch on Windows: ReadDirectoryChangesW on the file's folder, overlapped, issued at
// construction and again after each completion, so that no change between two waits is lost.

#include "platform/FileWatch.h"

#include "platform/FileSystem.h"
#include "platform/windows/WideName.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string_view>
#include <thread>

namespace korvane {
namespace {

bool SameName(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace

struct TFileWatch::State {
  HANDLE folder = INVALID_HANDLE_VALUE;
  HANDLE event = nullptr;
  OVERLAPPED overlapped{};
  bool pending = false;
  std::wstring file;  // the names in the folder
  std::wstring lock;
  // DWORD-aligned, as the call requires; at most 64 KiB, the most a network share takes.
  alignas(DWORD) std::byte buffer[32 * 1024];

  ~State() {
    if (pending) {
      // The system writes into the buffer until the read is over: wait for it to end.
      ::CancelIoEx(folder, &overlapped);
      DWORD ignored = 0;
      ::GetOverlappedResult(folder, &overlapped, &ignored, TRUE);
    }
    if (event != nullptr) ::CloseHandle(event);
    if (folder != INVALID_HANDLE_VALUE) ::CloseHandle(folder);
  }

  void Issue() {
    constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                               FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_CREATION;
    overlapped = OVERLAPPED{};
    overlapped.hEvent = event;
    ::ResetEvent(event);
    pending = ::ReadDirectoryChangesW(folder, buffer, sizeof buffer, FALSE, kChanges, nullptr, &overlapped,
                                      nullptr) != 0;
  }

  // Whether the notifications in the first Bytes of the buffer concern the two names. The action
  // codes do not matter (a rename may come as a removal and a creation). A name may come in its
  // short 8.3 form, which cannot be told from another file's here: one with the '~' of such a
  // name counts, and the caller looks again.
  bool Concerns(DWORD bytes) const {
    for (std::size_t at = 0; at + offsetof(FILE_NOTIFY_INFORMATION, FileName) <= bytes;) {
      const auto* entry = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + at);
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(WCHAR));
      if (SameName(name, file) || SameName(name, lock) || name.find(L'~') != std::wstring_view::npos) return true;
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
    return false;
  }
};

TFileWatch::TFileWatch(const std::string& FileName) : state_(std::make_unique<State>()) {
  std::string folder = ExtractFilePath(FileName);
  const std::string name = ExtractFileName(FileName);
  if (name.empty()) return;
  state_->file = windows::Wide(name);
  state_->lock = windows::Wide(name + ".lock");
  if (folder.empty()) folder = ".";
  state_->folder = ::CreateFileW(windows::Wide(folder).c_str(), FILE_LIST_DIRECTORY,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (state_->folder == INVALID_HANDLE_VALUE) return;
  state_->event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (state_->event == nullptr) return;
  state_->Issue();
}

TFileWatch::~TFileWatch() = default;

bool TFileWatch::Armed() const { return state_->pending; }

bool TFileWatch::Wait(std::chrono::milliseconds Timeout) {
  Timeout = std::max(Timeout, std::chrono::milliseconds(0));
  if (!Armed()) {
    std::this_thread::sleep_for(Timeout);
    return true;
  }
  const auto deadline = std::chrono::steady_clock::now() + Timeout;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    const auto left = now < deadline ? std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count() : 0;
    const DWORD waited =
        ::WaitForSingleObject(state_->event, static_cast<DWORD>(std::min<std::int64_t>(left, INFINITE - 1)));
    if (waited == WAIT_TIMEOUT) return false;
    if (waited != WAIT_OBJECT_0) {
      // No way left to wait for notifications: the caller looks again.
      std::this_thread::sleep_until(deadline);
      return true;
    }
    DWORD bytes = 0;
    const bool done = ::GetOverlappedResult(state_->folder, &state_->overlapped, &bytes, FALSE) != 0;
    state_->pending = false;
    // No bytes (Windows) or ERROR_NOTIFY_ENUM_DIR (Wine): notifications were lost. Any other
    // failure ends the watch, and the caller looks again too.
    const bool concerns = !done || bytes == 0 || state_->Concerns(bytes);
    // Armed again before the caller looks, so that nothing that follows is missed.
    state_->Issue();
    if (concerns || !state_->pending) return true;
  }
}

}  // namespace korvane
