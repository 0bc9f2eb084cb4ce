// Writing a filter list to memory, beside the peer libraries saving the same tree.
//
// The documents: a declaration, root Filters, a Count, then entries e0, e1, ... each holding
// Name, Include and Exclude (empty in two entries of three); two-space indent. Every library
// builds the same tree and writes its stored bytes unchanged (pugixml with encoding_utf8,
// libxml2 with "UTF-8": their Latin-1 output would add a transcoding pass ours does not make)
// into memory. Before it is timed, each library's text is checked against the expected one;
// the differences left are the libraries' fixed layouts: we end lines with CR LF, pugixml
// writes "<Exclude />", and libxml2's declaration names UTF-8.
//
// Figures are warm (in-process, repeated, with freed memory kept in the heap for every library);
// the table at the end gives each library's time and the ratio of its time to ours (above 1: we
// are faster). "--interleaved" instead writes with the libraries in turn, round after round, and
// gives the median of each: the figure to compare libraries by on a machine whose speed drifts.
// "--cold <library> <entries>" instead times a single write in a fresh process;
// bench/xml_write_cold.sh runs those and times the whole processes.
#include "BenchCommon.h"
#include "xml/SimpleXml.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Entry {
  std::string name, include, exclude;
};

std::vector<Entry> Entries(int n) {
  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    std::string k = std::to_string(i);
    entries.push_back({"Filter " + k, "C:\\Data\\Project" + k + "\\*.doc;*.xls", i % 3 == 0 ? "*.tmp;~*.*" : ""});
  }
  return entries;
}

// XML names may not begin with a digit, so entry i is "e" and i for every library.
std::string EntryTag(std::size_t i) { return "e" + std::to_string(i); }

// The text every library must write, up to the layout differences SameDocument passes over.
std::string Expected(const std::vector<Entry>& entries) {
  std::string text = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<Filters>\n  <Count>";
  text += std::to_string(entries.size()) + "</Count>\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string tag = EntryTag(i);
    text += "  <" + tag + ">\n    <Name>" + entries[i].name + "</Name>\n    <Include>" + entries[i].include +
            "</Include>\n";
    text += entries[i].exclude.empty() ? "    <Exclude/>\n" : "    <Exclude>" + entries[i].exclude + "</Exclude>\n";
    text += "  </" + tag + ">\n";
  }
  text += "</Filters>\n";
  return text;
}

// Whether two texts are the same up to the libraries' fixed layout differences: CR, the space
// in " />", and the declaration's encoding name (its whole line is passed over).
bool SameDocument(std::string_view a, std::string_view b) {
  auto body = [](std::string_view text) {
    const std::size_t lineEnd = text.find('\n');
    return lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1);
  };
  auto skip = [](std::string_view text, std::size_t at) {
    while (at < text.size() && (text[at] == '\r' || (text[at] == ' ' && text.substr(at + 1, 2) == "/>"))) ++at;
    return at;
  };
  a = body(a);
  b = body(b);
  std::size_t i = 0, j = 0;
  for (;;) {
    i = skip(a, i);
    j = skip(b, j);
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (a[i++] != b[j++]) return false;
  }
}

bool WritesExpected(std::string_view text, const std::vector<Entry>& entries) {
  return !text.empty() && SameDocument(text, Expected(entries));
}

// Each library: its document, built from the entries once, and Write, which produces the whole
// text in memory and returns what holds it (View shows the text).

