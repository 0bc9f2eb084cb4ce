// The memory-file storage base as a descendant meets it: a small storage that keeps its content
// as one text of "name=value" lines and its "files" in a map, with every virtual operation of
// the base recorded. Real files serve only where the base looks at the read-only attribute.

#include "platform/FileSystem.h"
#include "storage/ContractRecording.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>

namespace korvane::testing::contract {
namespace {

using TDisk = std::map<std::string, std::string>;

// Each recorded override writes its log entry before it hands over to the plants, so a call that
// is planted to throw is still in the log. That is why a row can expect "Flush(a.txt)" together
// with "!EPlanted: planted Flush".
class TRecordingFileStorage : public TCustomAppMemoryFileStorage {
public:
  // Both arguments are kept as references and the destructor still flushes into them, so the log
  // and the disk have to outlive the storage.
  TRecordingFileStorage(TCallLog& log, TDisk& disk) : log_(log), disk_(disk) {}
  // The documented form of the flush on release.
  ~TRecordingFileStorage() override { FlushOnDestroy(); }

  TPlants& Plants() { return plants_; }
  const std::string& Content() const { return content_; }

  bool MediumReadOnly() const override {
    log_.Add("MediumReadOnly");
    return plants_.Run<bool>("MediumReadOnly", [&] { return TCustomAppMemoryFileStorage::MediumReadOnly(); });
  }
  // The entry in the map is keyed by FileName(), not by the resolved name. During a rename the log
  // shows which name was in force: the old one here, the new one in Reload. A read-only storage or
  // an empty name writes nothing, though the call is logged.
  void Flush() override {
    log_.Add("Flush", FileName());
    plants_.RunVoid("Flush", [&] {
      if (!ReadOnly() && !FileName().empty()) disk_[FileName()] = content_;
    });
  }
  // The base's part runs first, then the content is replaced whole. The lookup uses find, so
  // reading a file that is not there gives empty content and adds no entry to the disk.
  void Reload() override {
    log_.Add("Reload", FileName());
    plants_.RunVoid("Reload", [&] {
      TCustomAppMemoryFileStorage::Reload();
      auto it = disk_.find(FileName());
      content_ = it == disk_.end() ? std::string() : it->second;
    });
  }
  bool ShouldReload() const override {
    log_.Add("ShouldReload");
    return plants_.Run<bool>("ShouldReload", [&] { return TCustomAppMemoryFileStorage::ShouldReload(); });
  }
  bool ShouldFlush() const override {
    log_.Add("ShouldFlush");
    return plants_.Run<bool>("ShouldFlush", [&] { return TCustomAppMemoryFileStorage::ShouldFlush(); });
  }
  std::string GetStoreText() override {
    log_.Add("GetStoreText");
    return plants_.Run<std::string>("GetStoreText", [&] { return content_; });
  }
  void SetStoreText(const std::string& Value) override {
    log_.Add("SetStoreText", Value);
    plants_.RunVoid("SetStoreText", [&] {
      content_ = Value;
      MarkLoadedOnce();
    });
  }
  std::string FileExtension() const override {
    log_.Add("FileExtension");
    return plants_.Run<std::string>("FileExtension", [&] { return TCustomAppMemoryFileStorage::FileExtension(); });
  }
  std::string CustomFileName() override {
    log_.Add("CustomFileName");
    return plants_.Run<std::string>("CustomFileName", [&] { return TCustomAppMemoryFileStorage::CustomFileName(); });
  }

