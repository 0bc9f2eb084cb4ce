// Several writers on one settings file: commits that merge, Transaction, the lock's timeout and
// failures, and how a storage sees what other writers committed. The writers here are storages
// of one process, which exclude each other as processes do; the stress program runs the same
// across processes and kills.

#include "FileStorageTest.h"

#include "platform/FileLock.h"
#include "storage/StorageErrors.h"

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

namespace korvane {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Checks how storages opened in shared mode on one settings file merge their commits. A write
// stays inside the writing storage until Flush or the end of a Transaction, which takes the lock,
// joins the pending changes with what the file then holds and writes the result. The tests
// therefore fix the order of writes and flushes by hand, mostly with two storages, and then look
// at the file through a separate reader. A Transaction keeps the lock for its whole body, which is
// how the timeout tests block the other writer.
class SharedFile : public XmlFileStorage {
protected:
  std::unique_ptr<TAppXMLFileStorage> Shared(const std::string& name, std::int32_t timeout = 5000) {
    auto storage = std::make_unique<TAppXMLFileStorage>();
    storage->SetRootNodeName("Settings");
    storage->SetLocation(flCustom);
    // Shared mode has to be chosen before SetFileName binds the file: afterwards SetSharedFile
    // raises, as OffByDefaultAndSetBeforeBinding checks.
    storage->SetSharedFile(true);
    storage->SetLockTimeout(timeout);
    storage->SetFileName(name);
    return storage;
  }
  // What a fresh, unshared reader finds at Path.
  std::string Stored(const std::string& path) {
    // A new reader for each call, so a check sees the file itself and not values some storage
    // still holds in memory.
    TAppXMLFileStorage reader;
    reader.SetRootNodeName("Settings");
    reader.SetLocation(flCustom);
    reader.SetReadOnly(true);
    reader.SetFileName(file);
    return reader.ReadString(path, "(none)");
  }