struct Korvane {
  struct Output {
    std::string text;
    std::string_view View() const { return text; }
  };
  explicit Korvane(const std::vector<Entry>& entries) {
    // The storage writes filter lists with indentation alone.
    doc.SetOptions({korvane::sxoAutoIndent});
    doc.Root().SetName("Filters");
    doc.Root().Children().Add("Count", std::to_string(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      auto& entry = doc.Root().Children().Add(EntryTag(i));
      entry.Children().Add("Name", entries[i].name);
      entry.Children().Add("Include", entries[i].include);
      entry.Children().Add("Exclude", entries[i].exclude);
    }
  }
  Output Write() { return {doc.WriteToString()}; }
  korvane::TSimpleXML doc;
};

// The same document through the encoding of the default options (every value scanned and
// encoded) and through an OnEncodeValue handler (one call per name and value).
struct KorvaneEncoded : Korvane {
  explicit KorvaneEncoded(const std::vector<Entry>& entries) : Korvane(entries) {
    doc.SetOptions({korvane::sxoAutoIndent, korvane::sxoAutoEncodeValue});
  }
};

struct KorvaneHook : Korvane {
  explicit KorvaneHook(const std::vector<Entry>& entries) : Korvane(entries) {
    doc.SetOnEncodeValue([](korvane::TSimpleXML&, std::string&) {});
  }
};

// The writer alone: a stream that counts the bytes and keeps none of them.
class DiscardStream : public korvane::TStream {
public:
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void*, std::size_t count) override {
    size_ += static_cast<std::int64_t>(count);
    return count;
  }
  std::int64_t Seek(std::int64_t position) override { return position; }
  std::int64_t Position() const override { return size_; }
  std::int64_t Size() const override { return size_; }

private:
  std::int64_t size_ = 0;
};

// Output of the Discard rows: no text, only its length.
struct Counted {
  std::size_t size;
  std::string_view View() const { return {"", 0}; }
  std::size_t Size() const { return size; }
};

struct KorvaneDiscard : Korvane {
  using Korvane::Korvane;
  Counted Write() {
    DiscardStream sink;
    doc.WriteToStream(sink);
    return {static_cast<std::size_t>(sink.Size())};
  }
};

#ifdef KORVANE_HAVE_PUGIXML
struct Pugixml {
  struct Writer : pugi::xml_writer {
    std::string text;
    void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string_view View() const { return text; }
  };
  explicit Pugixml(const std::vector<Entry>& entries) {
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "iso-8859-1";
    auto root = doc.append_child("Filters");
    root.append_child("Count").text().set(std::to_string(entries.size()).c_str());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      auto entry = root.append_child(EntryTag(i).c_str());
      entry.append_child("Name").text().set(entries[i].name.c_str());
      entry.append_child("Include").text().set(entries[i].include.c_str());
      auto exclude = entry.append_child("Exclude");
      if (!entries[i].exclude.empty()) exclude.text().set(entries[i].exclude.c_str());
    }
  }
  Writer Write() {
    Writer writer;
    doc.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    return writer;
  }
  pugi::xml_document doc;
};

struct PugixmlDiscard : Pugixml {
  using Pugixml::Pugixml;
  struct Writer : pugi::xml_writer {
    std::size_t size = 0;
    void write(const void*, std::size_t count) override { size += count; }
  };
  Counted Write() {
    Writer writer;
    doc.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    return {writer.size};
  }
};
#endif

#ifdef KORVANE_HAVE_TINYXML2
struct Tinyxml2 {
  // The printer indents by four spaces; the override its header offers makes that two.
  class Printer : public tinyxml2::XMLPrinter {
  public:
    std::string_view View() const { return {CStr(), static_cast<std::size_t>(CStrSize() - 1)}; }  // less the NUL

  protected:
    void PrintSpace(int depth) override {
      for (int i = 0; i < depth; ++i) Write("  ", 2);
    }
  };
  explicit Tinyxml2(const std::vector<Entry>& entries) {
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"iso-8859-1\""));
    auto* root = doc.NewElement("Filters");
    doc.InsertEndChild(root);
    root->InsertNewChildElement("Count")->SetText(std::to_string(entries.size()).c_str());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      auto* entry = root->InsertNewChildElement(EntryTag(i).c_str());
      entry->InsertNewChildElement("Name")->SetText(entries[i].name.c_str());
      entry->InsertNewChildElement("Include")->SetText(entries[i].include.c_str());
      auto* exclude = entry->InsertNewChildElement("Exclude");
      if (!entries[i].exclude.empty()) exclude->SetText(entries[i].exclude.c_str());
    }
  }
  std::unique_ptr<Printer> Write() {
    auto printer = std::make_unique<Printer>();
    doc.Print(printer.get());
    return printer;
  }
  tinyxml2::XMLDocument doc;
};
#endif

