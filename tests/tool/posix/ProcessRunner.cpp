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

// Whether this program, and so the tool built with it, runs under AddressSanitizer, which maps
// terabytes of shadow memory and cannot start under a cap on the address space.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

ToolRun Run(const std::string& Dir, const std::vector<std::string>& Args, std::optional<long> FileSizeLimit,
            std::optional<RunBounds> Bounds = std::nullopt) {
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
    if (Bounds) {
      // The alarm outlives execv; its signal ends the tool.
      ::alarm(Bounds->seconds);
      if (!kSanitized) {
        const rlimit memory{static_cast<rlim_t>(Bounds->memoryBytes), static_cast<rlim_t>(Bounds->memoryBytes)};
        ::setrlimit(RLIMIT_AS, &memory);
      }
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
  run.stopped = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
  return run;
}

}  // namespace

std::string ModuleName() { return "tovu"; }

ToolRun RunTool(const std::string& Dir, const std::vector<std::string>& Args) { return Run(Dir, Args, std::nullopt); }

ToolRun RunToolBounded(const std::string& Dir, const std::vector<std::string>& Args, const RunBounds& Bounds) {
  return Run(Dir, Args, std::nullopt, Bounds);
}

ToolRun RunToolWithFileSizeLimit(const std::string& Dir, const std::vector<std::string>& Args, long FileSizeLimit) {
  return Run(Dir, Args, FileSizeLimit);
}

}  // namespace korvane::tooltest