  std::string file = folder.File("settings.xml");
};

// Both storages collect their changes before either flushes, so b commits onto a file that a has
// changed in the meantime. Its commit must add B\Key and drop Box without undoing A\Key or
// bringing Gone back.
TEST_F(SharedFile, CommitsKeepWhatOtherWritersCommitted) {
  WriteFileBytes(file, "<Settings><Old>1</Old><Gone>x</Gone><Box><In>1</In></Box><Both>0</Both></Settings>");
  auto a = Shared(file);
  auto b = Shared(file);
  a->WriteString("A\\Key", "a");
  a->WriteString("Both", "from a");
  a->RemoveValue("\\Gone");
  b->WriteString("B\\Key", "b");
  b->RemoveFolder("\\Box");
  b->WriteString("Both", "from b");
  a->Flush();
  b->Flush();
  EXPECT_EQ(Stored("A\\Key"), "a");
  EXPECT_EQ(Stored("B\\Key"), "b");
  EXPECT_EQ(Stored("Old"), "1");
  EXPECT_EQ(Stored("Gone"), "(none)");
  EXPECT_EQ(Stored("Box\\In"), "(none)");
  // The last writer of a key wins.
  EXPECT_EQ(Stored("Both"), "from b");
  // Each sees the other's values once it committed (a access sees b's commit).
  EXPECT_EQ(a->ReadString("B\\Key", ""), "b");
  // Nothing is pending in a any more, so its own earlier "from a" no longer hides the committed
  // value.
  EXPECT_EQ(a->ReadString("Both", ""), "from b");
}

// Once a changes a list, its commit replaces Count and the items as one unit. After b's flush the
// file holds Count 3, Item0 to Item2, Item5, Note and Other; after a's it holds Count 1, Item0,
// Note and Other. Names that are not items merge key by key as usual.
TEST_F(SharedFile, AListGoesWhole) {
  WriteFileBytes(file,
                 "<Settings><L><Count>3</Count><Item0>x</Item0><Item1>y</Item1><Item2>z</Item2><Note>n</Note></L></Settings>");
  auto a = Shared(file);
  auto b = Shared(file);
  a->WriteInteger("L\\Count", 1);
  a->WriteString("L\\Item0", "only");
  a->RemoveValue("L\\Item1");
  a->RemoveValue("L\\Item2");
  b->WriteString("L\\Item5", "b's stray item");
  b->WriteString("L\\Other", "kept");
  // b goes first so that its stray Item5 is already in the file when a commits its shorter list.
  b->Flush();
  a->Flush();
  EXPECT_EQ(Stored("L\\Count"), "1");
  EXPECT_EQ(Stored("L\\Item0"), "only");
  EXPECT_EQ(Stored("L\\Item5"), "(none)");
  EXPECT_EQ(Stored("L\\Note"), "n");
  EXPECT_EQ(Stored("L\\Other"), "kept");
}

TEST_F(SharedFile, NothingPendingWritesNothing) {
  auto a = Shared(file);
  a->ReadString("X", "");
  a->Flush();
  EXPECT_FALSE(std::filesystem::exists(file));
  a->WriteString("X", "1");
  a->Flush();
  // The time is compared as well as the bytes, because rewriting the same content would leave the
  // bytes equal.
  const auto written = std::filesystem::last_write_time(file);
  const std::string bytes = ReadFileBytes(file);
  a->Flush();
  a = nullptr;  // release flushes: nothing pending
  EXPECT_EQ(ReadFileBytes(file), bytes);
  EXPECT_EQ(std::filesystem::last_write_time(file), written);
}

TEST_F(SharedFile, TransactionsCountExactly) {
  auto a = Shared(file);
  auto b = Shared(file);
  for (int i = 0; i < 20; ++i) {
    TAppXMLFileStorage& s = i % 2 == 0 ? *a : *b;
    // The read belongs inside the body: under the lock it sees the other storage's last commit.
    // Step 0 makes a write 1, step 1 makes b read that 1 and write 2, and so on to 20; a stale
    // read would lose counts.
    s.Transaction([&] { s.WriteInteger("Counter", s.ReadInteger("Counter", 0) + 1); });
  }
  EXPECT_EQ(Stored("Counter"), "20");
}

TEST_F(SharedFile, ARaisingTransactionWritesNothing) {
  auto a = Shared(file);
  a->WriteString("Kept", "1");
  a->Flush();
  a->WriteString("Pending", "p");
  // Taken while Pending exists in memory only, so the file must stay at Kept = 1 throughout the
  // failed body.
  const std::string before = ReadFileBytes(file);
  EXPECT_THROW(a->Transaction([&] {
    a->WriteString("Kept", "changed");
    a->WriteString("New", "n");
    a->Flush();  // waits for the end of the Transaction
    EXPECT_EQ(ReadFileBytes(file), before);
    throw EConvertError("stop");
  }),
               EConvertError);
  EXPECT_EQ(ReadFileBytes(file), before);
  // Back to before the body: the change pending before it stays.
  EXPECT_EQ(a->ReadString("Kept", ""), "1");
  // New was first written in the body, so undoing the body removes it altogether.
  EXPECT_EQ(a->ReadString("New", "(none)"), "(none)");
  EXPECT_EQ(a->ReadString("Pending", ""), "p");
  a->Flush();
  EXPECT_EQ(Stored("Pending"), "p");
  EXPECT_EQ(Stored("New"), "(none)");
}

TEST_F(SharedFile, NestedTransactionsCommitOnce) {
  auto a = Shared(file);
  a->Transaction([&] {
    a->WriteInteger("N", 1);
    a->Transaction([&] { a->WriteInteger("M", 2); });
    // The inner Transaction has ended here, yet the file does not exist: the outermost one does
    // the writing.
    EXPECT_FALSE(std::filesystem::exists(file));
  });
  EXPECT_EQ(Stored("N"), "1");
  EXPECT_EQ(Stored("M"), "2");
}

TEST_F(SharedFile, ALockHeldPastTheTimeoutKeepsEverything) {
  WriteFileBytes(file, "<Settings><A>1</A></Settings>");
  auto a = Shared(file);
  auto b = Shared(file, 200);
  b->WriteString("B", "pending");
  a->Transaction([&] {
    const auto start = std::chrono::steady_clock::now();
    // Caught inside the body, since an exception that left it would undo a's Transaction too. The
    // message must name both the file and the timeout.
    try {
      b->Flush();
      ADD_FAILURE() << "no timeout";
    } catch (const EQuilAppStorageError& e) {
      EXPECT_NE(e.Message().find(file), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find("200 ms"), std::string::npos) << e.Message();
    }
    // Slightly below the 200 ms timeout, to leave room for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
    a->WriteString("A", "2");
  });
  EXPECT_EQ(Stored("B"), "(none)");
  EXPECT_EQ(b->ReadString("B", ""), "pending");
  // The lock is free again, so the kept change goes out now and merges with the A = 2 that a
  // committed after b's failure.
  b->Flush();
  EXPECT_EQ(Stored("B"), "pending");
  EXPECT_EQ(Stored("A"), "2");
}

// With POSIX record locks, closing any descriptor of a file drops the locks the process holds on
// it. The lock here must survive such opens and closes, so b still has to time out at the end of
// the body.
TEST_F(SharedFile, ALockThatOtherOpensAndClosesDoNotDrop) {
  auto a = Shared(file);
  auto b = Shared(file, 100);
  b->WriteString("B", "1");
  a->Transaction([&] {
    // Another handle on the companion and on the file, opened and closed under the lock.
    { TFileLock other; std::string error; other.Open(file + ".lock", false, error); }
    ReadFileBytes(file + ".lock");
    Stored("X");
    EXPECT_THROW(b->Flush(), EQuilAppStorageError);
  });
}

TEST_F(SharedFile, AFileBrokenByAnotherToolIsNeverWrittenOver) {
  WriteFileBytes(file, "<Settings><A>1</A></Settings>");
  auto a = Shared(file);
  a->WriteString("Mine", "m");
  // The A element is never closed, so the text does not parse. Flush has to read the file again to
  // merge into it and so meets the error before it writes anything.
  const std::string broken = "<Settings><A>1</Settings>";
  WriteFileBytes(file, broken);
  EXPECT_THROW(a->Flush(), ESimpleXMLError);
  EXPECT_EQ(ReadFileBytes(file), broken);
  // The content the change was made on stays, and so does the change.
  EXPECT_EQ(a->ReadString("Mine", ""), "m");
  EXPECT_EQ(a->ReadString("A", ""), "1");
  WriteFileBytes(file, "<Settings><A>fixed</A></Settings>");
  a->Flush();
  EXPECT_EQ(Stored("Mine"), "m");
  EXPECT_EQ(Stored("A"), "fixed");
}

TEST_F(SharedFile, ACompanionThatCannotBeOpenedIsAClearError) {
  // A directory under the companion's name makes opening it as a lock file fail.
  std::filesystem::create_directory(file + ".lock");
  auto a = Shared(file);
  a->WriteString("A", "1");
  try {
    a->Flush();
    ADD_FAILURE() << "no error";
  } catch (const EQuilAppStorageError& e) {
    EXPECT_NE(e.Message().find(file + ".lock"), std::string::npos) << e.Message();
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(a->ReadString("A", ""), "1");
}

TEST_F(SharedFile, AReadOnlyStorageNeverLocksNorWrites) {
  WriteFileBytes(file, "<Settings><A>1</A></Settings>");
  // Set up by hand because Shared has no read-only setting.
  auto a = std::make_unique<TAppXMLFileStorage>();
  a->SetRootNodeName("Settings");
  a->SetLocation(flCustom);
  a->SetSharedFile(true);
  a->SetReadOnly(true);
  a->SetFileName(file);
  a->WriteString("A", "2");
  a->Flush();
  a->Transaction([&] { a->WriteString("A", "3"); });
  // Checked before b commits, because b's own locking uses the same companion.
  EXPECT_FALSE(std::filesystem::exists(file + ".lock"));
  EXPECT_EQ(Stored("A"), "1");
  // It still sees other writers' commits.
  auto b = Shared(file);
  b->WriteString("A", "4");
  b->Flush();
  EXPECT_EQ(a->ReadString("A", ""), "4");
}

TEST_F(SharedFile, OffByDefaultAndSetBeforeBinding) {
  auto plain = Open(file, "Settings");
  EXPECT_FALSE(plain->SharedFile());
  EXPECT_EQ(plain->LockTimeout(), 5000);
  plain->WriteString("A", "1");
  plain->Flush();
  EXPECT_FALSE(std::filesystem::exists(file + ".lock"));
  // Without shared mode both calls simply return false.
  EXPECT_FALSE(plain->CheckForChanges());
  EXPECT_FALSE(plain->WaitForChange(10));
  EXPECT_THROW(plain->SetSharedFile(true), EQuilAppStorageError);
  EXPECT_FALSE(plain->SharedFile());
}

TEST_F(SharedFile, OtherWritersChangesAreReportedOnce) {
  WriteFileBytes(file, "<Settings><Same>s</Same><Changed>1</Changed><Removed>r</Removed><F><Sub>x</Sub></F></Settings>");
  auto a = Shared(file);
  std::vector<std::vector<std::string>> events;
  a->SetOnExternalChange([&](TCustomAppStorage& sender, const std::vector<std::string>& paths) {
    EXPECT_EQ(&sender, a.get());
    events.push_back(paths);
  });
  // The first read loads the state that later changes are compared with.
  EXPECT_EQ(a->ReadString("Same", ""), "s");
  EXPECT_FALSE(a->CheckForChanges());
  a->WriteString("Mine", "pending");
  auto b = Shared(file);
  b->WriteString("Changed", "2");
  b->RemoveValue("Removed");
  b->WriteString("F\\Added", "a");
  b->WriteString("Mine", "b's");
  b->Flush();
  EXPECT_TRUE(a->CheckForChanges());
  ASSERT_EQ(events.size(), 1u);
  const std::set<std::string> paths(events[0].begin(), events[0].end());
  // Mine is missing because a's pending value hides b's, so nothing changed for a reader of a.
  // F\Sub did not change and is not listed either.
  EXPECT_EQ(paths, (std::set<std::string>{"Changed", "F\\Added", "Removed"}));
  // The set would swallow a path reported twice; the equal sizes rule that out.
  EXPECT_EQ(events[0].size(), paths.size());
  EXPECT_EQ(a->ReadString("Mine", ""), "pending");
  EXPECT_FALSE(a->CheckForChanges());
  // Its own commit raises no event.
  a->Flush();
  EXPECT_FALSE(a->CheckForChanges());
  EXPECT_EQ(events.size(), 1u);
  // a commits last, so its value replaces "b's".
  EXPECT_EQ(Stored("Mine"), "pending");
}

TEST_F(SharedFile, EditsByOtherToolsAreSeenEvenAtTheSameSize) {
  // The values used below are one character each, so the file keeps its length through every edit.
  WriteFileBytes(file, "<Settings><A>1</A></Settings>");
  auto a = Shared(file);
  EXPECT_EQ(a->ReadString("A", ""), "1");
  for (const char* value : {"2", "3", "4"}) {
    // Same size, within the same moment: only the content tells.
    WriteFileBytes(file, std::string("<Settings><A>") + value + "</A></Settings>");
    EXPECT_TRUE(a->CheckForChanges()) << value;
    EXPECT_EQ(a->ReadString("A", ""), value);
  }
}

TEST_F(SharedFile, WaitForChangeWakesOnACommitAndTimesOut) {
  auto a = Shared(file);
  a->ReadString("A", "");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(a->WaitForChange(150));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(140));
  EXPECT_LT(waited, std::chrono::seconds(5));
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto b = Shared(file);
    b->WriteString("A", "from b");
    b->Flush();
  });
  // The 10 seconds are a ceiling; the call returns once b's commit is noticed. A failed EXPECT
  // carries on to the join, whereas leaving the test with a joinable thread would end the program.
  EXPECT_TRUE(a->WaitForChange(10000));
  writer.join();
  EXPECT_EQ(a->ReadString("A", ""), "from b");
}

