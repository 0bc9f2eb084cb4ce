// The file side of the XML file storage as a descendant meets it: Reload and Flush on every event
// that leads to them, renaming (flush to the old file, reload from the new one), FileExtension and
// CustomFileName, ShouldReload, ShouldFlush and MediumReadOnly, release, and how many whole-file
// reads AutoReload costs each access (see ContractStorage.h).

#include "ContractStorage.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace korvane::contract {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

// The value is put in as raw text without escaping, which is enough for the single digits used in
// these tests.
std::string Document(const char* a) { return std::string("<Configuration><A>") + a + "</A></Configuration>"; }

// The order of the members matters. The folder comes first because the two file names are built
// from it, and the log comes before the storage, which holds on to it. Members are destroyed in
// reverse, so the folder and the log are still there when the storage is released and flushes,
// while the strings a and b are already gone by then.
struct TFileStage {
  testing::TempFolder folder;
  TCallLog log;
  std::unique_ptr<TContractXMLStorage> s;
  std::string a = folder.File("a.xml");
  std::string b = folder.File("b.xml");
  // The storage bound to a.xml (A = 1); b.xml holds A = 2.
  TFileStage() {
    WriteFileBytes(a, Document("1"));
    WriteFileBytes(b, Document("2"));
    s = std::make_unique<TContractXMLStorage>(log);
    s->SetLocation(flCustom);
    // Naming the file loads it at once, so every row starts with A = 1 in memory. The row that
    // sets the same name again relies on this: it reads 1 with no Reload in its log.
    s->SetFileName(a);
  }
  // The log with the folder's name taken out of the file names.
  std::vector<std::string> Of(const std::vector<std::string>& ops) const {
    // File("") yields the folder's own prefix. Without it in the names, a row can expect
    // "Reload(a.xml)" whatever temporary folder the run was given.
    return CallsWithout(log, ops, folder.File(""));
  }
  // Looks at the bytes on disk and not at the storage, so a 5 that exists in memory alone still
  // counts as "unchanged". The 5 is the value WriteFive stores.
  std::string FileA() const { return ReadFileBytes(a).find("<A>5</A>") != std::string::npos ? "written" : "unchanged"; }
};

// One scenario: setup prepares a fresh stage and may be empty, act does the step under test and
// returns text to compare. Operations not listed in watch are filtered out, so an empty calls list
// says that none of the watched ones ran, not that nothing ran.
struct FileRow {
  const char* road;
  std::function<void(TFileStage&)> setup;
  std::function<std::string(TFileStage&)> act;
  std::vector<std::string> watch;
  std::vector<std::string> calls;
  std::string result;
};

// Each row gets a stage of its own, so files, planted answers and options cannot leak from one row
// into the next.
void RunFileRows(std::span<const FileRow> rows) {
  for (const FileRow& row : rows) {
    SCOPED_TRACE(row.road);
    TFileStage st;
    if (row.setup) row.setup(st);
    // Building the stage and running setup already logged calls of their own, such as the first
    // load of a.xml. Clearing here leaves the calls of act alone in the log.
    st.log.Clear();
    // An exception becomes part of the result text, as in "!EPlanted: planted Flush", so rows that
    // raise and rows that answer go through the same comparison.
    const std::string result = Outcome([&] { return row.act(st); });
    EXPECT_EQ(st.Of(row.watch), row.calls);
    EXPECT_EQ(result, row.result);
    // The release rows set the storage to null inside act, so there may be nothing left to prepare
    // for the end of the stage.
    if (st.s) {
      // Planted answers go first, so that an exception planted for Flush does not meet the release
      // at the end of this iteration.
      st.s->Plants().Clear();
      st.s->SetReadOnly(true);  // releasing is a road of its own
    }
  }
}

// ShouldReload, ShouldFlush and CustomFileName are not in this list. A row that cares about one of
// them has to name it in a watch list of its own.
const std::vector<std::string> kFileOps = {"Flush", "Reload", "FileExtension", "MediumReadOnly"};

std::string A(TFileStage& st) { return Stored(*st.s, "A"); }
// Without AutoFlush this changes the tree in memory and leaves a.xml alone until something
// flushes, which is what the rows checking for "written" depend on.
void WriteFive(TFileStage& st) { st.s->WriteInteger("A", 5); }

