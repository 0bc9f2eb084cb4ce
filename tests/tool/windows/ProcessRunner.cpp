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

ToolRun RunToolCommandLine(const std::string& Dir, const std::string& Arguments) {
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
  char buffer[4096];
  DWORD read = 0;
  while (::ReadFile(readEnd.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
    run.output.append(buffer, read);
  ::WaitForSingleObject(processHandle.Get(), INFINITE);
  DWORD exitCode = 0;
  if (::GetExitCodeProcess(processHandle.Get(), &exitCode)) run.exitCode = static_cast<int>(exitCode);
  return run;
}

}  // namespace korvane::tooltest