  // The backend: the content's lines, read and written whole.
  void ListFolders(std::string_view, TStringList& Strings) override { Strings.Clear(); }
  void ListValues(std::string_view, TStringList& Strings, bool) override { Strings.Clear(); }
  bool PathIsFolder(std::string_view, bool) override { return false; }
  // PathIsFolder answers false for every path, so an entry can only be a value. The log shows such
  // a question as ValueExists.
  bool EntryExists(std::string_view P) override { return ValueExists(P); }
  // The reload has to come before Values(), which parses the content as it stands at that moment.
  bool ValueExists(std::string_view P) override {
    log_.Add("ValueExists", P);
    ReloadIfDue();
    return Values().contains(ExpandPath(P));
  }
  void RemoveValue(std::string_view P) override {
    ReloadIfDue();
    auto values = Values();
    values.erase(ExpandPath(P));
    SetValues(values);
  }
  void RemoveFolder(std::string_view) override {}
  // Integers travel as text, so the log shows them as FetchString, and the default makes the round
  // trip too: 7 goes in as "7" and comes back as 7 when the value is absent.
  std::int32_t FetchInteger(std::string_view P, std::int32_t Default) override {
    return StrToInt(FetchString(P, IntToStr(Default)));
  }
  void StoreInteger(std::string_view P, std::int32_t Value) override { StoreString(P, IntToStr(Value)); }
  long double FetchFloat(std::string_view, long double Default) override { return Default; }
  void StoreFloat(std::string_view, long double) override {}
  std::string FetchString(std::string_view P, std::string_view Default) override {
    log_.Add("FetchString", P, Default);
    ReloadIfDue();
    // The parsed map is a temporary copy. It is held in a local because the iterator below and
    // end() must belong to the same map.
    const auto values = Values();
    auto it = values.find(ExpandPath(P));
    return it == values.end() ? std::string(Default) : it->second;
  }
  // Reloading first merges the new value into what the file holds; without it a write before the
  // first load would start from content that lacks the file's other lines.
  void StoreString(std::string_view P, std::string_view Value) override {
    log_.Add("StoreString", P, Value);
    ReloadIfDue();
    auto values = Values();
    // The path arrives as "\K" and is stored under the expanded name "K", which is how the text
    // becomes "K=v" and how the fetch finds it again.
    values[ExpandPath(P)] = std::string(Value);
    SetValues(values);
    // This stays last, since Flush copies the content as it is when called.
    FlushIfDue();
  }
  std::int32_t FetchBinary(std::string_view, void*, std::int32_t) override { return 0; }
  void StoreBinary(std::string_view, const void*, std::int32_t) override {}

private:
  // A line splits at its first '=', so "K=a=b" gives the value "a=b" and "K=" an empty one. Lines
  // without '=' are skipped, and of two lines with one name the later wins.
  std::map<std::string, std::string> Values() const {
    std::map<std::string, std::string> values;
    std::istringstream lines(content_);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t split = line.find('=');
      if (split != std::string::npos) values[line.substr(0, split)] = line.substr(split + 1);
    }
    return values;
  }
  // The whole text is rebuilt in name order, so lines that Values() skipped are gone after a
  // store. To read back unchanged, a name may hold no '=' and neither part a line break.
  void SetValues(const std::map<std::string, std::string>& values) {
    content_.clear();
    for (const auto& [name, value] : values) content_ += name + "=" + value + "\n";
  }

  TCallLog& log_;
  TDisk& disk_;
  std::string content_;
  TPlants plants_;
};

// Members are destroyed in reverse order, so f has to stay last: its destructor flushes while the
// log and the disk are still alive.
struct FileWorld {
  TCallLog log;
  TDisk disk;
  std::unique_ptr<TempFolder> temp;
  TRecordingFileStorage f{log, disk};