TEST(XmlContractFile, ReloadFlushAndRenaming) {
  const FileRow rows[] = {
      {"Reload", [](TFileStage& st) { WriteFileBytes(st.a, Document("3")); },
       [](TFileStage& st) { st.s->Reload(); return A(st); }, kFileOps, {"Reload(a.xml)"}, "3"},
      {"Reload, kept", [](TFileStage& st) { WriteFileBytes(st.a, Document("3")); st.s->Plants().Skipped("Reload"); },
       [](TFileStage& st) { st.s->Reload(); return A(st); }, kFileOps, {"Reload(a.xml)"}, "1"},
      {"Flush", WriteFive, [](TFileStage& st) { st.s->Flush(); return st.FileA(); }, kFileOps,
       {"Flush(a.xml)", "MediumReadOnly()"}, "written"},
      {"Flush, MediumReadOnly says read-only",
       [](TFileStage& st) { WriteFive(st); st.s->Plants().Result("MediumReadOnly", true); },
       [](TFileStage& st) { st.s->Flush(); return st.FileA(); }, kFileOps, {"Flush(a.xml)", "MediumReadOnly()"},
       "unchanged"},
      {"Flush raises", [](TFileStage& st) { st.s->Plants().RaiseOther("Flush"); },
       [](TFileStage& st) { st.s->Flush(); return st.FileA(); }, kFileOps, {"Flush(a.xml)"}, "!EPlanted: planted Flush"},
      {"FileName: flush to the old file, reload from the new one", WriteFive,
       [](TFileStage& st) { st.s->SetFileName(st.b); return A(st) + " " + st.FileA(); }, {"Flush", "Reload", "FileExtension"},
       {"Flush(a.xml)", "Reload(b.xml)"}, "2 written"},
      {"FileName without extension: FileExtension", {},
       [](TFileStage& st) { st.s->SetFileName(st.folder.File("b")); return A(st); }, kFileOps,
       {"FileExtension()", "Flush(a.xml)", "MediumReadOnly()", "Reload(b.xml)"}, "2"},
      {"FileName without extension, FileExtension answers",
       [](TFileStage& st) {
         // b.cfg holds 3 while b.xml holds 2, so the result tells which extension was added to the
         // bare name "b".
         WriteFileBytes(st.folder.File("b.cfg"), Document("3"));
         st.s->Plants().Result("FileExtension", std::string("cfg"));
       },
       [](TFileStage& st) { st.s->SetFileName(st.folder.File("b")); return A(st); }, {"Flush", "Reload", "FileExtension"},
       {"FileExtension()", "Flush(a.xml)", "Reload(b.cfg)"}, "3"},
      {"FileName unchanged", {}, [](TFileStage& st) { st.s->SetFileName(st.a); return A(st); }, kFileOps, {}, "1"},
      {"FileName while loading: Reload after loading", {},
       [](TFileStage& st) {
         st.s->BeginLoading();
         st.s->SetFileName(st.b);
         // Read between the two loading calls: the new name is already set but the old content
         // still answers, hence the 1 in "1 2". EndLoading then brings the single Reload, and no
         // Flush is expected.
         const std::string during = A(st);
         st.s->EndLoading();
         return during + " " + A(st);
       },
       kFileOps, {"Reload(b.xml)"}, "1 2"},
      {"FileName in an update bracket", {},
       [](TFileStage& st) {
         st.s->BeginUpdate();
         st.s->SetFileName(st.b);
         // Neither the new name nor the end of the bracket flushes or reloads here, so the value
         // from a.xml, 1, is still the answer afterwards.
         st.s->EndUpdate();
         return A(st);
       },
       kFileOps, {}, "1"},
      {"Location: flush, then reload", {},
       [](TFileStage& st) {
         const std::string temp = st.folder.File("temp");
         std::filesystem::create_directory(temp);
         // The file has the same name as the one in the stage folder, so the log reads a.xml for
         // both the flush and the reload. The 4 is what shows that the content came from the
         // temporary folder.
         WriteFileBytes(temp + static_cast<char>(std::filesystem::path::preferred_separator) + "a.xml", Document("4"));
         // The temporary-files folder comes from TMPDIR on POSIX, from TMP (else TEMP) on Windows.
         testing::ScopedEnv tmpdir("TMPDIR", temp.c_str());
         testing::ScopedEnv tmp("TMP", temp.c_str());
         testing::ScopedEnv tempVar("TEMP", temp.c_str());
         // The changed variables last until the end of this lambda, so both the change of location
         // and the read after it see the replaced folder.
         st.s->SetLocation(flTemp);
         return A(st);
       },
       {"Flush", "Reload"}, {"Flush(a.xml)", "Reload(a.xml)"}, "4"},
      {"Location unchanged", {}, [](TFileStage& st) { st.s->SetLocation(flCustom); return A(st); }, kFileOps, {}, "1"},
      {"OnGetFileName: flush to the old file, reload from the new one", WriteFive,
       [](TFileStage& st) {
         // The handler needs a copy of its own. The storage keeps it until release, and by then
         // the stage's string b has been destroyed, since it is declared after the storage.
         const std::string b = st.b;
         // The log goes on saying a.xml because FileName itself is unchanged; the handler
         // redirects the access behind it. The flush still reaches the old file and the reload
         // takes the 2 from b.xml.
         st.s->SetOnGetFileName([b](TCustomAppStorage&, std::string& name) { name = b; });
         return A(st) + " " + st.FileA();
       },
       {"Flush", "Reload"}, {"Flush(a.xml)", "Reload(a.xml)"}, "2 written"},
      {"CustomFileName names the file of flCustom",
       [](TFileStage& st) { st.s->Plants().Result("CustomFileName", st.b); },
       [](TFileStage& st) { st.s->Reload(); return A(st) + " " + std::to_string(st.s->ResolvedFileName() == st.b); },
       {"Reload", "CustomFileName"}, {"Reload(a.xml)", "CustomFileName()", "CustomFileName()", "CustomFileName()"},
       "2 1"},
      {"CustomFileName names the file Flush writes",
       [](TFileStage& st) { WriteFive(st); st.s->Plants().Result("CustomFileName", st.b); },
       [](TFileStage& st) {
         st.s->Flush();
         // Both files are checked: the planted name must receive the 5, and a.xml, which the log
         // still names, must not.
         return std::to_string(ReadFileBytes(st.b).find("<A>5</A>") != std::string::npos) + " " + st.FileA();
       },
       {"Flush", "CustomFileName"}, {"Flush(a.xml)", "CustomFileName()"}, "1 unchanged"},
  };
  RunFileRows(rows);
}

