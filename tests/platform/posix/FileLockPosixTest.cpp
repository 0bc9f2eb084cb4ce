// The lock against other processes on POSIX: a holder in a child process keeps others out until
// it dies; the lock survives other descriptors of the companion opened and closed in the holding
// process; names through symbolic links find the same lock; the generation crosses processes.
#include "platform/FileLock.h"

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "support/TempFolder.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace korvane {
namespace {

using namespace std::chrono_literals;
using testing::TChildProcess;

class FileLockPosixTest : public ::testing::Test {
protected:
  std::string Path(const std::string& name) const { return folder_.File(name); }

  // A child that opens the companion itself and answers the commands "acquire <ms>" (reporting
  // the result), "generation" (reporting it) and "set <n>".
  static int LockServer(TChildProcess::TChannel& channel, const std::string& name) {
    TFileLock lock;
    std::string error;
    if (!lock.Open(name, true, error)) return 2;
    channel.Report("open");
    for (;;) {
      const std::string command = channel.Next();
      if (command.rfind("acquire ", 0) == 0) {
        const TFileLockResult result = lock.Acquire(std::chrono::milliseconds(std::stoi(command.substr(8))), error);
        channel.Report(result == TFileLockResult::Locked     ? "locked"
                       : result == TFileLockResult::TimedOut ? "timed out"
                                                             : "failed " + error);
      } else if (command == "generation") {
        channel.Report(std::to_string(lock.Generation()));
      } else if (command.rfind("set ", 0) == 0) {
        channel.Report(lock.SetGeneration(std::stoull(command.substr(4)), error) ? "set" : "failed " + error);
      } else if (command == "end") {
        return 0;
      }
    }
  }

private:
  testing::TempFolder folder_{"filelock"};
};

// The parent's object is opened before the fork: the child's own object must not share the
// parent's descriptor (a lock on a shared description would be no lock between the two).
TEST_F(FileLockPosixTest, HolderInAnotherProcessKeepsTheLockUntilItDies) {
  TFileLock lock;
  std::string error;
  ASSERT_TRUE(lock.Open(Path("f.lock"), true, error)) << error;
  TChildProcess child([this](TChildProcess::TChannel& channel) { return LockServer(channel, Path("f.lock")); });
  ASSERT_EQ(child.Receive(), "open");
  child.Send("acquire 0");
  ASSERT_EQ(child.Receive(), "locked");
  child.Send("set 7");
  ASSERT_EQ(child.Receive(), "set");
  EXPECT_EQ(lock.Generation(), 7u);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(lock.Acquire(300ms, error), TFileLockResult::TimedOut) << error;
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 250ms);
  EXPECT_LT(waited, 10s);

  child.Kill();
  const auto afterDeath = std::chrono::steady_clock::now();
  EXPECT_EQ(lock.Acquire(20s, error), TFileLockResult::Locked) << error;
  EXPECT_LT(std::chrono::steady_clock::now() - afterDeath, 5s);
  EXPECT_EQ(lock.Generation(), 7u);
  ASSERT_TRUE(lock.SetGeneration(8, error)) << error;

  TChildProcess reader([this](TChildProcess::TChannel& channel) { return LockServer(channel, Path("f.lock")); });
  ASSERT_EQ(reader.Receive(), "open");
  reader.Send("generation");
  EXPECT_EQ(reader.Receive(), "8");
  reader.Send("acquire 100");
  EXPECT_EQ(reader.Receive(), "timed out");
  lock.Release();
  reader.Send("acquire 20000");
  EXPECT_EQ(reader.Receive(), "locked");
  reader.Send("end");
  EXPECT_EQ(reader.Wait(), 0);
}

// A process that takes the lock again the moment it lets it go must not keep it from another
// that waits: the waiter gets it well within its timeout.
TEST_F(FileLockPosixTest, AWaiterGetsTheLockFromAHolderThatTakesItStraightBack) {
  TChildProcess child([this](TChildProcess::TChannel& channel) {
    TFileLock lock;
    std::string error;
    if (!lock.Open(Path("f.lock"), true, error)) return 2;
    channel.Report("open");
    const auto end = std::chrono::steady_clock::now() + 8s;
    bool reported = false;
    while (std::chrono::steady_clock::now() < end) {
      if (lock.Acquire(10s, error) != TFileLockResult::Locked) return 3;
      if (!reported) channel.Report("busy");
      reported = true;
      std::this_thread::sleep_for(2ms);  // a commit's work
      lock.Release();
    }
    return 0;
  });
  ASSERT_EQ(child.Receive(), "open");
  ASSERT_EQ(child.Receive(), "busy");
  TFileLock lock;
  std::string error;
  ASSERT_TRUE(lock.Open(Path("f.lock"), true, error)) << error;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(lock.Acquire(3s, error), TFileLockResult::Locked) << "try " << i << ": " << error;
    lock.Release();
  }
}