  // A real file with the read-only attribute, for the base to look at.
  std::string ReadOnlyFile() {
    if (!temp) temp = std::make_unique<TempFolder>("storage-contract");
    const std::string name = temp->File("locked.txt");
    WriteFileBytes(name, "");
    // The attribute is set after the writing, because a read-only file cannot be opened for
    // writing. For the same reason a row asks for this file only once.
    SetReadOnly(name, true);
    return name;
  }
};

using W = FileWorld;
using Row = TContractRow<FileWorld>;

// A row names the operation and the occasion, then gives the setup, the action, the calls expected
// in order, the resulting text and the calls that must not occur. Calls made by the setup do not
// count, and the expected list is not the whole log: FetchString, for one, is not listed.
const Row kMemoryFileRows[] = {
    // ---- Reload on a change of the file's identity: the old file gets the content first
    {"Reload", "SetFileName", [](W& w) {
       w.f.SetFileName("a.txt");
       // Planted only now, because the first SetFileName does a Reload of its own that has to
       // succeed.
       w.f.Plants().Throw("Reload");
     },
     [](W& w) {
       w.f.SetFileName("b.txt");
       return w.f.FileName();
     },
     {"Flush(a.txt)", "Reload(b.txt)"}, "!EPlanted: planted Reload", {}},
    {"Reload", "SetLocation", [](W& w) {
       w.f.SetFileName("a.txt");
       w.f.Plants().Throw("Reload");
     },
     [](W& w) {
       // The location changes but FileName() does not, so the flush and the reload both name
       // a.txt.
       w.f.SetLocation(flCustom);
       return w.f.FileName();
     },
     {"Flush(a.txt)", "Reload(a.txt)"}, "!EPlanted: planted Reload", {}},
    {"Reload", "SetOnGetFileName", [](W& w) {
       w.f.SetFileName("a.txt");
       w.f.Plants().Throw("Reload");
     },
     [](W& w) {
       // Assigning an empty handler where none was set still counts as a change of identity.
       w.f.SetOnGetFileName(nullptr);
       return w.f.FileName();
     },
     {"Flush(a.txt)", "Reload(a.txt)"}, "!EPlanted: planted Reload", {}},
    {"Reload", "the first access", [](W& w) {
       w.disk["a.txt"] = "K=from a\n";
       // Inside the bracket SetFileName loads nothing, which leaves the load to the first read. A
       // ReadString that finds its value asks ShouldReload twice: the first answer brings the
       // Reload, the second finds the file loaded.
       w.f.BeginUpdate();
       w.f.SetFileName("a.txt");
       w.f.EndUpdate();
     },
     [](W& w) { return w.f.ReadString("K", "d"); }, {"ShouldReload()", "Reload(a.txt)", "ShouldReload()"}, "from a",
     {"Flush"}},
    {"Reload", "the end of loading", [](W& w) {
       w.disk["a.txt"] = "K=from a\n";
       w.f.BeginLoading();
     },
     [](W& w) {
       w.f.SetFileName("a.txt");
       // A mark put in by hand: it shows that the Reload comes after SetFileName has returned.
       w.log.Add("Named");
       w.f.EndLoading();
       return w.f.ReadString("K", "d");
     },
     {"Named()", "Reload(a.txt)"}, "from a", {"Flush"}},
    {"ShouldReload", "the first access, planted False", [](W& w) {
       w.disk["a.txt"] = "K=from a\n";
       w.f.BeginUpdate();
       w.f.SetFileName("a.txt");
       w.f.EndUpdate();
       // K is on the disk, but without a load it is not found. The read then asks only once and
       // gives the default.
       w.f.Plants().Return("ShouldReload", false);
     },
     [](W& w) { return w.f.ReadString("K", "d"); }, {"ShouldReload()"}, "d", {"Reload"}},
    {"ShouldReload", "a read with AutoReload", [](W& w) {
       w.disk["a.txt"] = "K=first\n";
       w.f.SetFileName("a.txt");
       w.f.SetAutoReload(true);
       // The disk changes after "first" was loaded. With AutoReload both questions of the read
       // bring a Reload, so "later" is returned; the next row does the same without it and keeps
       // "first".
       w.disk["a.txt"] = "K=later\n";
     },
     [](W& w) { return w.f.ReadString("K", "d"); },
     {"ShouldReload()", "Reload(a.txt)", "ShouldReload()", "Reload(a.txt)"}, "later", {}},
    {"ShouldReload", "a read after the first load", [](W& w) {
       w.disk["a.txt"] = "K=first\n";
       w.f.SetFileName("a.txt");
       w.disk["a.txt"] = "K=later\n";
     },
     [](W& w) { return w.f.ReadString("K", "d"); }, {"ShouldReload()", "ShouldReload()"}, "first", {"Reload"}},

    // ---- Flush on a change of the file's identity and on release
    {"Flush", "SetFileName", [](W& w) {
       w.f.SetFileName("a.txt");
       // A flush that fails stops the change before the new file is loaded, so the old content is
       // not replaced.
       w.f.Plants().Throw("Flush");
     },
     [](W& w) {
       w.f.SetFileName("b.txt");
       return w.f.FileName();
     },
     {"Flush(a.txt)"}, "!EPlanted: planted Flush", {"Reload"}},
    {"Flush", "SetFileName to the name it has", [](W& w) {
       w.f.SetFileName("a.txt");
       // The plant serves as a tripwire: a flush would turn the result into "!EPlanted" instead of
       // the name.
       w.f.Plants().Throw("Flush");
     },
     [](W& w) {
       w.f.SetFileName("a.txt");
       return w.f.FileName();
     },
     {}, "a.txt", {"Reload"}},
    {"Flush", "SetFileName inside an update bracket", [](W& w) {
       w.f.SetFileName("a.txt");
       w.f.BeginUpdate();
       w.f.Plants().Throw("Flush");
     },
     [](W& w) {
       w.f.SetFileName("b.txt");
       return w.f.FileName();
     },
     {}, "b.txt", {"Reload"}},
    {"Flush", "release", nullptr,
     [](W& w) {
       // A storage of its own, since its end has to fall inside the action while the log and the
       // disk live on.
       auto released = std::make_unique<TRecordingFileStorage>(w.log, w.disk);
       released->SetFileName("a.txt");
       released->WriteString("K", "v");
       // Drops the calls made by naming and writing, so that the Flush expected below can only
       // come from the release.
       w.log.Clear();
       released.reset();
       return w.disk["a.txt"];
     },
     {"Flush(a.txt)"}, "K=v\n", {}},

    // ---- MediumReadOnly: the file's attribute as the base saw it, consulted by the writes
    {"MediumReadOnly", "WriteString, the file read-only", [](W& w) {
       w.f.SetLocation(flCustom);
       w.f.SetFileName(w.ReadOnlyFile());
     },
     [](W& w) {
       // The write is dropped without an exception: StoreString is not reached and the read gives
       // its default.
       w.f.WriteString("K", "v");
       return w.f.ReadString("K", "d");
     },
     {"MediumReadOnly()"}, "d", {"StoreString"}},
    {"MediumReadOnly", "WriteString, planted False over a read-only file", [](W& w) {
       w.f.SetLocation(flCustom);
       w.f.SetFileName(w.ReadOnlyFile());
       // The attribute on the real file stays set, yet the write goes through, so it is the
       // virtual's answer that decides.
       w.f.Plants().Return("MediumReadOnly", false);
     },
     [](W& w) {
       w.f.WriteString("K", "v");
       return w.f.ReadString("K", "d");
     },
     {"MediumReadOnly()", "StoreString(\\K,v)"}, "v", {}},

    // ---- FileExtension: asked for a name without an extension
    {"FileExtension", "SetFileName, a name without an extension",
     [](W& w) { w.f.Plants().Return("FileExtension", std::string("plx")); },
     [](W& w) {
       w.f.SetFileName("a");
       return w.f.FileName();
     },
     {"FileExtension()"}, "a.plx", {}},
    {"FileExtension", "SetFileName, an extension with its full stop",
     [](W& w) { w.f.Plants().Return("FileExtension", std::string(".plx")); },
     [](W& w) {
       // The full stop in "dir.d" belongs to the folder, so the name still counts as having no
       // extension. The planted ".plx" brings its own full stop and no second one is added.
       w.f.SetFileName("dir.d/a");
       return w.f.FileName();
     },
     {"FileExtension()"}, "dir.d/a.plx", {}},
    {"FileExtension", "SetFileName, a name with an extension",
     [](W& w) { w.f.Plants().Return("FileExtension", std::string("plx")); },
     [](W& w) {
       w.f.SetFileName("a.old");
       return w.f.FileName();
     },
     {}, "a.old", {}},
    {"FileExtension", "SetFileName, the empty name", [](W& w) {
       w.f.SetFileName("a.txt");
       w.f.Plants().Return("FileExtension", std::string("plx"));
     },
     [](W& w) {
       w.f.SetFileName("");
       // The brackets make an empty name visible in the result.
       return "<" + w.f.FileName() + ">";
     },
     {}, "<>", {}},

    // ---- CustomFileName: the name with flCustom
    {"CustomFileName", "ResolvedFileName with flCustom", [](W& w) {
       w.f.SetLocation(flCustom);
       w.f.SetFileName("a.txt");
       w.f.Plants().Return("CustomFileName", std::string("planted.txt"));
     },
     [](W& w) { return w.f.ResolvedFileName(); }, {"CustomFileName()"}, "planted.txt", {}},
    {"CustomFileName", "ResolvedFileName with flCustom and OnGetFileName", [](W& w) {
       w.f.SetLocation(flCustom);
       w.f.SetFileName("a.txt");
       // The handler runs after CustomFileName and receives the name that gave, here a.txt; what
       // it assigns is the final name.
       w.f.SetOnGetFileName([&w](TCustomAppStorage&, std::string& name) {
         w.log.Add("OnGetFileName", name);
         name = "event.txt";
       });
     },
     [](W& w) { return w.f.ResolvedFileName(); }, {"CustomFileName()", "OnGetFileName(a.txt)"}, "event.txt", {}},
    {"CustomFileName", "ResolvedFileName with another location", [](W& w) { w.f.SetFileName("a.txt"); },
     [](W& w) { return ExtractFileName(w.f.ResolvedFileName()); }, {}, "a.txt", {}},
    // The read-only state of the new file is looked up by the name CustomFileName gives, when the
    // name changes and again on Reload.
    {"CustomFileName", "SetFileName with flCustom", [](W& w) {
       w.f.SetLocation(flCustom);
       w.f.SetFileName("a.txt");
       w.f.Plants().Return("CustomFileName", w.ReadOnlyFile());
     },
     [](W& w) {
       w.f.SetFileName("b.txt");
       // The files a.txt and b.txt exist only in the map, so "true" comes from the real locked
       // file whose path was planted.
       return ArgText(w.f.ReadOnly());
     },
     {"Flush(a.txt)", "CustomFileName()", "Reload(b.txt)", "CustomFileName()"}, "true", {}},

    // ---- GetStoreText and SetStoreText: nothing in the base calls them
    {"GetStoreText", "the base's own operations", nullptr,
     [](W& w) {
       w.f.SetFileName("a.txt");
       w.f.WriteString("K", "v");
       w.f.Flush();
       w.f.Reload();
       // The map is keyed by FileName(), so the flush and reload that a new location brings meet
       // the same entry and "v" survives.
       w.f.SetLocation(flTemp);
       return w.f.ReadString("K", "d");
     },
     {}, "v", {"SetStoreText"}},
    {"GetStoreText", "called through the base class",
     [](W& w) { w.f.Plants().Return("GetStoreText", std::string("planted")); },
     [](W& w) { return static_cast<TCustomAppMemoryFileStorage&>(w.f).GetStoreText(); }, {"GetStoreText()"},
     "planted", {}},
    {"SetStoreText", "called through the base class", [](W& w) { w.f.Plants().Throw("SetStoreText"); },
     [](W& w) {
       // The planted exception leaves this call, so the content is not returned and the
       // exception's text becomes the result.
       static_cast<TCustomAppMemoryFileStorage&>(w.f).SetStoreText("K=v\n");
       return w.f.Content();
     },
     {"SetStoreText(K=v\n)"}, "!EPlanted: planted SetStoreText", {}},
};

TEST(MemoryFileContract, FileIdentityLoadingAndNames) {
  for (const Row& row : kMemoryFileRows) CheckRow(row);
}

}  // namespace
}  // namespace korvane::testing::contract
