// Loading a filter list from memory, beside the peer libraries parsing the same bytes.
//
// The documents: root Filters, a Count, then entries 0, 1, ... each holding Name, Include and
// Exclude; two-space indent, CR LF line ends; 10^4, 10^5 and 10^6 entries (about 1.2, 12 and
// 120 MB). The peers get the entry names with a letter in front ("e0"), as XML names may not
// begin with a digit. Each library parses the text held in memory into its own tree; the timed
// part is the parse and the release of the tree, as a program that loads a document, uses it
// and lets it go pays for both.
//
// Figures are warm (in-process, repeated). The table at the end gives MB/s per library and our
// speed relative to each peer (above 1: we are faster). "--interleaved" instead parses with the
// libraries in turn, round after round, and gives the median of each: the figure to compare
// libraries by on a machine whose speed drifts. "--cold <library> <entries>" times a single
// parse in a fresh process and reports the process's peak memory beside the size of the text.
// "--save <entries> <file> [prefixed]" writes the document into a file, and "--cold-file
// <library> <file>" loads that file in a fresh process through the library's own file loading,
// as a program does, so that the peak memory is the library's alone, with no copy of the text
// made beforehand.
#include "BenchCommon.h"
#include "xml/SimpleXml.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// entryPrefix goes in front of each entry's index in its element name.
std::string FilterList(int entries, const char* entryPrefix) {
  std::string text;
  text.reserve(static_cast<std::size_t>(entries) * 140 + 256);
  text += "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<Filters>\r\n  <Count>";
  text += std::to_string(entries) + "</Count>\r\n";
  for (int i = 0; i < entries; ++i) {
    std::string k = std::to_string(i);
    std::string tag = entryPrefix + k;
    text += "  <" + tag + ">\r\n";
    text += "    <Name>Filter " + k + "</Name>\r\n";
    text += "    <Include>C:\\Data\\Project" + k + "\\*.doc;*.xls</Include>\r\n";
    text += i % 3 == 0 ? "    <Exclude>*.tmp;~*.*</Exclude>\r\n" : "    <Exclude/>\r\n";
    text += "  </" + tag + ">\r\n";
  }
  text += "</Filters>\r\n";
  return text;
}

const std::string& Text(int entries, bool prefixed) {
  static std::map<std::pair<int, bool>, std::string> cache;
  auto key = std::make_pair(entries, prefixed);
  auto found = cache.find(key);
  if (found == cache.end()) found = cache.emplace(key, FilterList(entries, prefixed ? "e" : "")).first;
  return found->second;
}

// A library's parse: loads text and leaves a tree behind in the object it returns, which the
// caller releases inside the timing.
using Parse = std::function<std::shared_ptr<void>(const std::string&)>;

struct Library {
  const char* name;
  bool prefixed;
  Parse parse;
};

std::shared_ptr<void> ParseOurs(const std::string& text) {
  auto doc = std::make_shared<korvane::TSimpleXML>();
  doc->ReadFromString(text);
  if (doc->Root().ChildCount() == 0) std::abort();
  return doc;
}

#ifdef KORVANE_HAVE_PUGIXML
std::shared_ptr<void> ParsePugixml(const std::string& text) {
  auto doc = std::make_shared<pugi::xml_document>();
  if (!doc->load_buffer(text.data(), text.size())) std::abort();
  return doc;
}
#endif

#ifdef KORVANE_HAVE_TINYXML2
std::shared_ptr<void> ParseTinyxml2(const std::string& text) {
  auto doc = std::make_shared<tinyxml2::XMLDocument>();
  if (doc->Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) std::abort();
  return doc;
}
#endif

#ifdef KORVANE_HAVE_LIBXML2
std::shared_ptr<void> ParseLibxml2(const std::string& text) {
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "list.xml", nullptr, XML_PARSE_HUGE);
  if (!doc) std::abort();
  return std::shared_ptr<void>(doc, [](void* d) { xmlFreeDoc(static_cast<xmlDocPtr>(d)); });
}
#endif