// These rows reach Reload and Flush without calling them by name: through a first access, the two
// Should questions, AutoFlush, the end of an update bracket and the release.
TEST(XmlContractFile, AutomaticReloadsAndFlushes) {
  const std::vector<std::string> ops = {"Flush", "Reload"};
  // Reads through the public form, where automatic reloads set in. The default 0 occurs in neither
  // file, so a 0 means that no content was loaded.
  auto readA = [](TFileStage& st) { return std::to_string(st.s->ReadInteger("A", 0)); };
  // Not yet loaded: the file name was given while the component was loaded from a stream.
  auto unloaded = [](TFileStage& st) {
    // The old storage is released before the new one is built, because a plain assignment would
    // construct the second while the first is alive. The calls logged by that release are cleared
    // before act.
    st.s = nullptr;
    st.s = std::make_unique<TContractXMLStorage>(st.log);
    // There is no EndLoading on purpose: the name is taken without a load, so the first read has
    // to bring it. Two reads give "22" with a single Reload.
    st.s->BeginLoading();
    st.s->SetLocation(flCustom);
    st.s->SetFileName(st.b);
  };
  const FileRow rows[] = {
      {"first access loads", unloaded, [&](TFileStage& st) { return readA(st) + readA(st); }, ops, {"Reload(b.xml)"},
       "22"},
      {"first access, ShouldReload says no", [&](TFileStage& st) { unloaded(st); st.s->Plants().Result("ShouldReload", false); },
       readA, {"Reload", "ShouldReload"}, {"ShouldReload()"}, "0"},
      {"ShouldReload says yes: a reload at every primitive",
       [](TFileStage& st) { st.s->Plants().Result("ShouldReload", true); }, readA, ops, {"Reload(a.xml)", "Reload(a.xml)"},
       "1"},
      {"AutoFlush: a flush at every change", [](TFileStage& st) { st.s->SetAutoFlush(true); },
       [](TFileStage& st) { WriteFive(st); return st.FileA(); }, ops, {"Flush(a.xml)"}, "written"},
      {"ShouldFlush says yes", [](TFileStage& st) { st.s->Plants().Result("ShouldFlush", true); },
       [](TFileStage& st) { WriteFive(st); return st.FileA(); }, ops, {"Flush(a.xml)"}, "written"},
      {"ShouldFlush says no, AutoFlush on",
       [](TFileStage& st) { st.s->SetAutoFlush(true); st.s->Plants().Result("ShouldFlush", false); },
       [](TFileStage& st) { WriteFive(st); return st.FileA(); }, {"Flush", "ShouldFlush"}, {"ShouldFlush()"}, "unchanged"},
      {"AutoFlush in an update bracket: one flush at its end", [](TFileStage& st) { st.s->SetAutoFlush(true); },
       [](TFileStage& st) {
         st.s->BeginUpdate();
         WriteFive(st);
         st.s->WriteString("B", "b");
         // Taken before the bracket closes, to show that AutoFlush waits: two writes inside leave
         // the file unchanged, and EndUpdate writes them with one Flush.
         const std::string inside = st.FileA();
         st.s->EndUpdate();
         return inside + " " + st.FileA();
       },
       ops, {"Flush(a.xml)"}, "unchanged written"},
      {"EndUpdate without AutoFlush", {},
       [](TFileStage& st) {
         st.s->BeginUpdate();
         WriteFive(st);
         // Closing a bracket is no reason to flush by itself; with AutoFlush off the 5 stays in
         // memory.
         st.s->EndUpdate();
         return st.FileA();
       },
       ops, {}, "unchanged"},
      // A destructor reaches no override: the documented form is the descendant's own destructor
      // calling FlushOnDestroy, which meets its Flush once, and no other flush follows.
      {"release: Flush once", WriteFive, [](TFileStage& st) { st.s = nullptr; return st.FileA(); }, ops,
       {"Flush(a.xml)"}, "written"},
      {"release, the descendant's Flush writes nothing",
       [](TFileStage& st) { WriteFive(st); st.s->Plants().Skipped("Flush"); },
       [](TFileStage& st) { st.s = nullptr; return st.FileA(); }, ops, {"Flush(a.xml)"}, "unchanged"},
      {"release, MediumReadOnly says read-only",
       [](TFileStage& st) { WriteFive(st); st.s->Plants().Result("MediumReadOnly", true); },
       [](TFileStage& st) { st.s = nullptr; return st.FileA(); }, {"Flush", "MediumReadOnly"},
       {"Flush(a.xml)", "MediumReadOnly()"}, "unchanged"},
  };
  RunFileRows(rows);
}

