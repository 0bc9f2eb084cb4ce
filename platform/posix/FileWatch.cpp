// The watch on Linux: inotify on the file's folder, filtered by the two names.
//
// An inotify instance per watch object, although a user has only 128 by default: the storage
// makes a watch for one wait and drops it after, so a process holds one per storage that waits
// at that moment. One instance shared by the process would need a reader that hands each event
// to the right waiter (a thread of its own, in a library), for no gain at that count.

#include "platform/FileWatch.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <poll.h>
#include <string_view>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace korvane {

struct TFileWatch::State {
  int fd = -1;
  int watch = -1;
  std::string file;  // the names in the folder
  std::string lock;
  // Room for at least one event with the longest name; a read never splits an event.
  alignas(struct inotify_event) char buffer[16 * 1024];
  static_assert(sizeof buffer >= sizeof(struct inotify_event) + NAME_MAX + 1);

  ~State() {
    if (fd >= 0) ::close(fd);
  }

  // Reads every queued event; true when one concerns the two names or says that events were
  // lost or the folder itself went (moved, removed, unmounted).
  bool Drain() {
    bool relevant = false;
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return relevant;  // EAGAIN: nothing more queued
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        // The watch is gone (the folder was removed or unmounted): later waits can only poll.
        if ((event->mask & IN_IGNORED) != 0) watch = -1;
        if (event->len == 0) {
          // An overflow, or an event of the folder itself.
          relevant = true;
          continue;
        }
        const std::string_view name(event->name, ::strnlen(event->name, event->len));
        if (name == file || name == lock) relevant = true;
      }
    }
  }
};

TFileWatch::TFileWatch(const std::string& FileName) : state_(std::make_unique<State>()) {
  const std::string folder = ExtractFilePath(FileName);
  state_->file = ExtractFileName(FileName);
  state_->lock = state_->file + ".lock";
  if (state_->file.empty()) return;
  state_->fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (state_->fd < 0) return;
  // Every way an entry of the folder can come, go or change: a rename-replace shows as
  // IN_MOVED_TO, a write of the companion as IN_MODIFY.
  constexpr std::uint32_t kEvents = IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE |
                                    IN_MOVED_FROM | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  state_->watch = ::inotify_add_watch(state_->fd, folder.empty() ? "." : folder.c_str(), kEvents);
}

TFileWatch::~TFileWatch() = default;

bool TFileWatch::Armed() const { return state_->fd >= 0 && state_->watch >= 0; }

bool TFileWatch::Wait(std::chrono::milliseconds Timeout) {
  Timeout = std::max(Timeout, std::chrono::milliseconds(0));
  if (!Armed()) {
    std::this_thread::sleep_for(Timeout);
    return true;
  }
  const auto deadline = std::chrono::steady_clock::now() + Timeout;
  for (;;) {
    if (state_->Drain()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // Rounded up, so that the wait never ends before the deadline and spins.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    struct pollfd ready {};
    ready.fd = state_->fd;
    ready.events = POLLIN;
    if (::poll(&ready, 1, static_cast<int>(std::min<std::int64_t>(left, INT_MAX))) < 0 && errno != EINTR) {
      // No way left to wait for events: the caller looks again.
      std::this_thread::sleep_until(deadline);
      return true;
    }
  }
}

}  // namespace korvane