const std::vector<Library>& Libraries() {
  static const std::vector<Library> libraries = {
      {"korvane", false, ParseOurs},
#ifdef KORVANE_HAVE_PUGIXML
      {"pugixml", true, ParsePugixml},
#endif
#ifdef KORVANE_HAVE_TINYXML2
      {"tinyxml2", true, ParseTinyxml2},
#endif
#ifdef KORVANE_HAVE_LIBXML2
      {"libxml2", true, ParseLibxml2},
#endif
  };
  return libraries;
}

using korvane::bench::ThreadSeconds;

// Seconds per parse, the best run of each (library, entries).
std::map<std::pair<std::string, int>, double> bestSeconds;

void BM_Parse(benchmark::State& state, const Library& library) {
  int entries = static_cast<int>(state.range(0));
  const std::string& text = Text(entries, library.prefixed);
  // One untimed parse first, so that every library meets a heap that already holds the room
  // its tree needs: the figures are of warm parses, whatever ran before.
  library.parse(text).reset();
  double total = 0;
  for (auto _ : state) {
    double start = ThreadSeconds();
    std::shared_ptr<void> tree = library.parse(text);
    tree.reset();
    total += ThreadSeconds() - start;
  }
  double perParse = total / static_cast<double>(state.iterations());
  auto key = std::make_pair(std::string(library.name), entries);
  auto found = bestSeconds.find(key);
  if (found == bestSeconds.end() || perParse < found->second) bestSeconds[key] = perParse;
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
  state.counters["bytes"] = static_cast<double>(text.size());
}

void PrintTable() {
  std::printf(
      "\nWarm parse from memory and release of the tree, MB/s of processor time (1 MB = 10^6 bytes), and our speed / "
      "peer speed\n");
  std::printf("%9s", "entries");
  for (const Library& library : Libraries()) std::printf(" %10s", library.name);
  for (const Library& library : Libraries())
    if (std::strcmp(library.name, "korvane") != 0) std::printf("  vs %-8s", library.name);
  std::printf("\n");
  for (int entries : {10000, 100000, 1000000}) {
    std::printf("%9d", entries);
    std::map<std::string, double> speed;
    for (const Library& library : Libraries()) {
      auto found = bestSeconds.find({library.name, entries});
      double mbps = found == bestSeconds.end()
                        ? 0
                        : static_cast<double>(Text(entries, library.prefixed).size()) / found->second / 1e6;
      speed[library.name] = mbps;
      std::printf(" %10.1f", mbps);
    }
    for (const Library& library : Libraries())
      if (std::strcmp(library.name, "korvane") != 0)
        std::printf("  %10.2f ", speed[library.name] > 0 ? speed["korvane"] / speed[library.name] : 0.0);
    std::printf("\n");
  }
}

// One parse in this fresh process: time, speed and the process's peak resident memory.
int Cold(const char* name, int entries) {
  for (const Library& library : Libraries()) {
    if (std::strcmp(library.name, name) != 0) continue;
    const std::string text = FilterList(entries, library.prefixed ? "e" : "");
    auto start = std::chrono::steady_clock::now();
    double cpuStart = ThreadSeconds();
    std::shared_ptr<void> tree = library.parse(text);
    double cpu = ThreadSeconds() - cpuStart;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    double peak = static_cast<double>(usage.ru_maxrss) * 1024.0;
    std::printf(
        "cold %s, %d entries: %zu bytes in %.3f s wall, %.3f s processor = %.1f MB/s; peak memory %.1f MB = %.2f x "
        "the text\n",
        name, entries, text.size(), seconds, cpu, static_cast<double>(text.size()) / cpu / 1e6, peak / 1e6,
        peak / static_cast<double>(text.size()));
    return 0;
  }
  std::fprintf(stderr, "unknown library %s\n", name);
  return 2;
}