// With AutoReload every primitive reads the file once, when it starts: an access costs one
// whole-file read per primitive it goes through. The library's own storage reads an existing
// integer or string in one (the one-walk read); a descendant in two (ValueExists, then the Fetch
// primitive), as the read frame calls them.
TEST(XmlContractFile, AutoReloadReadsTheFileOncePerPrimitive) {
  struct Road {
    const char* name;
    std::function<void(TAppXMLFileStorage&)> act;
    int own;         // whole-file reads of TAppXMLFileStorage
    int descendant;  // and of the descendant
  };
  // A missing integer costs one read for both storages, since ValueExists says no and the default
  // is returned without a Fetch. Floats and booleans cost the library's storage two as well,
  // because the one-walk read covers integers and strings.
  const Road roads[] = {
      {"ReadInteger existing", [](TAppXMLFileStorage& s) { s.ReadInteger("A", 0); }, 1, 2},
      {"ReadInteger missing", [](TAppXMLFileStorage& s) { s.ReadInteger("Z", 0); }, 1, 1},
      {"ReadString existing", [](TAppXMLFileStorage& s) { s.ReadString("A", ""); }, 1, 2},
      {"ReadFloat existing", [](TAppXMLFileStorage& s) { s.ReadFloat("F", 0); }, 2, 2},
      {"ReadBoolean existing", [](TAppXMLFileStorage& s) { s.ReadBoolean("B", false); }, 2, 2},
      {"ReadBinary", [](TAppXMLFileStorage& s) { char b[2]; s.ReadBinary("A", b, 2); }, 1, 1},
      {"WriteInteger", [](TAppXMLFileStorage& s) { s.WriteInteger("A", 3); }, 1, 1},
      {"WriteString new", [](TAppXMLFileStorage& s) { s.WriteString("N\\M", "m"); }, 1, 1},
      {"WriteBoolean", [](TAppXMLFileStorage& s) { s.WriteBoolean("B", true); }, 1, 1},
      {"WriteBinary", [](TAppXMLFileStorage& s) { s.WriteBinary("A", "\x01", 1); }, 1, 1},
      {"HasValue", [](TAppXMLFileStorage& s) { s.HasValue("A"); }, 1, 1},
      {"HasList", [](TAppXMLFileStorage& s) { s.HasList("L"); }, 1, 1},
      {"HasFolder", [](TAppXMLFileStorage& s) { s.HasFolder("L"); }, 1, 1},
      {"RemoveValue", [](TAppXMLFileStorage& s) { s.RemoveValue("\\A"); }, 2, 2},
      {"RemoveFolder", [](TAppXMLFileStorage& s) { s.RemoveFolder("\\L"); }, 1, 1},
      {"ListValues of a list", [](TAppXMLFileStorage& s) { TStringList l; s.ListValues("\\L", l, true); }, 2, 2},
      {"ListFolders", [](TAppXMLFileStorage& s) { TStringList l; s.ListFolders("\\L", l); }, 1, 1},
  };
  // Declared before the storages, so the folder is still there when they are released.
  testing::TempFolder folder;
  const std::string fileName = folder.File("reload.xml");
  const std::string content =
      "<Configuration><A>12</A><F>0000000000000080FF3F</F><B>TRUE</B><L><Count>1</Count><Item0>x</Item0></L>"
      "</Configuration>";
  TCallLog log;
  int names = 0;  // the name handlers count here until the storages are gone
  TAppXMLFileStorage plain;
  TContractXMLStorage derived(log);
  for (TAppXMLFileStorage* storage : {&plain, static_cast<TAppXMLFileStorage*>(&derived)}) {
    SCOPED_TRACE(storage->ClassName());
    storage->SetLocation(flCustom);
    storage->SetFileName(fileName);
    storage->SetOnGetFileName([&](TCustomAppStorage&, std::string&) { ++names; });
    names = 0;
    // An explicit reload measures how often one load asks for the file name. That number is the
    // unit in which the roads below are counted.
    storage->Reload();
    const int perReload = names;
    // Zero would mean the handler was not reached at all, and the division further down would
    // fail, so the test stops here.
    ASSERT_GT(perReload, 0);
    storage->SetAutoReload(true);
    storage->SetReadOnly(true);  // the file stays as written here; reads and the walk are the same
    for (const Road& road : roads) {
      SCOPED_TRACE(road.name);
      WriteFileBytes(fileName, content);
      // The write roads need a writable storage; on a read-only one they would end before reaching
      // their primitives and cost fewer reads.
      storage->SetReadOnly(false);
      for (int round = 0; round < 2; ++round) {  // the same every time
        // Puts the same content under each round, so the second one starts from the file the first
        // one had.
        WriteFileBytes(fileName, content);
        names = 0;
        log.Clear();
        road.act(*storage);
        // If one reload asked for the name twice and a road four times, the road cost two
        // whole-file reads.
        const int reads = names / perReload;
        // A remainder would mean that the name was also asked for outside a full reload, and the
        // division would hide it.
        EXPECT_EQ(names % perReload, 0);
        EXPECT_EQ(reads, storage == &plain ? road.own : road.descendant);
        if (storage == &derived) {
          // The descendant logs its Reload calls directly, which checks the count derived from the
          // handler by a second way.
          EXPECT_EQ(log.Count("Reload"), reads);
        }
      }
    }
    storage->SetReadOnly(true);
  }
}

