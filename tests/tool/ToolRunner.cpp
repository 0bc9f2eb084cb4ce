#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane::tooltest {

namespace fs = std::filesystem;

std::string ToolBinary() {
  const char* binary = std::getenv("TOVU_BINARY");
  return binary ? binary : "";
}

ToolRun RunTool(const std::string& Dir, const std::vector<std::string>& Args, std::optional<long> FileSizeLimit) {
  const std::string binary = ToolBinary();
  std::vector<std::string> argStrings{binary};
  argStrings.insert(argStrings.end(), Args.begin(), Args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    if (::chdir(Dir.c_str()) != 0) ::_exit(126);
    if (FileSizeLimit) {
      // Writing past the limit then fails with EFBIG instead of killing the process.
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

std::string MakeTempFolder(const std::string& Tag) {
  std::string pattern = (fs::temp_directory_path() / ("tovu-tool-" + Tag + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

void RemoveFolder(const std::string& Dir) {
  std::error_code ignored;
  if (!Dir.empty()) fs::remove_all(Dir, ignored);
}

void WriteFiles(const std::string& Dir, const Files& Content) {
  for (const auto& [name, content] : Content) {
    const fs::path path = fs::path(Dir) / name;
    if (!name.empty() && name.back() == '/') {
      fs::create_directories(path);
      continue;
    }
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
}

Files ReadFiles(const std::string& Dir) {
  Files files;
  for (const auto& entry : fs::recursive_directory_iterator(Dir)) {
    const std::string name = fs::relative(entry.path(), Dir).string();
    if (entry.is_directory()) {
      files[name + "/"] = "";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return files;
}

bool MatchesReport(const std::string& Actual, const std::string& Expected) {
  const std::string placeholder = "{addr}";
  const std::size_t width = sizeof(void*) * 2;
  std::size_t a = 0;
  std::size_t e = 0;
  for (;;) {
    const std::size_t next = Expected.find(placeholder, e);
    const std::string piece = Expected.substr(e, next == std::string::npos ? std::string::npos : next - e);
    if (Actual.compare(a, piece.size(), piece) != 0) return false;
    a += piece.size();
    if (next == std::string::npos) return a == Actual.size();
    if (a + width > Actual.size()) return false;
    for (std::size_t i = 0; i < width; ++i) {
      if (!std::isxdigit(static_cast<unsigned char>(Actual[a + i]))) return false;
    }
    a += width;
    e = next + placeholder.size();
  }
}

std::string Lines(std::initializer_list<std::string> Lines) {
  std::string text;
  for (const std::string& line : Lines) text += line + "\r\n";
  return text;
}

}  // namespace korvane::tooltest
