// The worker of the stress run of several processes on one shared settings file
// (scripts/shared-stress.py starts, kills, stops and talks to these processes; see there for the
// scenarios). Each process plays one role:
//
//   shared_stress writer --file F --id I --timeout MS --flushes N --increments N --log L
//                        [--window M] [--stop S --tail N] [--keep-going]
//   shared_stress reader --file F --stop S [--window M] [--way both|storage|raw] [--pause-ms MS]
//   shared_stress check  --file F [--window M]
//   shared_stress agent  --file F --id I --timeout MS      (commands on standard input)
//   shared_stress waiter --file F --stop S --own-every N
//
// Every role also takes --deadline-ms MS: past it the process ends itself with exit code 124, so
// that no run can hang whatever the storage does.
//
// What every commit leaves, and the checker relies on: writer I keeps "W<I>\Last", the index of
// its last Flush, and "W<I>\V<j mod M>" = j for the values of its Flushes, written with Last in
// the same commit (M, the window, is unbounded by default: then V<j> = j for every j up to Last).
// Its Transactions raise "Shared\Counter" and its own "W<I>\Inc" together. A file that is exactly
// one commit's result therefore has, for each writer, every slot holding the latest j up to Last
// that falls in it and nothing else, and a counter equal to the sum of the writers' Inc.
#include "xmlstorage/AppXMLStorage.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace korvane;

namespace {

constexpr std::int64_t kUnbounded = std::int64_t(1) << 62;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// "--name value" pairs after the role.
class TOptions {
public:
  TOptions(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
      std::string name = argv[i];
      if (name.rfind("--", 0) != 0) throw std::runtime_error("unexpected argument " + name);
      name.erase(0, 2);
      if (name == "keep-going") {
        values_[name] = "1";
      } else {
        if (i + 1 >= argc) throw std::runtime_error("--" + name + " needs a value");
        values_[name] = argv[++i];
      }
    }
  }
  std::string Text(const std::string& name, const std::string& fallback = {}) const {
    auto found = values_.find(name);
    if (found != values_.end()) return found->second;
    if (fallback.empty()) throw std::runtime_error("--" + name + " is missing");
    return fallback;
  }
  std::int64_t Number(const std::string& name, std::int64_t fallback) const {
    auto found = values_.find(name);
    return found == values_.end() ? fallback : std::stoll(found->second);
  }
  bool Has(const std::string& name) const { return values_.count(name) != 0; }

private:
  std::map<std::string, std::string> values_;
};

// Ends the process when the run outlives its time: a hang is a finding, never a stuck CI.
void StartWatchdog(std::int64_t ms) {
  if (ms <= 0) return;
  std::thread([ms] {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    std::fprintf(stderr, "shared_stress: still running after %lld ms, ended by its watchdog\n",
                 static_cast<long long>(ms));
    std::fflush(stderr);
    std::_Exit(124);
  }).detach();
}

void Bind(TAppXMLFileStorage& storage, const std::string& file, bool shared, std::int32_t timeout) {
  storage.SetRootNodeName("Settings");
  storage.SetLocation(flCustom);
  storage.SetSharedFile(shared);
  storage.SetLockTimeout(timeout);
  storage.SetFileName(file);
}

bool StopRequested(const std::string& stopFile) {
  std::error_code ignored;
  return !stopFile.empty() && std::filesystem::exists(stopFile, ignored);
}

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return text;
}

// ---- The invariant --------------------------------------------------------------------------

struct TWriterState {
  std::int64_t Last = -1;
  std::int64_t Inc = 0;
  std::int64_t Values = 0;
};

struct TInspection {
  std::string Fault;  // empty: the content is one commit's result
  std::int64_t Counter = 0;
  std::map<int, TWriterState> Writers;
};

