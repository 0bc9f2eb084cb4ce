#pragma once
// Waiting for a file to change without polling it: the system's notifications on the file's
// folder (inotify on Linux, ReadDirectoryChangesW on Windows), filtered by name. The folder is
// watched, not the file: a file replaced by a rename is a new file, and a watch on the old one
// would end there.

#include "platform/Export.h"

#include <chrono>
#include <memory>
#include <string>

namespace korvane {

class KORVANE_PLATFORM_EXPORT TFileWatch {
public:
  // Arms a watch on the folder of FileName for changes to the entries named as the file and as
  // its lock companion (FileName + ".lock"): created, written, renamed to or from, removed,
  // attributes changed. Armed from construction on, so a change that lands between construction
  // and the first Wait is not missed. Symbolic links are not followed: where FileName may be one,
  // pass the name the file is replaced under (TSafeFileStream::TargetName()).
  // Each object holds a watch of the system's own (on Linux an inotify instance, of which a user
  // has 128 by default): make one for a wait, not one for each file kept open.
  explicit TFileWatch(const std::string& FileName);
  ~TFileWatch();
  TFileWatch(const TFileWatch&) = delete;
  TFileWatch& operator=(const TFileWatch&) = delete;

  // False when the system offers no notification here (no folder, no watches left): the caller
  // then polls.
  bool Armed() const;
  // Waits until a notification about one of the two names arrives, or the system reports that
  // it lost notifications (an overflow: the caller must look again), or Timeout passes. True for
  // the first two, false for a timeout. Without a watch it sleeps Timeout and returns true.
  // True may come for no change of the file (a name Windows reports in its short 8.3 form, the
  // folder itself moved or removed, which also ends the watch): the caller always looks again.
  bool Wait(std::chrono::milliseconds Timeout);

private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace korvane