// Classic POSIX locks vanish when the process closes any descriptor of the file: these must not.
TEST_F(FileLockPosixTest, LockSurvivesOtherOpensAndClosesOfTheCompanion) {
  TFileLock lock;
  std::string error;
  ASSERT_TRUE(lock.Open(Path("f.lock"), true, error)) << error;
  ASSERT_EQ(lock.Acquire(0ms, error), TFileLockResult::Locked) << error;
  for (int flags : {O_RDONLY, O_RDWR}) {
    const int fd = ::open(Path("f.lock").c_str(), flags | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char bytes[8];
    EXPECT_EQ(::pread(fd, bytes, sizeof bytes, 0), 8);
    ::close(fd);
  }
  {
    TFileLock reader;
    ASSERT_TRUE(reader.Open(Path("f.lock"), false, error)) << error;
    EXPECT_EQ(reader.Generation(), 0u);
  }
  TChildProcess child([this](TChildProcess::TChannel& channel) { return LockServer(channel, Path("f.lock")); });
  ASSERT_EQ(child.Receive(), "open");
  child.Send("acquire 200");
  EXPECT_EQ(child.Receive(), "timed out");
  child.Send("end");
  EXPECT_EQ(child.Wait(), 0);
}

// The descriptors of this process open on the file Name.
int DescriptorsOn(const std::string& name) {
  std::error_code ignored;
  const auto file = std::filesystem::canonical(name, ignored);
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ignored))
    if (std::filesystem::read_symlink(entry.path(), ignored) == file) ++count;
  return count;
}

// The registry knows a companion by its identity, not by the name it was opened by: one
// descriptor serves every object of the process.
TEST_F(FileLockPosixTest, NamesThroughSymbolicLinksShareOneLock) {
  std::string error;
  TFileLock real;
  ASSERT_TRUE(real.Open(Path("f.lock"), true, error)) << error;
  ASSERT_EQ(::symlink("f.lock", Path("link.lock").c_str()), 0);
  TFileLock linked;
  ASSERT_TRUE(linked.Open(Path("link.lock"), false, error)) << error;
  TFileLock again;
  ASSERT_TRUE(again.Open(Path("f.lock"), true, error)) << error;
  EXPECT_EQ(DescriptorsOn(Path("f.lock")), 1);
  ASSERT_EQ(real.Acquire(0ms, error), TFileLockResult::Locked) << error;
  EXPECT_EQ(linked.Acquire(100ms, error), TFileLockResult::TimedOut);
  ASSERT_TRUE(real.SetGeneration(3, error)) << error;
  EXPECT_EQ(linked.Generation(), 3u);
  real.Release();
  EXPECT_EQ(linked.Acquire(0ms, error), TFileLockResult::Locked) << error;
}

// A companion on a read-only file system: its generation is read, and no lock is pretended.
// Needs a small file system of its own (CAP_SYS_ADMIN); tests run as root, where no mode keeps
// a file from being written.
TEST_F(FileLockPosixTest, CompanionThatCannotBeWrittenIsReadButNotLocked) {
  const std::string mount = Path("mnt");
  ASSERT_EQ(::mkdir(mount.c_str(), 0755), 0);
  if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << ")";
  std::string error;
  {
    TFileLock writer;
    ASSERT_TRUE(writer.Open(mount + "/f.lock", true, error)) << error;
    ASSERT_EQ(writer.Acquire(0ms, error), TFileLockResult::Locked) << error;
    ASSERT_TRUE(writer.SetGeneration(4, error)) << error;
  }
  const bool readOnly = ::mount("tmpfs", mount.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
  if (readOnly) {
    TFileLock reader;
    EXPECT_TRUE(reader.Open(mount + "/f.lock", false, error)) << error;
    EXPECT_EQ(reader.Generation(), 4u);
    EXPECT_EQ(reader.Acquire(0ms, error), TFileLockResult::Failed);
    EXPECT_NE(error.find("reading only"), std::string::npos) << error;
    TFileLock creator;
    EXPECT_FALSE(creator.Open(mount + "/g.lock", true, error));
  }
  ::umount2(mount.c_str(), MNT_DETACH);
  if (!readOnly) GTEST_SKIP() << "cannot remount the tmpfs read-only here";
}

}  // namespace
}  // namespace korvane