#ifdef KORVANE_HAVE_LIBXML2
struct Libxml2 {
  struct Output {
    std::unique_ptr<xmlChar, void (*)(void*)> text{nullptr, [](void* p) { xmlFree(p); }};
    int size = 0;
    std::string_view View() const {
      return {reinterpret_cast<const char*>(text.get()), static_cast<std::size_t>(size)};
    }
  };
  explicit Libxml2(const std::vector<Entry>& entries) : doc(xmlNewDoc(BAD_CAST "1.0")) {
    xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "Filters");
    xmlDocSetRootElement(doc, root);
    xmlNewTextChild(root, nullptr, BAD_CAST "Count", BAD_CAST std::to_string(entries.size()).c_str());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      xmlNodePtr entry = xmlNewChild(root, nullptr, BAD_CAST EntryTag(i).c_str(), nullptr);
      xmlNewTextChild(entry, nullptr, BAD_CAST "Name", BAD_CAST entries[i].name.c_str());
      xmlNewTextChild(entry, nullptr, BAD_CAST "Include", BAD_CAST entries[i].include.c_str());
      xmlNewTextChild(entry, nullptr, BAD_CAST "Exclude",
                      entries[i].exclude.empty() ? nullptr : BAD_CAST entries[i].exclude.c_str());
    }
    xmlIndentTreeOutput = 1;
    xmlTreeIndentString = "  ";
  }
  ~Libxml2() { xmlFreeDoc(doc); }
  Libxml2(const Libxml2&) = delete;
  Libxml2& operator=(const Libxml2&) = delete;
  Output Write() {
    Output output;
    xmlChar* text = nullptr;
    xmlDocDumpFormatMemoryEnc(doc, &text, &output.size, "UTF-8", 1);
    output.text.reset(text);
    return output;
  }
  xmlDocPtr doc;
};
#endif

template <class T>
std::size_t SizeOf(const T& output) {
  if constexpr (requires { output.Size(); })
    return output.Size();
  else if constexpr (requires { output->View(); })
    return output->View().size();
  else
    return output.View().size();
}

template <class T>
std::string_view ViewOf(const T& output) {
  if constexpr (requires { output->View(); })
    return output->View();
  else
    return output.View();
}

