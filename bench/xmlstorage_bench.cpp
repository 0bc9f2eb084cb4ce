// The XML storage through its public operations: n string values written at i\Name (each a new
// entry), then all read back. With AutoFlush and AutoReload off an access walks its path and
// nothing else, so the time per operation must stay flat from 10^5 to 10^6 entries.
#include "BenchCommon.h"
#include "xmlstorage/AppXMLStorage.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

// Every allocation through operator new in this program is counted, so that a benchmark can
// report how many one operation makes. (The replacements pair malloc with free, which GCC's
// check of new against free cannot see through once they are inlined.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
std::uint64_t allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using korvane::TAppXMLFileStorage;

// The machine is shared: the time this thread spent on the CPU says more than the wall clock.
using korvane::bench::ThreadNanoseconds;

std::vector<std::string> Paths(int n) {
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) paths.push_back(std::to_string(i) + "\\Name");
  return paths;
}

// A storage with no file, or one bound to a file name that is never written (the bench does
// not flush, and the storage is made read-only before it is released).
std::unique_ptr<TAppXMLFileStorage> NewStorage(bool withFile) {
  auto storage = std::make_unique<TAppXMLFileStorage>();
  storage->SetRootNodeName("Filters");
  storage->SetLocation(korvane::flTemp);
  if (withFile) storage->SetFileName("xmlstorage-bench-never-written.xml");
  return storage;
}

struct Times {
  double write = 0;
  double read = 0;
};

Times WriteThenRead(TAppXMLFileStorage& storage, const std::vector<std::string>& paths) {
  Times times;
  const double start = ThreadNanoseconds();
  for (const std::string& path : paths) storage.WriteString(path, "*.tmp");
  const double written = ThreadNanoseconds();
  std::size_t found = 0;
  for (const std::string& path : paths) found += storage.ReadString(path, "").size();
  const double read = ThreadNanoseconds();
  benchmark::DoNotOptimize(found);
  if (found != paths.size() * 5) std::abort();
  times.write = written - start;
  times.read = read - written;
  return times;
}

void Report(benchmark::State& state, const Times& total, int n) {
  const double ops = static_cast<double>(n) * static_cast<double>(state.iterations());
  state.counters["ns_per_write"] = total.write / ops;
  state.counters["ns_per_read"] = total.read / ops;
  state.counters["ns_per_op"] = (total.write + total.read) / (2 * ops);
}

// Warm: the heap has been touched by an untimed round first, so the figures compare the work of
// the storage rather than first-touch page faults.
void BM_WriteThenRead(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  const bool withFile = state.range(1) != 0;
  const std::vector<std::string> paths = Paths(n);
  {
    auto warmUp = NewStorage(withFile);
    WriteThenRead(*warmUp, paths);
    warmUp->SetReadOnly(true);
  }
  Times total;
  for (auto _ : state) {
    state.PauseTiming();
    auto storage = NewStorage(withFile);
    state.ResumeTiming();
    const Times times = WriteThenRead(*storage, paths);
    total.write += times.write;
    total.read += times.read;
    state.PauseTiming();
    storage->SetReadOnly(true);
    storage.reset();  // releasing is not what is measured here
    state.ResumeTiming();
  }
  Report(state, total, n);
}
BENCHMARK(BM_WriteThenRead)
    ->ArgNames({"n", "file"})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);

// Cold: one round on memory the process has not touched before (run it alone, first, to see the
// figure of a fresh process).
void BM_WriteThenReadCold(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  const std::vector<std::string> paths = Paths(n);
  Times total;
  for (auto _ : state) {
    auto storage = NewStorage(false);
    const Times times = WriteThenRead(*storage, paths);
    total.write += times.write;
    total.read += times.read;
    state.PauseTiming();
    storage.reset();
    state.ResumeTiming();
  }
  Report(state, total, n);
}
BENCHMARK(BM_WriteThenReadCold)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Existing values: a storage holding n entries of three values each, as a filter list does; one
// pass reads (or overwrites) i\\Name for every i in order, then one pass in a shuffled order,
// where no entry's folder is near the last one. Per operation, processor time.
std::unique_ptr<TAppXMLFileStorage> FilledStorage(const std::vector<std::string>& entries) {
  auto storage = NewStorage(false);
  for (const std::string& entry : entries) {
    storage->WriteString(entry + "\\Name", "Filter " + entry);
    storage->WriteString(entry + "\\Include", "*.tmp");
    storage->WriteString(entry + "\\Exclude", "");
  }
  return storage;
}

std::vector<std::string> ShuffledNamePaths(int n) {
  std::vector<std::string> paths = Paths(n);
  std::uint64_t state = 88172645463325252ULL;  // a fixed xorshift sequence: the same order each run
  for (std::size_t i = paths.size(); i > 1; --i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    std::swap(paths[i - 1], paths[state % i]);
  }
  return paths;
}

void BM_Existing(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  const bool write = state.range(1) != 0;
  const bool shuffled = state.range(2) != 0;
  std::vector<std::string> entries;
  for (int i = 0; i < n; ++i) entries.push_back(std::to_string(i));
  const std::vector<std::string> paths = shuffled ? ShuffledNamePaths(n) : Paths(n);
  auto storage = FilledStorage(entries);
  double spent = 0;
  std::size_t found = 0;
  const std::uint64_t allocationsBefore = allocations;
  for (auto _ : state) {
    const double start = ThreadNanoseconds();
    if (write) {
      for (const std::string& path : paths) storage->WriteString(path, "Filter x");
    } else {
      for (const std::string& path : paths) found += storage->ReadString(path, "").size();
    }
    spent += ThreadNanoseconds() - start;
  }
  benchmark::DoNotOptimize(found);
  if (!write && found == 0) std::abort();
  state.counters["ns_per_op"] = spent / (static_cast<double>(n) * static_cast<double>(state.iterations()));
  // The values read are short enough to be held in the returned string itself: a read that builds
  // its paths without allocating shows 0.
  state.counters["allocs_per_op"] = static_cast<double>(allocations - allocationsBefore) /
                                    (static_cast<double>(n) * static_cast<double>(state.iterations()));
  storage->SetReadOnly(true);
}
BENCHMARK(BM_Existing)
    ->ArgNames({"n", "write", "shuffled"})
    ->ArgsProduct({{100000, 1000000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  korvane::bench::KeepFreedMemory();  // see BM_WriteThenRead
  return korvane::bench::RunBenchmarks(argc, argv);
}