TEST_F(SharedFile, WorksWithEncryptionAndSubStorages) {
  auto a = Shared(file);
  auto part = Shared(folder.File("part.xml"));
  // Paths under Part go to the other storage without that prefix: Part\Value is stored as Value in
  // part.xml.
  a->SubStorages().Add().SetRootPath("Part");
  a->SubStorages().Items(0).SetAppStorage(part.get());
  // Flipping the lowest bit is its own inverse, so one function serves both directions: "abc"
  // becomes "`cb" and turns back into "abc".
  auto crypt = [](std::string& v) { for (char& c : v) c = static_cast<char>(c ^ 1); };
  a->SetOnEncryptPropertyValue(crypt);
  a->SetOnDecryptPropertyValue(crypt);
  a->BeginValueCoding();
  a->WriteString("Secret", "abc");
  a->EndValueCoding();
  a->WriteString("Part\\Value", "p");
  auto b = Shared(file);
  b->WriteString("Other", "o");
  b->Flush();
  a->Flush();
  part->Flush();
  EXPECT_EQ(Stored("Other"), "o");
  // The plain reader has no decoding handler, so it sees the coded text.
  EXPECT_NE(Stored("Secret"), "abc");
  a->BeginValueCoding();
  EXPECT_EQ(a->ReadString("Secret", ""), "abc");
  a->EndValueCoding();
  TAppXMLFileStorage reader;
  reader.SetRootNodeName("Settings");
  reader.SetLocation(flCustom);
  reader.SetFileName(folder.File("part.xml"));
  EXPECT_EQ(reader.ReadString("Value", ""), "p");
}

}  // namespace
}  // namespace korvane