template <class Library>
void BM_Write(benchmark::State& state) {
  const std::vector<Entry> entries = Entries(static_cast<int>(state.range(0)));
  Library library(entries);
  // The untimed first write is the check (the Discard rows keep no text to check).
  {
    auto output = library.Write();
    if (!ViewOf(output).empty() && !WritesExpected(ViewOf(output), entries)) {
      state.SkipWithError("the text differs from the expected one");
      return;
    }
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto output = library.Write();
    bytes = SizeOf(output);
    benchmark::DoNotOptimize(ViewOf(output).data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Collects the runs to print the side-by-side table once all are done.
class TableReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      std::string name = run.benchmark_name();
      std::size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      std::size_t end = name.find('/', slash + 1);
      Figure& figure = figures_[name.substr(slash + 1, end - slash - 1)][name.substr(3, slash - 3)];
      // The best of the repetitions: on a shared machine the others measure the neighbours.
      const double real = run.GetAdjustedRealTime(), cpu = run.GetAdjustedCPUTime();  // milliseconds
      if (figure.real == 0 || real < figure.real) figure.real = real;
      if (figure.cpu == 0 || cpu < figure.cpu) figure.cpu = cpu;
      auto bytes = run.counters.find("bytes");
      if (bytes != run.counters.end()) figure.bytes = bytes->second.value;
    }
  }

  void PrintTable() const {
    std::printf("\nWarm (in-process), best of the repetitions. MB/s = output bytes / real time;\n");
    std::printf("ns/entry = cpu time per entry.\n");
    std::printf("ratios = library time / time of the Korvane row of the same kind, by real and by cpu time\n");
    std::printf("(above 1: Korvane is faster; on a busy machine the cpu ratio is the steadier one);\n");
    std::printf("rows ending in Discard write to a stream that keeps nothing (the writer alone).\n");
    std::printf("%-8s %-18s %10s %10s %10s %8s %9s %8s %8s\n", "entries", "library", "bytes", "real ms", "cpu ms",
                "MB/s", "ns/entry", "real x", "cpu x");
    for (const auto& [size, libraries] : figures_) {
      for (const auto& [library, figure] : libraries) {
        bool discard = library.size() > 7 && library.compare(library.size() - 7, 7, "Discard") == 0;
        auto ours = libraries.find(discard ? "KorvaneDiscard" : "Korvane");
        double real = ours == libraries.end() || ours->second.real == 0 ? 0 : figure.real / ours->second.real;
        double cpu = ours == libraries.end() || ours->second.cpu == 0 ? 0 : figure.cpu / ours->second.cpu;
        std::printf("%-8s %-18s %10.0f %10.2f %10.2f %8.1f %9.1f %8.2f %8.2f\n", size.c_str(), library.c_str(),
                    figure.bytes, figure.real, figure.cpu, figure.real == 0 ? 0 : figure.bytes / figure.real / 1e3,
                    figure.cpu * 1e6 / std::stod(size), real, cpu);
      }
    }
  }

private:
  struct Figure {
    double real = 0, cpu = 0, bytes = 0;
  };
  std::map<std::string, std::map<std::string, Figure>> figures_;
};

void Register(const char* name, void (*function)(benchmark::State&), bool everySize = true) {
  auto* benchmark = benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond);
  if (everySize)
    benchmark->Arg(10000)->Arg(100000)->Arg(1000000);
  else
    benchmark->Arg(100000);
}

void RegisterAll() {
  Register("BM_Korvane", BM_Write<Korvane>);
  Register("BM_KorvaneDiscard", BM_Write<KorvaneDiscard>);
  Register("BM_KorvaneEncoded", BM_Write<KorvaneEncoded>, false);
  Register("BM_KorvaneHook", BM_Write<KorvaneHook>, false);
#ifdef KORVANE_HAVE_PUGIXML
  Register("BM_Pugixml", BM_Write<Pugixml>);
  Register("BM_PugixmlDiscard", BM_Write<PugixmlDiscard>);
#endif
#ifdef KORVANE_HAVE_TINYXML2
  Register("BM_Tinyxml2", BM_Write<Tinyxml2>);
#endif
#ifdef KORVANE_HAVE_LIBXML2
  Register("BM_Libxml2", BM_Write<Libxml2>);
#endif
}

// Cold: one write in a fresh process, as the tool does it once per run. With build-only set
// the document is built and not written, so that the whole process's time less that of this
// one is what the write costs the process.
template <class Library>
int Cold(const char* name, int count, bool buildOnly) {
  using Clock = std::chrono::steady_clock;
  const std::vector<Entry> entries = Entries(count);
  Library library(entries);
  if (buildOnly) return 0;
  auto start = Clock::now();
  auto output = library.Write();
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const std::size_t bytes = SizeOf(output);
  std::printf("cold %-8s %8d entries %10zu bytes %9.2f ms %8.1f MB/s %8.1f ns/entry\n", name, count, bytes, ms,
              static_cast<double>(bytes) / ms / 1e3, ms * 1e6 / count);
  return 0;
}

