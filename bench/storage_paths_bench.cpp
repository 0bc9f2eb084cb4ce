// Cost of paths in the storage component: the normalising join, routing to sub-storages, and a
// whole ReadString of a three-segment path through the in-memory backend, with and without three
// sub-storages. Every benchmark also reports heap allocations per iteration, counted by the
// replaced global operator new below; these figures are warm, in-process.

#include "../tests/storage/MemoryStorage.h"
#include "BenchCommon.h"

#include <cstdlib>
#include <new>

namespace {
std::size_t g_allocations = 0;

// Out of line, so that the compiler does not pair a new-expression with the free inside.
[[gnu::noinline]] void* Allocate(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void Release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }

namespace {

using korvane::TCustomAppStorage;
using korvane::testing::TMemoryStorage;

constexpr const char* kPath = "Section\\Entry12\\DisplayName";

// Reports allocations per iteration of the loop that ran.
class AllocationCounter {
public:
  explicit AllocationCounter(benchmark::State& state) : state_(state), start_(g_allocations) {}
  ~AllocationCounter() {
    state_.counters["allocs/iter"] =
        static_cast<double>(g_allocations - start_) / static_cast<double>(state_.iterations());
  }

private:
  benchmark::State& state_;
  std::size_t start_;
};

// A main storage with the value below kPath and the given number of sub-storages. With routed
// set, the last root path is "Section", so kPath goes to that sub-storage as \Entry12\DisplayName.
struct Fixture {
  Fixture(int subCount, bool routed) {
    main.SetBasePath("Configuration");
    const char* roots[] = {"Alpha", "Beta\\Gamma", routed ? "Section" : "Delta"};
    for (int i = 0; i < subCount; ++i) {
      subs[i].SetBasePath("Configuration");
      korvane::TAppSubStorage& item = main.SubStorages().Add();
      item.SetRootPath(roots[i]);
      item.SetAppStorage(&subs[i]);
    }
    main.WriteString(kPath, "a filter entry name of ordinary length");
  }
  TMemoryStorage subs[3];
  TMemoryStorage main;
};

void BM_JoinPaths(benchmark::State& state) {
  AllocationCounter counter(state);
  for (auto _ : state) {
    std::string joined = TCustomAppStorage::JoinPaths({"", kPath});
    benchmark::DoNotOptimize(joined);
  }
}
BENCHMARK(BM_JoinPaths);

void BM_JoinPathsWithSteps(benchmark::State& state) {
  AllocationCounter counter(state);
  for (auto _ : state) {
    std::string joined = TCustomAppStorage::JoinPaths({"Section\\Old\\Deeper", "...\\Entry12\\.\\DisplayName"});
    benchmark::DoNotOptimize(joined);
  }
}
BENCHMARK(BM_JoinPathsWithSteps);

// Routing alone, into a reused target path: the join writes into its result and matching works
// in place, so once the text has its capacity nothing is allocated.
void BM_ResolvePath(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)), state.range(1) != 0);
  TCustomAppStorage* target = nullptr;
  std::string targetPath;
  AllocationCounter counter(state);
  for (auto _ : state) {
    fixture.main.ResolvePath(kPath, target, targetPath);
    benchmark::DoNotOptimize(target);
    benchmark::DoNotOptimize(targetPath);
  }
}
BENCHMARK(BM_ResolvePath)->ArgNames({"subs", "routed"})->Args({0, 0})->Args({3, 0})->Args({3, 1});

void BM_ReadString(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)), state.range(1) != 0);
  AllocationCounter counter(state);
  for (auto _ : state) {
    std::string value = fixture.main.ReadString(kPath, "");
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_ReadString)->ArgNames({"subs", "routed"})->Args({0, 0})->Args({3, 0})->Args({3, 1});

// The pieces of a ReadString on the backend side, for the breakdown.
void BM_ExpandPath(benchmark::State& state) {
  Fixture fixture(0, false);
  AllocationCounter counter(state);
  for (auto _ : state) {
    std::string full = fixture.main.ExpandPath("\\Section\\Entry12\\DisplayName");
    benchmark::DoNotOptimize(full);
  }
}
BENCHMARK(BM_ExpandPath);

void BM_ValueExists(benchmark::State& state) {
  Fixture fixture(0, false);
  AllocationCounter counter(state);
  for (auto _ : state) benchmark::DoNotOptimize(fixture.main.ValueExists("\\Section\\Entry12\\DisplayName"));
}
BENCHMARK(BM_ValueExists);

}  // namespace

int main(int argc, char** argv) { return korvane::bench::RunBenchmarks(argc, argv); }
