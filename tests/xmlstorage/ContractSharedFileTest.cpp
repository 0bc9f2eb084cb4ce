// The shared mode as a descendant meets it: a commit that merges goes through the descendant's
// Reload, its primitives (to take its pending values and make them again on what the file now
// holds) and its GetStoreText; an access reloads through ShouldReload and Reload; a Transaction
// commits through the descendant's Flush, once. What the overrides answer is what happens.

#include "ContractStorage.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace korvane::contract {
namespace {

using testing::ReadFileBytes;

// One fresh folder, log and storage per row. Member order matters: file is built from folder, and
// s keeps a reference to log, so log is declared earlier and outlives it.
struct TSharedStage {
  testing::TempFolder folder;
  TCallLog log;
  std::string file = folder.File("shared.xml");
  std::unique_ptr<TContractXMLStorage> s;
  TSharedStage() {
    s = std::make_unique<TContractXMLStorage>(log);
    s->SetLocation(flCustom);
    s->SetSharedFile(true);
    s->SetLockTimeout(1000);
    s->SetFileName(file);
  }
  // This body runs before the members are destroyed, so the plants are gone when the destructor of
  // s reaches FlushOnDestroy. A planted exception still in force there could leave a destructor
  // and end the whole test run.
  ~TSharedStage() {
    s->Plants().Clear();
    s->SetReadOnly(true);
  }
  // Another writer of the file commits B = b.
  void OtherCommits() {
    // A plain storage with its own document, not the logging descendant, so nothing it does
    // appears in log.
    TAppXMLFileStorage other;
    other.SetLocation(flCustom);
    other.SetSharedFile(true);
    other.SetFileName(file);
    other.WriteString("B", "b");
    other.Flush();
  }
  // Digits rather than a bool, so that answers can be joined: "10" means A is in the file and B is
  // not.
  std::string InFile(const char* text) const { return ReadFileBytes(file).find(text) != std::string::npos ? "1" : "0"; }
  // The log with the folder's name taken out.
  std::vector<std::string> Of(const std::vector<std::string>& ops) const {
    // The folder differs from run to run; with it removed, a row can expect plain
    // "Flush(shared.xml)".
    return CallsWithout(log, ops, folder.File(""));
  }
};

// Only calls named in watch are compared; an operation left out of it may run unnoticed. An empty
// calls list would demand that none of the watched ones ran.
struct SharedRow {
  const char* road;
  std::function<void(TSharedStage&)> setup;
  std::function<std::string(TSharedStage&)> act;
  std::vector<std::string> watch;
  std::vector<std::string> calls;
  std::string result;
};

void RunSharedRows(std::span<const SharedRow> rows) {
  for (const SharedRow& row : rows) {
    SCOPED_TRACE(row.road);
    TSharedStage st;
    if (row.setup) row.setup(st);
    // Calls made by setup are dropped here, so calls lists only what act causes.
    st.log.Clear();
    const std::string result = Outcome([&] { return row.act(st); });
    EXPECT_EQ(st.Of(row.watch), row.calls);
    EXPECT_EQ(result, row.result);
  }
}

void WriteA(TSharedStage& st) { st.s->WriteString("A", "a"); }
// A must still be pending when B reaches the file; that is what makes the next Flush merge instead
// of simply writing.
void WriteAThenOtherCommits(TSharedStage& st) {
  WriteA(st);
  st.OtherCommits();
}
std::string FlushAndLook(TSharedStage& st) {
  st.s->Flush();
  return st.InFile("<A>a</A>") + st.InFile("<B>b</B>");
}

TEST(XmlContractShared, CommitsMergeThroughTheOverrides) {
  // The full list also proves absence: the unchanged file row expects Flush alone, so a needless
  // Reload or GetStoreText would fail it.
  const std::vector<std::string> merge = {"Flush", "Reload", "ValueExists", "FetchString", "StoreString", "GetStoreText"};
  const SharedRow rows[] = {
      {"Flush, file unchanged: no reload", WriteA, FlushAndLook, merge, {"Flush(shared.xml)"}, "10"},
      {"Flush after another commit: the pending value taken, reloaded, made again", WriteAThenOtherCommits,
       FlushAndLook, merge,
       {"Flush(shared.xml)", "ValueExists(\\A)", "FetchString(\\A,)", "GetStoreText()", "Reload(shared.xml)",
        "StoreString(\\A,a)"},
       "11"},
      {"Flush after another commit, the descendant's FetchString answers",
       [](TSharedStage& st) {
         WriteAThenOtherCommits(st);
         // The commit asks FetchString for its pending value, so "theirs" replaces the written "a"
         // and is what StoreString makes again after the reload.
         st.s->Plants().Result("FetchString", std::string("theirs"));
       },
       [](TSharedStage& st) {
         st.s->Flush();
         return st.InFile("<A>theirs</A>") + st.InFile("<B>b</B>");
       },
       {"StoreString"}, {"StoreString(\\A,theirs)"}, "11"},
      // Writing now would drop what the other writer committed.
      {"Flush after another commit, the descendant's Reload reads nothing: refused",
       [](TSharedStage& st) {
         WriteAThenOtherCommits(st);
         st.s->Plants().Skipped("Reload");
       },
       [](TSharedStage& st) {
         // Caught here rather than left to Outcome, so the file can still be examined: "refused
         // 01" means A was not written and B survived.
         try {
           st.s->Flush();
           return std::string("written");
         } catch (const EQuilAppStorageError&) {
           return "refused " + st.InFile("<A>a</A>") + st.InFile("<B>b</B>");
         }
       },
       {"Reload"}, {"Reload(shared.xml)"}, "refused 01"},
      {"Flush raises in the descendant: nothing committed", [](TSharedStage& st) {
         WriteA(st);
         st.s->Plants().RaiseOther("Flush");
       },
       FlushAndLook, {"Flush"}, {"Flush(shared.xml)"}, "!EPlanted: planted Flush"},
      {"StoreString skipped by the descendant: nothing pending, nothing written",
       [](TSharedStage& st) {
         // Planted before the write, because the write itself goes through StoreString; planted
         // later, A would already be pending.
         st.s->Plants().Skipped("StoreString");
         WriteA(st);
       },
       [](TSharedStage& st) {
         st.s->Flush();
         return std::to_string(std::filesystem::exists(st.file));
       },
       {"Flush"}, {"Flush(shared.xml)"}, "0"},
  };
  RunSharedRows(rows);
}

TEST(XmlContractShared, AccessesAndTransactions) {
  const SharedRow rows[] = {
      {"access after another commit: ShouldReload, then Reload",
       [](TSharedStage& st) {
         // Loads the storage while no file exists, so the later read is a repeated access that has
         // to ask ShouldReload.
         st.s->ReadString("B", "");
         st.OtherCommits();
       },
       // The descendant's read goes through two primitives, each asking first.
       [](TSharedStage& st) { return st.s->ReadString("B", "-"); }, {"ShouldReload", "Reload"},
       {"ShouldReload()", "Reload(shared.xml)", "ShouldReload()"}, "b"},
      {"access after another commit, ShouldReload says no",
       [](TSharedStage& st) {
         st.s->ReadString("B", "");
         st.OtherCommits();
         // With the reload declined, the document in memory still lacks B and the read returns its
         // default "-".
         st.s->Plants().Result("ShouldReload", false);
       },
       [](TSharedStage& st) { return st.s->ReadString("B", "-"); }, {"ShouldReload", "Reload"}, {"ShouldReload()"}, "-"},
      {"CheckForChanges after another commit: Reload", [](TSharedStage& st) { st.OtherCommits(); },
       [](TSharedStage& st) {
         // Called before ReadString, which could otherwise do the reload itself. The single
         // expected Reload shows that the read after it loads nothing again.
         const bool changed = st.s->CheckForChanges();
         return std::to_string(changed) + st.s->ReadString("B", "-");
       },
       {"Reload"}, {"Reload(shared.xml)"}, "1b"},
      {"Transaction: the descendant's Flush, once, at the end", {},
       [](TSharedStage& st) {
         st.s->Transaction([&] {
           WriteA(st);
           // The override logs on entry, so this call is the first of the two expected; the second
           // is the commit after the body ends.
           st.s->Flush();
         });
         return st.InFile("<A>a</A>");
       },
       {"Flush"}, {"Flush(shared.xml)", "Flush(shared.xml)"}, "1"},
      {"Transaction, the descendant's Flush writes nothing", [](TSharedStage& st) { st.s->Plants().Skipped("Flush"); },
       [](TSharedStage& st) {
         // With Flush skipped no file appears, which shows that the transaction has no other way
         // to write.
         st.s->Transaction([&] { WriteA(st); });
         return std::to_string(std::filesystem::exists(st.file));
       },
       {"Flush"}, {"Flush(shared.xml)"}, "0"},
      {"Transaction whose Body raises: back to the file through Reload", {},
       [](TSharedStage& st) {
         st.s->Transaction([&] {
           WriteA(st);
           // The exception passes through Transaction to Outcome. Watching Flush as well as Reload
           // proves that the abandoned A was never flushed.
           throw EPlanted("body");
         });
         return std::string("no exception");
       },
       {"Flush", "Reload"}, {"Reload(shared.xml)"}, "!EPlanted: body"},
  };
  RunSharedRows(rows);
}

}  // namespace
}  // namespace korvane::contract