bool ParseIndex(const std::string& text, std::size_t from, std::int64_t& value) {
  if (from >= text.size() || text.size() - from > 12) return false;
  value = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

TInspection Inspect(TCustomAppStorage& storage, std::int64_t window) {
  TInspection result;
  auto fault = [&](const std::string& text) {
    if (result.Fault.empty()) result.Fault = text;
  };
  TStringList top;
  storage.ListFolders("\\", top);
  std::int64_t sum = 0;
  for (int i = 0; i < top.Count(); ++i) {
    const std::string folder = top.Strings(i);
    std::int64_t id = 0;
    if (folder.empty() || folder[0] != 'W' || !ParseIndex(folder, 1, id)) continue;
    TWriterState& writer = result.Writers[static_cast<int>(id)];
    writer.Last = storage.ReadInteger(folder + "\\Last", -1);
    writer.Inc = storage.ReadInteger(folder + "\\Inc", 0);
    sum += writer.Inc;
    TStringList names;
    storage.ListValues("\\" + folder, names, true);
    for (int n = 0; n < names.Count(); ++n) {
      const std::string& name = names.Strings(n);
      if (name == "Last" || name == "Inc") continue;
      std::int64_t slot = 0;
      if (name.empty() || name[0] != 'V' || !ParseIndex(name, 1, slot)) {
        fault(folder + " holds a stray value " + name);
        continue;
      }
      ++writer.Values;
      // The latest j up to Last that falls in this slot.
      const std::int64_t expected =
          window >= kUnbounded ? slot : writer.Last - ((writer.Last - slot) % window + window) % window;
      const std::int64_t stored = storage.ReadInteger(folder + "\\" + name, -1);
      if (slot >= window || expected < 0 || slot > writer.Last)
        fault(folder + "\\" + name + " = " + std::to_string(stored) + " lies beyond the marker Last = " +
              std::to_string(writer.Last));
      else if (stored != expected)
        fault(folder + "\\" + name + " = " + std::to_string(stored) + ", but Last = " + std::to_string(writer.Last) +
              " makes it " + std::to_string(expected));
    }
    const std::int64_t slots = writer.Last < 0 ? 0 : std::min(writer.Last + 1, window);
    if (writer.Values != slots)
      fault(folder + " holds " + std::to_string(writer.Values) + " values where Last = " + std::to_string(writer.Last) +
            " needs " + std::to_string(slots));
  }
  result.Counter = storage.ReadInteger("Shared\\Counter", 0);
  if (result.Counter != sum)
    fault("Shared\\Counter = " + std::to_string(result.Counter) + ", but the writers' Inc add up to " +
          std::to_string(sum));
  return result;
}

std::string Describe(const TInspection& inspection) {
  std::ostringstream out;
  out << "counter=" << inspection.Counter << " writers=";
  bool first = true;
  for (const auto& [id, writer] : inspection.Writers) {
    out << (first ? "" : ",") << id << ':' << writer.Last << ':' << writer.Inc << ':' << writer.Values;
    first = false;
  }
  return out.str();
}

// ---- check ----------------------------------------------------------------------------------

// Loads the file once, as a plain reader, and says whether it is one commit's result.
// Exit 0: "ok ..."; 1: "bad <fault> ..."; 2: "unreadable <class>: <message>".
int RunCheck(const TOptions& options) {
  const std::int64_t window = options.Number("window", kUnbounded);
  try {
    TAppXMLFileStorage storage;
    storage.SetReadOnly(true);
    Bind(storage, options.Text("file"), false, 0);
    const TInspection inspection = Inspect(storage, window);
    if (!inspection.Fault.empty()) {
      std::printf("bad %s; %s\n", OneLine(inspection.Fault).c_str(), Describe(inspection).c_str());
      return 1;
    }
    std::printf("ok %s\n", Describe(inspection).c_str());
    return 0;
  } catch (const Exception& error) {
    std::printf("unreadable %s: %s\n", error.ClassName(), OneLine(error.Message()).c_str());
    return 2;
  }
}

// ---- reader ---------------------------------------------------------------------------------

// Reads the file over and over while others commit, as plain readers do: through a read-only
// storage, and by opening, reading whole and closing it with the C++ library (which on Windows
// opens without sharing delete, so a writer's replacement must wait it out). Every read must
// parse and be one commit's result.
int RunReader(const TOptions& options) {
  const std::string file = options.Text("file"), stop = options.Text("stop");
  const std::int64_t window = options.Number("window", kUnbounded);
  // "both" alternates the two ways of reading; "storage" and "raw" keep to one.
  const std::string way = options.Text("way", "both");
  const std::int64_t pauseMs = options.Number("pause-ms", 0);
  std::int64_t loads = 0, raw = 0, absent = 0, unreadable = 0, inconsistent = 0;
  for (std::int64_t round = 0; !StopRequested(stop); ++round) {
    std::string fault;
    try {
      TAppXMLFileStorage storage;
      storage.SetReadOnly(true);
      if (way == "storage" || (way == "both" && round % 2 == 0)) {
        if (!std::filesystem::exists(file)) {
          ++absent;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          continue;
        }
        Bind(storage, file, false, 0);
        ++loads;
      } else {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
          ++absent;
          continue;
        }
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        in.close();
        storage.SetRootNodeName("Settings");
        storage.SetStoreText(text);
        ++raw;
      }
      const TInspection inspection = Inspect(storage, window);
      if (!inspection.Fault.empty()) {
        ++inconsistent;
        fault = "inconsistent: " + inspection.Fault;
      }
    } catch (const Exception& error) {
      ++unreadable;
      fault = std::string("unreadable: ") + error.ClassName() + ": " + error.Message();
    }
    if (!fault.empty() && unreadable + inconsistent <= 5) std::fprintf(stderr, "reader: %s\n", OneLine(fault).c_str());
    if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  }
  std::printf("reader loads=%lld raw=%lld absent=%lld unreadable=%lld inconsistent=%lld\n",
              static_cast<long long>(loads), static_cast<long long>(raw), static_cast<long long>(absent),
              static_cast<long long>(unreadable), static_cast<long long>(inconsistent));
  return unreadable == 0 && inconsistent == 0 ? 0 : 1;
}