int RunCold(const std::string& library, int entries, bool buildOnly) {
  if (library == "korvane") return Cold<Korvane>("korvane", entries, buildOnly);
#ifdef KORVANE_HAVE_PUGIXML
  if (library == "pugixml") return Cold<Pugixml>("pugixml", entries, buildOnly);
#endif
#ifdef KORVANE_HAVE_TINYXML2
  if (library == "tinyxml2") return Cold<Tinyxml2>("tinyxml2", entries, buildOnly);
#endif
#ifdef KORVANE_HAVE_LIBXML2
  if (library == "libxml2") return Cold<Libxml2>("libxml2", entries, buildOnly);
#endif
  std::fprintf(stderr, "unknown library %s (korvane, pugixml, tinyxml2, libxml2)\n", library.c_str());
  return 2;
}

}  // namespace

// Cold: run one process per figure, e.g. xml_write_bench --cold korvane 1000000 [build-only].
// One library's write as a job of the interleaved rounds, its text checked once first.
template <class Library>
void AddWriteJob(const char* name, const std::vector<Entry>& entries, std::vector<std::function<void()>>& jobs,
                 std::vector<std::string>& names, std::vector<double>& bytes) {
  auto library = std::make_shared<Library>(entries);
  {
    auto output = library->Write();
    if (!WritesExpected(ViewOf(output), entries)) {
      std::fprintf(stderr, "%s: the text differs from the expected one\n", name);
      std::exit(1);
    }
    bytes.push_back(static_cast<double>(SizeOf(output)));
  }
  names.emplace_back(name);
  jobs.push_back([library] {
    auto output = library->Write();
    benchmark::DoNotOptimize(ViewOf(output).data());
  });
}

int Interleaved() {
  std::printf("Warm write to memory, libraries in turn: median MB/s of processor time (1 MB = 10^6 bytes),\n");
  std::printf("and our speed / peer speed (above 1: we are faster)\n");
  for (int entries : {10000, 100000, 1000000}) {
    const std::vector<Entry> list = Entries(entries);
    std::vector<std::function<void()>> jobs;
    std::vector<std::string> names;
    std::vector<double> bytes;
    AddWriteJob<Korvane>("korvane", list, jobs, names, bytes);
#ifdef KORVANE_HAVE_PUGIXML
    AddWriteJob<Pugixml>("pugixml", list, jobs, names, bytes);
#endif
#ifdef KORVANE_HAVE_TINYXML2
    AddWriteJob<Tinyxml2>("tinyxml2", list, jobs, names, bytes);
#endif
#ifdef KORVANE_HAVE_LIBXML2
    AddWriteJob<Libxml2>("libxml2", list, jobs, names, bytes);
#endif
    const int rounds = korvane::bench::RoundsFor(entries);
    const std::vector<double> medians = korvane::bench::InterleavedMedians(jobs, rounds);
    std::printf("%9d entries, %d rounds:", entries, rounds);
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::printf("  %s %.1f", names[i].c_str(), bytes[i] / medians[i] / 1e6);
      if (i > 0) std::printf(" (x%.2f)", (bytes[0] / medians[0]) / (bytes[i] / medians[i]));
    }
    std::printf("\n");
  }
  return 0;
}

int main(int argc, char** argv) {
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--cold") == 0)
    return RunCold(argv[2], std::atoi(argv[3]), argc == 5 && std::strcmp(argv[4], "build-only") == 0);
  // Warm: the texts of 10^6 entries are larger than any block glibc keeps, so every block comes
  // from the heap.
  korvane::bench::KeepFreedMemory(true);
  korvane::bench::GrowHeap();
  if (argc == 2 && std::strcmp(argv[1], "--interleaved") == 0) return Interleaved();
  RegisterAll();
  TableReporter reporter;
  const int result = korvane::bench::RunBenchmarks(argc, argv, &reporter);
  if (result == 0) reporter.PrintTable();
  return result;
}
