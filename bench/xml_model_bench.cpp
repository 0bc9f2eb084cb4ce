// The document model: Add followed by Lookup on one growing list, and the memory of a leaf.
#include "BenchCommon.h"
#include "xml/SimpleXml.h"

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using korvane::TSimpleXML;

// n Add calls on one list, each followed by a Lookup of a name already there: appends keep the
// index valid, so the cost per pair must stay flat as n grows.
//
// Fresh pages cost more than the index does on these machines (a page fault per few elements),
// and glibc hands large freed blocks back to the system. The heap is therefore kept (see main)
// and warmed by one untimed round, so that every size is measured on memory it has touched
// before and the figures compare the work of the list and its index. BM_AddThenLookupCold
// shows the figure of a fresh process's first run.
void FillAndLookup(korvane::TSimpleXMLElems& list, const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    list.Add(names[i], "value");
    benchmark::DoNotOptimize(list.Lookup(names[i / 2]));
  }
}

std::vector<std::string> EntryNames(int n) {
  std::vector<std::string> names;
  names.reserve(n);
  for (int i = 0; i < n; ++i) names.push_back("Entry" + std::to_string(i));
  return names;
}

void BM_AddThenLookup(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  const std::vector<std::string> names = EntryNames(n);
  {
    TSimpleXML warmUp;
    FillAndLookup(warmUp.Root().Children(), names);
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<TSimpleXML>();
    korvane::TSimpleXMLElems& list = doc->Root().Children();
    state.ResumeTiming();
    FillAndLookup(list, names);
    state.PauseTiming();
    doc.reset();  // releasing is not what is measured here
    state.ResumeTiming();
  }
  state.counters["ns_per_add_lookup"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddThenLookup)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_AddThenLookupCold(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  const std::vector<std::string> names = EntryNames(n);
  for (auto _ : state) {
    TSimpleXML doc;
    FillAndLookup(doc.Root().Children(), names);
    state.PauseTiming();
    doc.Root().Clear();
    state.ResumeTiming();
  }
  state.counters["ns_per_add_lookup"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddThenLookupCold)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The first search of a long list builds its index: what a storage pays once per loaded list
// before finding its first value there. Per entry of the list.
void BM_FirstLookupIndexesTheList(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  const std::vector<std::string> names = EntryNames(n);
  TSimpleXML doc;
  korvane::TSimpleXMLElems& list = doc.Root().Children();
  for (const std::string& name : names) list.Add(name, "value");
  for (auto _ : state) {
    state.PauseTiming();
    list.Delete(n - 1);  // drops the index
    list.Add(names[static_cast<std::size_t>(n) - 1], "value");
    state.ResumeTiming();
    benchmark::DoNotOptimize(list.Lookup(names[0]));
  }
  state.counters["ns_per_entry"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FirstLookupIndexesTheList)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Bytes per leaf element: the object, its entry in the parent's list and any memory it holds.
// That is the growth of the document arena's pieces in use, plus the growth of the heap in use
// less the slabs the arena took from the heap (the arena's pieces are counted already; slabs
// it reused from released documents do not show in the heap).
void BM_LeafMemory(benchmark::State& state) {
  const int n = 100000;
  double perLeaf = 0;
  double arenaPerLeaf = 0;
  for (auto _ : state) {
    TSimpleXML doc;
    korvane::TSimpleXMLElems& list = doc.Root().Children();
    list.Add("warm-up");
    const korvane::xmldetail::TXmlArena& arena = *doc.Root().Arena();
    const std::size_t heapBefore = mallinfo2().uordblks;
    const std::size_t piecesBefore = arena.BytesInUse();
    const std::size_t slabsBefore = arena.SlabBytes();
    const std::size_t cachedBefore = korvane::xmldetail::TXmlArena::CachedSlabBytes();
    for (int i = 0; i < n; ++i) list.Add("Name", "*.tmp");
    const std::size_t slabsFromHeap =
        (arena.SlabBytes() - slabsBefore) - (cachedBefore - korvane::xmldetail::TXmlArena::CachedSlabBytes());
    const double heap = static_cast<double>(mallinfo2().uordblks - heapBefore) - static_cast<double>(slabsFromHeap);
    const double pieces = static_cast<double>(arena.BytesInUse() - piecesBefore);
    perLeaf = (heap + pieces) / n;
    arenaPerLeaf = pieces / n;
  }
  state.counters["bytes_per_leaf"] = perLeaf;
  state.counters["arena_bytes_per_leaf"] = arenaPerLeaf;
  state.counters["sizeof_element"] = sizeof(korvane::TSimpleXMLElemClassic);
}
BENCHMARK(BM_LeafMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  korvane::bench::KeepFreedMemory();  // see BM_AddThenLookup
  return korvane::bench::RunBenchmarks(argc, argv);
}
