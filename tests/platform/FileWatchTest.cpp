// Waiting for a file or its lock companion to change: what wakes the wait, what does not, and
// that a change made before the wait is not missed.
#include "platform/FileLock.h"
#include "platform/FileWatch.h"
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace korvane {
namespace {

using namespace std::chrono_literals;
using testing::WriteFileBytes;

class FileWatchTest : public ::testing::Test {
protected:
  void SetUp() override {
    WriteFileBytes(Path("f.xml"), "old");
    WriteFileBytes(Path("f.xml.lock"), std::string(8, '\0'));
    WriteFileBytes(Path("other.xml"), "other");
  }
  std::string Path(const std::string& name) const { return folder_.File(name); }

private:
  testing::TempFolder folder_{"filewatch"};
};

// A change made after the watch was made and before Wait wakes it: the watch is armed from
// construction on. The bound is generous; a watch that saw nothing would return false.
TEST_F(FileWatchTest, ChangesOfTheFileOrItsCompanionWakeTheWait) {
  struct Case {
    const char* title;
    std::function<void(const std::string& file)> change;
  };
  const Case cases[] = {
      {"rename-replace", [](const std::string& file) { WriteFileAtomically(file, "new"); }},
      {"write in place", [](const std::string& file) { WriteFileBytes(file, "new"); }},
      {"removal", [](const std::string& file) { std::remove(file.c_str()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    SetUp();
    TFileWatch watch(Path("f.xml"));
    ASSERT_TRUE(watch.Armed());
    c.change(Path("f.xml"));
    EXPECT_TRUE(watch.Wait(10s));
  }
}

// Taking the lock tells nobody anything; the new generation wakes every watcher.
TEST_F(FileWatchTest, NewGenerationWakesTheWaitAndTheLockAloneDoesNot) {
  TFileLock lock;
  std::string error;
  ASSERT_TRUE(lock.Open(Path("f.xml.lock"), false, error)) << error;
  TFileWatch watch(Path("f.xml"));
  ASSERT_TRUE(watch.Armed());
  ASSERT_EQ(lock.Acquire(0ms, error), TFileLockResult::Locked) << error;
  EXPECT_FALSE(watch.Wait(300ms));
  ASSERT_TRUE(lock.SetGeneration(1, error)) << error;
  EXPECT_TRUE(watch.Wait(10s));
}

TEST_F(FileWatchTest, OtherFilesOfTheFolderLeaveTheWaitToItsTimeout) {
  TFileWatch watch(Path("f.xml"));
  ASSERT_TRUE(watch.Armed());
  WriteFileAtomically(Path("other.xml"), "changed");
  WriteFileBytes(Path("f.xml.bak"), "near names");
  WriteFileBytes(Path("f.xm"), "x");
  WriteFileBytes(Path("f.xml.lock2"), "x");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(watch.Wait(300ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
  EXPECT_FALSE(watch.Wait(0ms));
}

TEST_F(FileWatchTest, WatchStaysArmedAfterAWakeUp) {
  TFileWatch watch(Path("f.xml"));
  ASSERT_TRUE(watch.Armed());
  WriteFileAtomically(Path("f.xml"), "first");
  EXPECT_TRUE(watch.Wait(10s));
  // Whatever else the first change raised is taken before the second.
  for (int i = 0; i < 20 && watch.Wait(200ms); ++i) {
  }
  WriteFileAtomically(Path("f.xml"), "second");
  EXPECT_TRUE(watch.Wait(10s));
}

TEST_F(FileWatchTest, NoFolderNoWatch) {
  TFileWatch watch(Path("none/f.xml"));
  EXPECT_FALSE(watch.Armed());
  // The caller polls: the wait is its pause, and it is told to look.
  EXPECT_TRUE(watch.Wait(10ms));
}

}  // namespace
}  // namespace korvane
