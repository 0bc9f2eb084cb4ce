// Starting tovu on POSIX: fork, then execv with the arguments as they are, standard output
// through a pipe.

#include "tool/posix/ProcessRunner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane::tooltest {
namespace {

ToolRun Run(const std::string& Dir, const std::vector<std::string>& Args, std::optional<long> FileSizeLimit) {
  const std::string binary = ToolBinary();
  std::vector<std::string> argStrings{binary};
  argStrings.insert(argStrings.end(), Args.begin(), Args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    ADD_FAILURE() << "pipe: errno " << errno;
    return {};
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork: errno " << errno;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return {};
  }
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    if (::chdir(Dir.c_str()) != 0) ::_exit(126);
    if (FileSizeLimit) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(*FileSizeLimit), static_cast<rlim_t>(*FileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  ToolRun run;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n > 0) {
      run.output.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace

std::string ModuleName() { return "tovu"; }

ToolRun RunTool(const std::string& Dir, const std::vector<std::string>& Args) { return Run(Dir, Args, std::nullopt); }

ToolRun RunToolWithFileSizeLimit(const std::string& Dir, const std::vector<std::string>& Args, long FileSizeLimit) {
  return Run(Dir, Args, FileSizeLimit);
}

}  // namespace korvane::tooltest
