// The lock against another process on Windows: a holder keeps others out until it is ended, and
// its generation is read while it holds the lock (the lock byte lies far past it: Windows locks
// are mandatory, although Wine does not enforce them).
#include "platform/FileLock.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

#include <windows.h>

#include <chrono>
#include <string>

namespace korvane {
namespace {

using namespace std::chrono_literals;

constexpr char kHolderVariable[] = "KORVANE_LOCK_HOLDER";
constexpr char kSignalVariable[] = "KORVANE_LOCK_SIGNAL";

std::string Environment(const char* name) {
  char value[1024];
  const DWORD length = ::GetEnvironmentVariableA(name, value, sizeof value);
  return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// The other process is this program again, started with kHolderVariable naming the companion:
// before any test runs it takes the lock, writes generation 7, sets the event that
// kSignalVariable names and waits to be ended (a minute at most).
const bool kHolderRan = [] {
  const std::string companion = Environment(kHolderVariable);
  if (companion.empty()) return false;
  TFileLock lock;
  std::string error;
  if (!lock.Open(companion, true, error) || lock.Acquire(10s, error) != TFileLockResult::Locked ||
      !lock.SetGeneration(7, error))
    ::ExitProcess(2);
  HANDLE signal = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, Environment(kSignalVariable).c_str());
  if (signal == nullptr || !::SetEvent(signal)) ::ExitProcess(3);
  ::Sleep(60000);
  ::ExitProcess(0);
}();

// A process holding the lock on Companion, ended with this object at the latest.
class THolder {
public:
  explicit THolder(const std::string& companion) {
    const std::string signalName = "korvane-lock-" + std::to_string(::GetCurrentProcessId());
    signal_ = ::CreateEventA(nullptr, TRUE, FALSE, signalName.c_str());
    char program[MAX_PATH];
    ::GetModuleFileNameA(nullptr, program, sizeof program);
    std::string commandLine = std::string("\"") + program + "\"";
    ::SetEnvironmentVariableA(kHolderVariable, companion.c_str());
    ::SetEnvironmentVariableA(kSignalVariable, signalName.c_str());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    started_ = ::CreateProcessA(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                &process_) != 0;
    ::SetEnvironmentVariableA(kHolderVariable, nullptr);
    ::SetEnvironmentVariableA(kSignalVariable, nullptr);
  }
  ~THolder() {
    End();
    if (signal_ != nullptr) ::CloseHandle(signal_);
  }
  THolder(const THolder&) = delete;
  THolder& operator=(const THolder&) = delete;

  // Whether the process holds the lock now; waits for it a while.
  bool Holds() {
    return started_ && signal_ != nullptr && ::WaitForSingleObject(signal_, 60000) == WAIT_OBJECT_0;
  }
  // Ends the process at once, as a crash would.
  void End() {
    if (!started_) return;
    ::TerminateProcess(process_.hProcess, 1);
    ::WaitForSingleObject(process_.hProcess, 30000);
    ::CloseHandle(process_.hProcess);
    ::CloseHandle(process_.hThread);
    started_ = false;
  }

private:
  HANDLE signal_ = nullptr;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

TEST(FileLockWindows, HolderInAnotherProcessKeepsTheLockUntilItEnds) {
  ASSERT_FALSE(kHolderRan);
  testing::TempFolder folder("filelock");
  const std::string companion = folder.File("f.lock");
  TFileLock lock;
  std::string error;
  ASSERT_TRUE(lock.Open(companion, true, error)) << error;
  THolder holder(companion);
  ASSERT_TRUE(holder.Holds());
  EXPECT_EQ(lock.Generation(), 7u);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(lock.Acquire(300ms, error), TFileLockResult::TimedOut) << error;
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 250ms);
  EXPECT_LT(waited, 10s);

  holder.End();
  const auto afterEnd = std::chrono::steady_clock::now();
  EXPECT_EQ(lock.Acquire(20s, error), TFileLockResult::Locked) << error;
  EXPECT_LT(std::chrono::steady_clock::now() - afterEnd, 5s);
  EXPECT_EQ(lock.Generation(), 7u);
}

}  // namespace
}  // namespace korvane