// ---- writer ---------------------------------------------------------------------------------

// Flushes of values of its own and Transactions on the shared counter, interleaved evenly, each
// logged before and after ("b F 12", then "e F 12 <ns> ok" or "e F 12 <ns> err <class> <message>"),
// so that the driver knows which operations a kill interrupted and how long every one took.
// A writer continues the numbering its killed predecessor left in the file.
class TWriter {
public:
  explicit TWriter(const TOptions& options)
      : id_(options.Text("id")), me_("W" + id_), window_(options.Number("window", kUnbounded)),
        keepGoing_(options.Has("keep-going")) {
    log_ = std::fopen(options.Text("log").c_str(), "w");
    if (log_ == nullptr) throw std::runtime_error("cannot write the log " + options.Text("log"));
    Bind(storage_, options.Text("file"), true, static_cast<std::int32_t>(options.Number("timeout", 5000)));
  }
  ~TWriter() { std::fclose(log_); }

  int Run(const TOptions& options) {
    const std::int64_t flushes = options.Number("flushes", 0), increments = options.Number("increments", 0);
    const std::int64_t tail = options.Number("tail", 2);
    const std::string stop = options.Text("stop", "-");
    next_ = storage_.ReadInteger(me_ + "\\Last", -1) + 1;
    std::fprintf(log_, "start %lld\n", static_cast<long long>(next_));
    std::int64_t flushed = 0, incremented = 0, left = -1;
    while (left != 0) {
      if (left < 0 && stop != "-" && StopRequested(stop)) left = tail;
      if (left < 0 && flushed >= flushes && incremented >= increments) break;
      if (left > 0) --left;
      if (left >= 0 || flushed < flushes) {
        if (!Op('F', next_, [&] {
              storage_.WriteInteger(me_ + "\\V" + std::to_string(next_ % window_), static_cast<std::int32_t>(next_));
              storage_.WriteInteger(me_ + "\\Last", static_cast<std::int32_t>(next_));
              storage_.Flush();
            }))
          return 3;
        // A Flush that failed keeps its changes pending; the next one commits them with its own.
        ++next_;
        ++flushed;
      }
      // Spread the increments evenly over the flushes.
      if (left >= 0 || (incremented < increments && (flushes == 0 || incremented * flushes < flushed * increments))) {
        bool ran = false;
        if (!Op('T', incremented, [&] {
              ran = false;
              storage_.Transaction([&] {
                storage_.WriteInteger("Shared\\Counter", storage_.ReadInteger("Shared\\Counter", 0) + 1);
                storage_.WriteInteger(me_ + "\\Inc", storage_.ReadInteger(me_ + "\\Inc", 0) + 1);
              });
              ran = true;
            }))
          return 3;
        if (ran) ++incremented;
      }
    }
    // What a failed last Flush left pending goes now, or the exit code says so.
    const std::int64_t failed = failures_;
    Op('F', next_ - 1, [&] { storage_.Flush(); });
    if (failures_ != failed) return 3;
    std::fprintf(log_, "end\n");
    std::fflush(log_);
    return 0;
  }

private:
  template <class Body>
  bool Op(char kind, std::int64_t index, Body body) {
    std::fprintf(log_, "b %c %lld\n", kind, static_cast<long long>(index));
    std::fflush(log_);
    const std::int64_t start = NowNs();
    try {
      body();
      std::fprintf(log_, "e %c %lld %lld ok\n", kind, static_cast<long long>(index),
                   static_cast<long long>(NowNs() - start));
      std::fflush(log_);
      return true;
    } catch (const Exception& error) {
      const std::int64_t took = NowNs() - start;
      ++failures_;
      std::fprintf(log_, "e %c %lld %lld err %s %s\n", kind, static_cast<long long>(index),
                   static_cast<long long>(took), error.ClassName(), OneLine(error.Message()).c_str());
      std::fflush(log_);
      if (keepGoing_) return true;
      std::fprintf(stderr, "writer %s: %s: %s\n", id_.c_str(), error.ClassName(), error.Message().c_str());
      return false;
    }
  }

