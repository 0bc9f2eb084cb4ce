// Starting tovu on Windows: CreateProcessA with a command line built for the tool's own
// splitting, standard output through an inherited pipe.

#include "tool/windows/ProcessRunner.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace korvane::tooltest {
namespace {

bool IsSeparator(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

std::string Quoted(const std::string& Arg) {
  if (!Arg.empty() && std::none_of(Arg.begin(), Arg.end(), IsSeparator)) return Arg;
  return "\"" + Arg + "\"";
}

// A handle closed at the end of the scope.
class Handle {
public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE Get() const { return h_; }
  HANDLE* Receive() { return &h_; }
  bool Valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  void Close() {
    if (Valid()) ::CloseHandle(h_);
    h_ = nullptr;
  }

private:
  HANDLE h_ = nullptr;
};

}  // namespace

std::string ModuleName() { return "tovu.exe"; }

std::string JoinCommandLine(const std::vector<std::string>& Args) {
  std::string line;
  for (const std::string& arg : Args) {
    if (arg.find('"') != std::string::npos) ADD_FAILURE() << "no argument can carry a double quote: " << arg;
    if (!line.empty()) line += ' ';
    line += Quoted(arg);
  }
  return line;
}

ToolRun RunTool(const std::string& Dir, const std::vector<std::string>& Args) {
  return RunToolCommandLine(Dir, JoinCommandLine(Args));
}

ToolRun RunToolBounded(const std::string& Dir, const std::vector<std::string>& Args, const RunBounds& Bounds) {
  return RunCommandLine(Dir, JoinCommandLine(Args), &Bounds);
}

ToolRun RunToolCommandLine(const std::string& Dir, const std::string& Arguments) {
  return RunCommandLine(Dir, Arguments, nullptr);
}

namespace {

// Reads what the pipe holds now, without waiting for more.
void ReadAvailable(HANDLE Pipe, std::string& Output) {
  char buffer[4096];
  DWORD available = 0;
  while (::PeekNamedPipe(Pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    DWORD read = 0;
    if (!::ReadFile(Pipe, buffer, std::min<DWORD>(available, sizeof buffer), &read, nullptr) || read == 0) return;
    Output.append(buffer, read);
  }
}

}  // namespace

// Bounds: the time bound only; a cap on the memory of one process needs a job object, whose
// limits the emulator the tests run under does not keep.
ToolRun RunCommandLine(const std::string& Dir, const std::string& Arguments, const RunBounds* Bounds) {
  const std::string binary = ToolBinary();
  std::string line = Quoted(binary) + " " + Arguments;

  // Only the handles the child is to have are made inheritable: a file the test holds open must
  // stay the test's alone.
  SECURITY_ATTRIBUTES inherit{};
  inherit.nLength = sizeof inherit;
  inherit.bInheritHandle = TRUE;
  Handle readEnd;
  Handle writeEnd;
  if (!::CreatePipe(readEnd.Receive(), writeEnd.Receive(), &inherit, 0)) {
    ADD_FAILURE() << "CreatePipe: error " << ::GetLastError();
    return {};
  }
  ::SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);
  Handle nul(::CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul.Get();
  startup.hStdOutput = writeEnd.Get();
  startup.hStdError = nul.Get();
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(binary.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        Dir.c_str(), &startup, &process)) {
    ADD_FAILURE() << "CreateProcessA " << line << ": error " << ::GetLastError();
    return {};
  }
  Handle processHandle(process.hProcess);
  Handle threadHandle(process.hThread);
  // The pipe ends when the child's copy of the write end closes; ours must go first.
  writeEnd.Close();
  nul.Close();

  ToolRun run;
  if (Bounds != nullptr) {
    // The pipe is drained while waiting, so a tool that writes much never blocks on it.
    const ULONGLONG deadline = ::GetTickCount64() + Bounds->seconds * 1000ULL;
    while (::WaitForSingleObject(processHandle.Get(), 20) == WAIT_TIMEOUT) {
      ReadAvailable(readEnd.Get(), run.output);
      if (::GetTickCount64() > deadline) {
        ::TerminateProcess(processHandle.Get(), 1);
        ::WaitForSingleObject(processHandle.Get(), INFINITE);
        run.stopped = true;
        break;
      }
    }
  }
  char buffer[4096];
  DWORD read = 0;
  while (::ReadFile(readEnd.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
    run.output.append(buffer, read);
  ::WaitForSingleObject(processHandle.Get(), INFINITE);
  DWORD exitCode = 0;
  if (::GetExitCodeProcess(processHandle.Get(), &exitCode)) run.exitCode = static_cast<int>(exitCode);
  if (run.stopped) run.exitCode = -1;
  return run;
}

}  // namespace korvane::tooltest
