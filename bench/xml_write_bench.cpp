// Writing a filter list to memory, beside the peer libraries saving the same tree.
//
// The documents: root Filters, a Count, then entries 0, 1, ... each holding Name, Include and
// Exclude; two-space indent. The peers get the entry names with a letter in front ("e0"), as XML
// names may not begin with a digit. Every library writes to a growing block of memory.
//
// Figures are warm (in-process, repeated); the table at the end gives each library's time and
// the ratio of its time to ours (above 1: we are faster). "--cold <library> <entries>" instead
// times a single write in a fresh process.
#include "xml/SimpleXml.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#ifdef KORVANE_HAVE_PUGIXML
#include <pugixml.hpp>
#endif
#ifdef KORVANE_HAVE_TINYXML2
#include <tinyxml2.h>
#endif
#ifdef KORVANE_HAVE_LIBXML2
#include <libxml/parser.h>
#include <libxml/tree.h>
#endif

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

void BuildOurs(korvane::TSimpleXML& doc, const std::vector<Entry>& entries) {
  // The storage writes filter lists with indentation alone.
  doc.SetOptions({korvane::sxoAutoIndent});
  doc.Root().SetName("Filters");
  doc.Root().Children().Add("Count", std::to_string(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto& entry = doc.Root().Children().Add(std::to_string(i));
    entry.Children().Add("Name", entries[i].name);
    entry.Children().Add("Include", entries[i].include);
    entry.Children().Add("Exclude", entries[i].exclude);
  }
}

void BM_Korvane(benchmark::State& state) {
  korvane::TSimpleXML doc;
  BuildOurs(doc, Entries(static_cast<int>(state.range(0))));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = doc.WriteToString();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Korvane)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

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

void BM_KorvaneDiscard(benchmark::State& state) {
  korvane::TSimpleXML doc;
  BuildOurs(doc, Entries(static_cast<int>(state.range(0))));
  std::size_t bytes = 0;
  for (auto _ : state) {
    DiscardStream sink;
    doc.WriteToStream(sink);
    bytes = static_cast<std::size_t>(sink.Size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_KorvaneDiscard)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same document through the encoding of the default options (every value scanned and
// encoded) and through an OnEncodeValue handler (one call per name and value).
void BM_KorvaneEncoded(benchmark::State& state) {
  korvane::TSimpleXML doc;
  BuildOurs(doc, Entries(static_cast<int>(state.range(0))));
  doc.SetOptions({korvane::sxoAutoIndent, korvane::sxoAutoEncodeValue});
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = doc.WriteToString();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_KorvaneEncoded)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_KorvaneHook(benchmark::State& state) {
  korvane::TSimpleXML doc;
  BuildOurs(doc, Entries(static_cast<int>(state.range(0))));
  doc.SetOnEncodeValue([](korvane::TSimpleXML&, std::string&) {});
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = doc.WriteToString();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_KorvaneHook)->Arg(100000)->Unit(benchmark::kMillisecond);

#ifdef KORVANE_HAVE_PUGIXML
struct PugiStringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, std::size_t size) override { out.append(static_cast<const char*>(data), size); }
};

void BuildPugi(pugi::xml_document& doc, const std::vector<Entry>& entries) {
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "iso-8859-1";
  auto root = doc.append_child("Filters");
  root.append_child("Count").text().set(std::to_string(entries.size()).c_str());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto entry = root.append_child(("e" + std::to_string(i)).c_str());
    entry.append_child("Name").text().set(entries[i].name.c_str());
    entry.append_child("Include").text().set(entries[i].include.c_str());
    auto exclude = entry.append_child("Exclude");
    if (!entries[i].exclude.empty()) exclude.text().set(entries[i].exclude.c_str());
  }
}

void BM_Pugixml(benchmark::State& state) {
  pugi::xml_document doc;
  BuildPugi(doc, Entries(static_cast<int>(state.range(0))));
  std::size_t bytes = 0;
  for (auto _ : state) {
    PugiStringWriter writer;
    doc.save(writer, "  ", pugi::format_default, pugi::encoding_latin1);
    bytes = writer.out.size();
    benchmark::DoNotOptimize(writer.out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Pugixml)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

struct PugiDiscardWriter : pugi::xml_writer {
  std::size_t size = 0;
  void write(const void*, std::size_t count) override { size += count; }
};

void BM_PugixmlDiscard(benchmark::State& state) {
  pugi::xml_document doc;
  BuildPugi(doc, Entries(static_cast<int>(state.range(0))));
  std::size_t bytes = 0;
  for (auto _ : state) {
    PugiDiscardWriter writer;
    doc.save(writer, "  ", pugi::format_default, pugi::encoding_latin1);
    bytes = writer.size;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PugixmlDiscard)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
#endif

#ifdef KORVANE_HAVE_TINYXML2
void BM_Tinyxml2(benchmark::State& state) {
  tinyxml2::XMLDocument doc;
  doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"iso-8859-1\""));
  auto* root = doc.NewElement("Filters");
  doc.InsertEndChild(root);
  const auto entries = Entries(static_cast<int>(state.range(0)));
  root->InsertNewChildElement("Count")->SetText(std::to_string(entries.size()).c_str());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto* entry = root->InsertNewChildElement(("e" + std::to_string(i)).c_str());
    entry->InsertNewChildElement("Name")->SetText(entries[i].name.c_str());
    entry->InsertNewChildElement("Include")->SetText(entries[i].include.c_str());
    auto* exclude = entry->InsertNewChildElement("Exclude");
    if (!entries[i].exclude.empty()) exclude->SetText(entries[i].exclude.c_str());
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    tinyxml2::XMLPrinter printer;  // indents by four spaces; it has no setting for two
    doc.Print(&printer);
    bytes = static_cast<std::size_t>(printer.CStrSize());
    benchmark::DoNotOptimize(printer.CStr());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Tinyxml2)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
#endif

#ifdef KORVANE_HAVE_LIBXML2
void BM_Libxml2(benchmark::State& state) {
  xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
  xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "Filters");
  xmlDocSetRootElement(doc, root);
  const auto entries = Entries(static_cast<int>(state.range(0)));
  xmlNewTextChild(root, nullptr, BAD_CAST "Count", BAD_CAST std::to_string(entries.size()).c_str());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    xmlNodePtr entry = xmlNewChild(root, nullptr, BAD_CAST("e" + std::to_string(i)).c_str(), nullptr);
    xmlNewTextChild(entry, nullptr, BAD_CAST "Name", BAD_CAST entries[i].name.c_str());
    xmlNewTextChild(entry, nullptr, BAD_CAST "Include", BAD_CAST entries[i].include.c_str());
    xmlNewTextChild(entry, nullptr, BAD_CAST "Exclude",
                    entries[i].exclude.empty() ? nullptr : BAD_CAST entries[i].exclude.c_str());
  }
  xmlIndentTreeOutput = 1;
  xmlTreeIndentString = "  ";
  std::size_t bytes = 0;
  for (auto _ : state) {
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &text, &size, "ISO-8859-1", 1);
    bytes = static_cast<std::size_t>(size);
    benchmark::DoNotOptimize(text);
    xmlFree(text);
  }
  xmlFreeDoc(doc);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Libxml2)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
