#pragma once
// A file opened by the test as another process would hold it (a virus scanner, an indexer), with
// the sharing that process grants, until Release.

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

namespace korvane::testing {

class THeldFile {
public:
  THeldFile(const std::string& name, DWORD share)
      : handle_(::CreateFileA(name.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr)) {}
  ~THeldFile() { Release(); }
  THeldFile(const THeldFile&) = delete;
  THeldFile& operator=(const THeldFile&) = delete;

  bool IsHeld() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (IsHeld()) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

private:
  HANDLE handle_;
};

// Lets go of held after a while, from a thread of its own, as the other process would; join the
// thread before held goes.
inline std::thread ReleaseLater(THeldFile& held, std::chrono::milliseconds after) {
  return std::thread([&held, after] {
    std::this_thread::sleep_for(after);
    held.Release();
  });
}

}  // namespace korvane::testing