  std::string id_, me_;
  std::int64_t window_;
  bool keepGoing_;
  std::FILE* log_ = nullptr;
  TAppXMLFileStorage storage_;
  std::int64_t next_ = 0;
  std::int64_t failures_ = 0;
};

// ---- agent ----------------------------------------------------------------------------------

// One writer driven step by step through its standard input, one command a line, one answer a
// line:
//   put K      writes W<id>\V<K> = K and W<id>\Last = K (pending)        -> ok
//   get K      reads W<id>\V<K> (-1 when missing)                        -> val <n>
//   flush      Flush                                                     -> ok <ns> | err <ns> <class> <message>
//   tx         a Transaction raising the counter and W<id>\Inc           -> ok <ns> | err ...
//   txhold     the same, but inside the Body it opens, reads and closes the lock file and the
//              settings file (a lock that vanished with them would show), answers "in" and
//              waits for the next line before it returns                 -> in, then ok <ns> | err ...
//   ext I      commit I of the change-event run (see Ext below)          -> done I <t0> <t1> <paths...>
//   quit
class TAgent {
public:
  explicit TAgent(const TOptions& options)
      : file_(options.Text("file")), me_("W" + options.Text("id")) {
    Bind(storage_, file_, true, static_cast<std::int32_t>(options.Number("timeout", 5000)));
  }

  int Run() {
    std::string line;
    while (std::getline(std::cin, line)) {
      std::istringstream words(line);
      std::string command;
      std::int64_t n = 0;
      words >> command >> n;
      if (command == "quit") break;
      if (command == "put") {
        storage_.WriteInteger(me_ + "\\V" + std::to_string(n), static_cast<std::int32_t>(n));
        storage_.WriteInteger(me_ + "\\Last", static_cast<std::int32_t>(n));
        Answer("ok");
      } else if (command == "get") {
        Answer("val " + std::to_string(storage_.ReadInteger(me_ + "\\V" + std::to_string(n), -1)));
      } else if (command == "flush") {
        Timed([&] { storage_.Flush(); });
      } else if (command == "tx" || command == "txhold") {
        const bool hold = command == "txhold";
        Timed([&] {
          storage_.Transaction([&] {
            storage_.WriteInteger("Shared\\Counter", storage_.ReadInteger("Shared\\Counter", 0) + 1);
            storage_.WriteInteger(me_ + "\\Inc", storage_.ReadInteger(me_ + "\\Inc", 0) + 1);
            if (!hold) return;
            for (const std::string& name : {file_ + ".lock", file_}) {
              std::ifstream in(name, std::ios::binary);
              std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            }
            Answer("in");
            std::string go;
            std::getline(std::cin, go);
          });
        });
      } else if (command == "ext") {
        Ext(n);
      } else {
        Answer("unknown " + command);
      }
    }
    return 0;
  }

private:
  void Answer(const std::string& text) {
    std::cout << text << std::endl;
  }

  template <class Body>
  void Timed(Body body) {
    const std::int64_t start = NowNs();
    try {
      body();
      Answer("ok " + std::to_string(NowNs() - start));
    } catch (const Exception& error) {
      Answer("err " + std::to_string(NowNs() - start) + " " + error.ClassName() + " " + OneLine(error.Message()));
    }
  }