#endif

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
    std::printf("\nWarm (in-process), best of the repetitions. MB/s = output bytes / real time.\n");
    std::printf("ratios = library time / time of the Korvane row of the same kind, by real and by cpu time\n");
    std::printf("(above 1: Korvane is faster; on a busy machine the cpu ratio is the steadier one);\n");
    std::printf("rows ending in Discard write to a stream that keeps nothing (the writer alone).\n");
    std::printf("%-8s %-18s %10s %10s %10s %8s %8s %8s\n", "entries", "library", "bytes", "real ms", "cpu ms", "MB/s",
                "real x", "cpu x");
    for (const auto& [size, libraries] : figures_) {
      for (const auto& [library, figure] : libraries) {
        bool discard = library.size() > 7 && library.compare(library.size() - 7, 7, "Discard") == 0;
        auto ours = libraries.find(discard ? "KorvaneDiscard" : "Korvane");
        double real = ours == libraries.end() || ours->second.real == 0 ? 0 : figure.real / ours->second.real;
        double cpu = ours == libraries.end() || ours->second.cpu == 0 ? 0 : figure.cpu / ours->second.cpu;
        std::printf("%-8s %-18s %10.0f %10.2f %10.2f %8.1f %8.2f %8.2f\n", size.c_str(), library.c_str(), figure.bytes,
                    figure.real, figure.cpu, figure.real == 0 ? 0 : figure.bytes / figure.real / 1e3, real, cpu);
      }
    }
  }

private:
  struct Figure {
    double real = 0, cpu = 0, bytes = 0;
  };
  std::map<std::string, std::map<std::string, Figure>> figures_;
};

}  // namespace

// Cold: one write in a fresh process, as the tool does it once per run; run one process per
// figure, e.g. xml_write_bench --cold korvane 1000000.
int RunCold(const std::string& library, int entries) {
  using Clock = std::chrono::steady_clock;
  std::size_t bytes = 0;
  Clock::duration took{};
  if (library == "korvane") {
    korvane::TSimpleXML doc;
    BuildOurs(doc, Entries(entries));
    auto start = Clock::now();
    std::string text = doc.WriteToString();
    took = Clock::now() - start;
    bytes = text.size();
#ifdef KORVANE_HAVE_PUGIXML
  } else if (library == "pugixml") {
    pugi::xml_document doc;
    BuildPugi(doc, Entries(entries));
    auto start = Clock::now();
    PugiStringWriter writer;
    doc.save(writer, "  ", pugi::format_default, pugi::encoding_latin1);
    took = Clock::now() - start;
    bytes = writer.out.size();
#endif
  } else {
    std::fprintf(stderr, "unknown library %s (korvane, pugixml)\n", library.c_str());
    return 2;
  }
  double ms = std::chrono::duration<double, std::milli>(took).count();
  std::printf("cold %-8s %8d entries %10zu bytes %9.2f ms %8.1f MB/s\n", library.c_str(), entries, bytes, ms,
              static_cast<double>(bytes) / ms / 1e3);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--cold") return RunCold(argv[2], std::atoi(argv[3]));
  benchmark::Initialize(&argc, argv);
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable();
  benchmark::Shutdown();
  return 0;
}
