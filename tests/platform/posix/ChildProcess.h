#pragma once
// Another process for the lock tests, driven step by step through a socket pair rather than by
// sleeps: the child reports a line when it reaches a point and waits for the next command.
// Every wait is bounded, and a child that outlives its test is killed.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane::testing {

class TChildProcess {
public:
  // The child's side: what it reports and the commands it waits for.
  class TChannel {
  public:
    explicit TChannel(int Socket) : socket_(Socket) {}
    void Report(const std::string& Line) {
      const std::string text = Line + "\n";
      if (::send(socket_, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) ::_exit(120);
    }
    // The next command; the child ends when the parent is gone.
    std::string Next() {
      std::string line;
      char c = 0;
      while (::read(socket_, &c, 1) == 1) {
        if (c == '\n') return line;
        line += c;
      }
      ::_exit(121);
    }

  private:
    int socket_;
  };

  // Runs Body in a child process, which ends with Body's result as its exit code. The child dies
  // by an alarm after Seconds whatever it waits for.
  explicit TChildProcess(std::function<int(TChannel&)> Body, unsigned Seconds = 60) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
      ADD_FAILURE() << "socketpair failed";
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::alarm(Seconds);
      ::close(ends[0]);
      TChannel channel(ends[1]);
      ::_exit(Body(channel));
    }
    ::close(ends[1]);
    socket_ = ends[0];
    if (pid_ < 0) ADD_FAILURE() << "fork failed";
  }

  ~TChildProcess() {
    Kill();
    if (socket_ >= 0) ::close(socket_);
  }
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  void Send(const std::string& Command) {
    const std::string text = Command + "\n";
    EXPECT_EQ(::send(socket_, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
  }

  // The child's next line, or "(none)" when none came within Timeout.
  std::string Receive(std::chrono::milliseconds Timeout = std::chrono::seconds(20)) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + Timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      struct pollfd ready {socket_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return "(none)";
      char c = 0;
      if (::read(socket_, &c, 1) != 1) return "(none)";
      if (c == '\n') return line;
      line += c;
    }
  }

  // Waits for the child to end, for Timeout at most; its exit code, or -1 when it was killed or
  // did not end in time (it is killed then).
  int Wait(std::chrono::milliseconds Timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + Timeout;
    while (pid_ > 0) {
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (done < 0 || std::chrono::steady_clock::now() >= deadline) break;
      ::usleep(1000);
    }
    Kill();
    return -1;
  }

  // Ends the child at once (as a crash would) and reaps it.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

private:
  pid_t pid_ = -1;
  int socket_ = -1;
};

}  // namespace korvane::testing