// The names a load brings are decoded by the storage, not by the document: a descendant's Reload
// or SetStoreText that hands the content to the library's still gives paths the names they were
// written from.
TEST(XmlContractFile, NamesAreDecodedWhateverRoadLoadsTheContent) {
  // The element name holds the encoded form of a&b. A storage that kept it undecoded would find
  // nothing under that path and return "missing".
  const std::string encoded = "<Configuration><a&amp;b>7</a&amp;b></Configuration>";
  const FileRow rows[] = {
      {"Reload", [&](TFileStage& st) { WriteFileBytes(st.a, encoded); },
       [](TFileStage& st) { st.s->Reload(); return st.s->ReadString("a&b", "missing"); }, {"Reload"},
       {"Reload(a.xml)"}, "7"},
      {"SetStoreText", nullptr,
       [&](TFileStage& st) { st.s->SetStoreText(encoded); return st.s->ReadString("a&b", "missing"); },
       {"SetStoreText"}, {"SetStoreText(" + encoded + ")"}, "7"},
  };
  // These rows do not go through RunFileRows because the encoding option has to be on before setup
  // and act run.
  for (const FileRow& row : rows) {
    SCOPED_TRACE(row.road);
    TFileStage st;
    st.s->StorageOptions().SetAutoEncodeValue(true);
    if (row.setup) row.setup(st);
    st.log.Clear();
    EXPECT_EQ(Outcome([&] { return row.act(st); }), row.result);
    EXPECT_EQ(st.Of(row.watch), row.calls);
    st.s->SetReadOnly(true);
  }
}

}  // namespace
}  // namespace korvane::contract