// The libraries in turn, round after round, at each size; a library whose first parse of a
// size takes more than ten seconds is left out there.
int Interleaved() {
  std::printf("Warm parse, libraries in turn: median MB/s of processor time (1 MB = 10^6 bytes), and our speed / peer speed\n");
  std::printf("%9s %7s", "entries", "rounds");
  for (const Library& library : Libraries()) std::printf(" %10s", library.name);
  for (const Library& library : Libraries())
    if (std::strcmp(library.name, "korvane") != 0) std::printf("  vs %-8s", library.name);
  std::printf("\n");
  for (int entries : {10000, 100000, 1000000}) {
    std::vector<std::function<void()>> jobs;
    std::vector<const Library*> timed;
    for (const Library& library : Libraries()) {
      const std::string& text = Text(entries, library.prefixed);
      const double start = ThreadSeconds();
      library.parse(text).reset();
      if (ThreadSeconds() - start > 10) continue;
      jobs.push_back([&library, &text] { library.parse(text).reset(); });
      timed.push_back(&library);
    }
    const int rounds = korvane::bench::RoundsFor(entries);
    const std::vector<double> medians = korvane::bench::InterleavedMedians(jobs, rounds);
    std::map<std::string, double> speed;
    for (std::size_t i = 0; i < timed.size(); ++i)
      speed[timed[i]->name] = static_cast<double>(Text(entries, timed[i]->prefixed).size()) / medians[i] / 1e6;
    std::printf("%9d %7d", entries, rounds);
    for (const Library& library : Libraries())
      if (speed.count(library.name) != 0)
        std::printf(" %10.1f", speed[library.name]);
      else
        std::printf(" %10s", "-");
    for (const Library& library : Libraries())
      if (std::strcmp(library.name, "korvane") != 0) {
        if (speed.count(library.name) != 0)
          std::printf("  %10.2f ", speed["korvane"] / speed[library.name]);
        else
          std::printf("  %10s ", "-");
      }
    std::printf("\n");
  }
  return 0;
}

int Save(int entries, const char* path, bool prefixed) {
  const std::string text = FilterList(entries, prefixed ? "e" : "");
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
  }
  return 0;
}

// Loads the file through the library's own file loading; false when it refuses the file.
bool LoadFile(const char* name, const char* path) {
  if (std::strcmp(name, "korvane") == 0) {
    korvane::TSimpleXML doc;
    doc.ReadFromFile(path);
    return doc.Root().ChildCount() != 0;
  }
#ifdef KORVANE_HAVE_PUGIXML
  if (std::strcmp(name, "pugixml") == 0) {
    pugi::xml_document doc;
    return static_cast<bool>(doc.load_file(path));
  }
#endif
#ifdef KORVANE_HAVE_TINYXML2
  if (std::strcmp(name, "tinyxml2") == 0) {
    tinyxml2::XMLDocument doc;
    return doc.LoadFile(path) == tinyxml2::XML_SUCCESS;
  }
#endif
#ifdef KORVANE_HAVE_LIBXML2
  if (std::strcmp(name, "libxml2") == 0) {
    xmlDocPtr doc = xmlReadFile(path, nullptr, XML_PARSE_HUGE);
    if (doc != nullptr) xmlFreeDoc(doc);
    return doc != nullptr;
  }
#endif
  std::fprintf(stderr, "unknown library %s\n", name);
  return false;
}

int ColdFile(const char* name, const char* path) {
  const auto start = std::chrono::steady_clock::now();
  if (!LoadFile(name, path)) return 1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("cold file %s, %s: loaded and released in %.3f s wall; peak memory %.1f MB\n", name, path, seconds,
              static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--cold") == 0) return Cold(argv[2], std::atoi(argv[3]));
  if (argc == 4 && std::strcmp(argv[1], "--cold-file") == 0) return ColdFile(argv[2], argv[3]);
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--save") == 0)
    return Save(std::atoi(argv[2]), argv[3], argc == 5 && std::strcmp(argv[4], "prefixed") == 0);
  // Warm for every library, whatever ran before it: every block comes from the heap (a peer's
  // copy of a text of 10^6 entries is larger than any block glibc keeps otherwise).
  korvane::bench::KeepFreedMemory(true);
  korvane::bench::GrowHeap();
  if (argc == 2 && std::strcmp(argv[1], "--interleaved") == 0) return Interleaved();
  for (const Library& library : Libraries()) {
    benchmark::RegisterBenchmark((std::string("Parse/") + library.name).c_str(), BM_Parse, library)
        ->Arg(10000)
        ->Arg(100000)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
  }
  const int result = korvane::bench::RunBenchmarks(argc, argv);
  if (result == 0) PrintTable();
  return result;
}