  // Commit I changes known paths: the sequence number, one of 37 slots, a nested value every
  // tenth commit, and every fifth commit the removal of another slot (a change only where that
  // slot holds a value). Answers with the paths that changed, as OnExternalChange names them.
  void Ext(std::int64_t i) {
    std::vector<std::string> changed;
    auto write = [&](const std::string& path) {
      if (storage_.ReadInteger(path, -1) == i) return;
      storage_.WriteInteger(path, static_cast<std::int32_t>(i));
      changed.push_back(path);
    };
    write("Ext\\Seq");
    write("Ext\\K" + std::to_string(i % 37));
    if (i % 10 == 0) write("Ext\\Sub\\D" + std::to_string(i / 10 % 4));
    if (i % 5 == 0) {
      const std::string gone = "Ext\\K" + std::to_string((i + 11) % 37);
      if (storage_.HasValue(gone)) {
        storage_.RemoveValue("\\" + gone);
        changed.push_back(gone);
      }
    }
    const std::int64_t t0 = NowNs();
    try {
      storage_.Flush();
    } catch (const Exception& error) {
      Answer("err 0 " + std::string(error.ClassName()) + " " + OneLine(error.Message()));
      return;
    }
    const std::int64_t t1 = NowNs();
    std::string answer = "done " + std::to_string(i) + " " + std::to_string(t0) + " " + std::to_string(t1);
    for (const std::string& path : changed) answer += "\t" + path;
    Answer(answer);
  }

  std::string file_, me_;
  TAppXMLFileStorage storage_;
};

// ---- waiter ---------------------------------------------------------------------------------

// Waits for other writers' commits with WaitForChange and prints each OnExternalChange as
// "event <ns> <count>" followed by the paths, tab-separated. It writes values of its own as well:
// one left pending at every wake-up, and every N-th wake-up a committed one ("own <n> <ns>");
// neither may ever come back to it as an event. "idle <wakes>" follows each handled wake-up.
int RunWaiter(const TOptions& options) {
  const std::string stop = options.Text("stop");
  const std::int64_t ownEvery = options.Number("own-every", 10);
  // Declared before the storage, whose destructor may still fire the handler.
  std::int64_t events = 0;
  TAppXMLFileStorage storage;
  storage.SetOnExternalChange([&](TCustomAppStorage&, const std::vector<std::string>& paths) {
    const std::int64_t at = NowNs();
    ++events;
    std::string line = "event " + std::to_string(at) + " " + std::to_string(paths.size());
    for (const std::string& path : paths) line += "\t" + path;
    std::cout << line << std::endl;
  });
  try {
    Bind(storage, options.Text("file"), true, static_cast<std::int32_t>(options.Number("timeout", 5000)));
    storage.ReadInteger("Own\\Start", 0);
    std::cout << "ready" << std::endl;
    std::int64_t wakes = 0, own = 0;
    while (!StopRequested(stop)) {
      if (!storage.WaitForChange(250)) continue;
      ++wakes;
      storage.WriteInteger("Own\\P" + std::to_string(wakes), static_cast<std::int32_t>(wakes));
      if (wakes % ownEvery == 0) {
        ++own;
        storage.WriteInteger("Own\\F" + std::to_string(own), static_cast<std::int32_t>(own));
        const std::int64_t start = NowNs();
        storage.Flush();
        std::cout << "own " << own << ' ' << NowNs() - start << std::endl;
      }
      std::cout << "idle " << wakes << std::endl;
    }
    storage.Flush();
    std::cout << "summary wakes=" << wakes << " events=" << events << " own=" << own << std::endl;
    return 0;
  } catch (const Exception& error) {
    std::cout << "err 0 " << error.ClassName() << ' ' << OneLine(error.Message()) << std::endl;
    return 3;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: shared_stress writer|reader|check|agent|waiter --file F ... (see the source)\n");
    return 2;
  }
  const std::string role = argv[1];
  try {
    const TOptions options(argc, argv);
    StartWatchdog(options.Number("deadline-ms", 0));
    if (role == "check") return RunCheck(options);
    if (role == "reader") return RunReader(options);
    if (role == "writer") return TWriter(options).Run(options);
    if (role == "agent") return TAgent(options).Run();
    if (role == "waiter") return RunWaiter(options);
    std::fprintf(stderr, "shared_stress: unknown role %s\n", role.c_str());
    return 2;
  } catch (const Exception& error) {
    std::fprintf(stderr, "shared_stress %s: %s: %s\n", role.c_str(), error.ClassName(), error.Message().c_str());
    return 3;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "shared_stress %s: %s\n", role.c_str(), error.what());
    return 2;
  }
}
