// The lock on a companion file within one process: opening and creating it, the generation, and
// lock objects of one companion excluding each other. Other processes are in posix/ (and in
// windows/ where a second process can be started cheaply).
#include "platform/FileLock.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

namespace korvane {
namespace {

using namespace std::chrono_literals;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Exercises TFileLock inside one process, with several lock objects on the same companion
// competing as separate users would. The fixture puts the companions in a temporary folder, and
// its helpers assert the ordinary open and acquire steps so that the tests can go on to the
// special ones. A lock object must be opened before it can be acquired, and acquired before it may
// set the generation. LittleEndian builds the eight bytes expected at the start of a companion,
// lowest first: 5 gives a byte of 5 and seven zeros.
std::string LittleEndian(std::uint64_t value) {
  std::string bytes;
  for (int i = 0; i < 8; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

class FileLockTest : public ::testing::Test {
protected:
  std::string Path(const std::string& name) const { return folder_.File(name); }

  // An open lock object on the companion Name, created when missing.
  void OpenCreating(TFileLock& lock, const std::string& name = "f.lock") {
    std::string error;
    ASSERT_TRUE(lock.Open(Path(name), true, error)) << error;
    ASSERT_TRUE(lock.IsOpen());
    EXPECT_EQ(error, "");
  }

  // Expects the lock at once, so the companion must be free when this is called. A failed ASSERT
  // leaves only this helper, and the calling test carries on.
  void Acquire(TFileLock& lock) {
    std::string error;
    ASSERT_EQ(lock.Acquire(0ms, error), TFileLockResult::Locked) << error;
    ASSERT_TRUE(lock.Held());
  }

private:
  testing::TempFolder folder_{"filelock"};
};

// Without create, a missing companion is no error: Open returns true and clears the old message,
// and only IsOpen tells that there is no file. Acquire and SetGeneration then fail, and none of
// these calls may create the file.
TEST_F(FileLockTest, MissingCompanionWithoutCreateLeavesTheObjectClosed) {
  for (const std::string name : {"none.lock", "no-folder/none.lock"}) {
    SCOPED_TRACE(name);
    TFileLock lock;
    std::string error = "stale";
    EXPECT_TRUE(lock.Open(Path(name), false, error));
    EXPECT_EQ(error, "");
    EXPECT_FALSE(lock.IsOpen());
    EXPECT_EQ(lock.Generation(), 0u);
    EXPECT_EQ(lock.Acquire(0ms, error), TFileLockResult::Failed);
    EXPECT_NE(error, "");
    EXPECT_FALSE(lock.SetGeneration(1, error));
    EXPECT_FALSE(testing::PathExists(Path(name)));
  }
}

// A folder in the companion's place fails with and without create, unlike a missing file, and
// create does not make missing parent folders. The message has to name the path.
TEST_F(FileLockTest, CreateFailsWhereNoFileCanBe) {
  std::filesystem::create_directory(Path("dir.lock"));
  struct Case {
    const char* name;
    bool create;
  };
  for (const Case& c : {Case{"dir.lock", true}, Case{"dir.lock", false}, Case{"no-folder/f.lock", true}}) {
    SCOPED_TRACE(std::string(c.name) + (c.create ? " create" : ""));
    TFileLock lock;
    std::string error;
    EXPECT_FALSE(lock.Open(Path(c.name), c.create, error));
    EXPECT_NE(error.find(Path(c.name)), std::string::npos) << error;
    EXPECT_FALSE(lock.IsOpen());
  }
}

// Creating gives room for the generation and never overwrites one that is there.
TEST_F(FileLockTest, CreateKeepsWhatTheCompanionHolds) {
  struct Case {
    const char* title;
    std::string before;  // the companion's bytes; "-" for no companion
    std::uint64_t generation;
    std::string after;
  };
  // In "short" the bytes 07 01 read as 0x0107, and appending six zeros keeps that number because
  // the high bytes come last. In "longer" only the first eight bytes count and the tail stays
  // untouched.
  const Case cases[] = {
      {"missing", "-", 0, std::string(8, '\0')},
      {"empty", "", 0, std::string(8, '\0')},
      {"short", "\x07\x01", 0x0107, std::string("\x07\x01") + std::string(6, '\0')},
      {"generation", LittleEndian(0x1122334455667788u), 0x1122334455667788u, LittleEndian(0x1122334455667788u)},
      {"longer", LittleEndian(5) + "tail", 5, LittleEndian(5) + "tail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string name = Path(std::string(c.title) + ".lock");
    if (c.before != "-") WriteFileBytes(name, c.before);
    TFileLock lock;
    std::string error;
    ASSERT_TRUE(lock.Open(name, true, error)) << error;
    EXPECT_EQ(lock.Generation(), c.generation);
    EXPECT_EQ(ReadFileBytes(name), c.after);
  }
}

TEST_F(FileLockTest, ObjectsOfOneCompanionExcludeEachOther) {
  TFileLock first;
  TFileLock second;
  OpenCreating(first);
  OpenCreating(second);
  Acquire(first);
  std::string error;
  // Both objects live in the same thread, so the lock belongs to the object and not to the process
  // or thread.
  EXPECT_EQ(second.Acquire(0ms, error), TFileLockResult::TimedOut);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(second.Acquire(200ms, error), TFileLockResult::TimedOut);
  // The bound lies below the 200ms asked for, so a slightly early return passes while giving up at
  // once does not.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
  EXPECT_FALSE(second.Held());
  first.Release();
  EXPECT_FALSE(first.Held());
  EXPECT_EQ(second.Acquire(0ms, error), TFileLockResult::Locked) << error;
  // Closing and destroying release too.
  second.Close();
  Acquire(first);
  {
    TFileLock third;
    OpenCreating(third);
    first.Release();
    Acquire(third);
  }
  // The third object still held the lock when it went out of scope, so this succeeds only if its
  // destructor let go.
  Acquire(first);
}

// The lock is not recursive: a second Acquire by the holder gives Failed, not the TimedOut another
// object gets, and the first hold survives it.
TEST_F(FileLockTest, HeldObjectRefusesASecondAcquire) {
  TFileLock lock;
  OpenCreating(lock);
  Acquire(lock);
  std::string error;
  EXPECT_EQ(lock.Acquire(0ms, error), TFileLockResult::Failed);
  EXPECT_NE(error, "");
  EXPECT_TRUE(lock.Held());
}

TEST_F(FileLockTest, WaiterTakesTheLockWhenTheHolderReleases) {
  TFileLock holder;
  TFileLock waiter;
  OpenCreating(holder);
  OpenCreating(waiter);
  Acquire(holder);
  TFileLockResult result = TFileLockResult::Failed;
  // The thread writes result and the test reads it only after join, which orders the two without
  // further locking.
  std::thread other([&] {
    std::string error;
    result = waiter.Acquire(20s, error);
  });
  // The pause gives the waiter time to begin waiting. Should the thread start late, it finds the
  // lock free and the test still passes.
  std::this_thread::sleep_for(100ms);
  holder.Release();
  other.join();
  EXPECT_EQ(result, TFileLockResult::Locked);
  std::string error;
  // The thread that took the lock has ended, yet waiter still holds it.
  EXPECT_EQ(holder.Acquire(0ms, error), TFileLockResult::TimedOut);
}

TEST_F(FileLockTest, ReopeningReleasesTheFormerCompanion) {
  TFileLock lock;
  TFileLock other;
  OpenCreating(lock, "a.lock");
  OpenCreating(other, "a.lock");
  Acquire(lock);
  // Opening another companion drops the lock on a.lock, which is why the other object can take it
  // below.
  OpenCreating(lock, "b.lock");
  EXPECT_FALSE(lock.Held());
  Acquire(other);
}

TEST_F(FileLockTest, GenerationIsWrittenUnderTheLockAndSeenByEveryObject) {
  TFileLock reader;
  // Opened before the companion has room for the generation: read once it has.
  WriteFileBytes(Path("f.lock"), "");
  std::string error;
  ASSERT_TRUE(reader.Open(Path("f.lock"), false, error)) << error;
  // An empty companion reads as generation 0, the same as a missing one.
  EXPECT_EQ(reader.Generation(), 0u);

  TFileLock writer;
  OpenCreating(writer);
  EXPECT_FALSE(writer.SetGeneration(1, error));
  EXPECT_NE(error, "");
  Acquire(writer);
  // All eight bytes differ, so a wrong byte order would show in the file comparison below.
  ASSERT_TRUE(writer.SetGeneration(0x0102030405060708u, error)) << error;
  EXPECT_EQ(writer.Generation(), 0x0102030405060708u);
  // The reader sees the new number without holding the lock or opening the file again.
  EXPECT_EQ(reader.Generation(), 0x0102030405060708u);
  // The number is the companion's first eight bytes, little-endian: other builds read it there.
  EXPECT_EQ(ReadFileBytes(Path("f.lock")), LittleEndian(0x0102030405060708u));
  writer.Release();

  TFileLock later;
  OpenCreating(later);
  // Opening with create must keep the number already there.
  EXPECT_EQ(later.Generation(), 0x0102030405060708u);
  Acquire(later);
  ASSERT_TRUE(later.SetGeneration(0x0102030405060709u, error)) << error;
  EXPECT_EQ(reader.Generation(), 0x0102030405060709u);
  // The writer set another number itself and has released the lock since, so it must read the
  // companion again and not remember its own value.
  EXPECT_EQ(writer.Generation(), 0x0102030405060709u);
}

}  // namespace
}  // namespace korvane
