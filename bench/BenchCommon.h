#pragma once
// What the benchmark programs share: the peer libraries they compare against, the heap settings
// that make figures warm, the processor time of this thread, interleaved rounds, and the run that
// main() makes.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// The peers bench/setup.sh installs; CMake tells which are there (KORVANE_HAVE_<PEER>).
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

namespace korvane::bench {

// Warm means warm for every library: freed memory stays in the heap for the next round instead
// of going back to the system, which would make each round pay for touching fresh pages (on these
// machines that costs more than most of what is measured), by an amount that depends on what ran
// before. glibc keeps blocks of up to 32 MiB at most; with everyBlock, every block comes from the
// heap, so that the larger ones are kept too.
inline void KeepFreedMemory(bool everyBlock = false) {
  if (everyBlock) mallopt(M_MMAP_MAX, 0);
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);  // the largest the heap accepts
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

// And every library meets the same heap, whatever ran before it: one that has grown once to more
// than any round takes (768 MiB), every page of it touched. Call after KeepFreedMemory.
inline void GrowHeap() {
  std::vector<std::unique_ptr<char[]>> blocks;
  for (int i = 0; i < 48; ++i) {
    blocks.emplace_back(new char[16 * 1024 * 1024]);
    std::memset(blocks.back().get(), 1, 16 * 1024 * 1024);
  }
}

// This thread's processor time (user and system, so page faults count): the machines that run
// the benchmarks are shared, and wall time there measures the neighbours as much as the code.
inline double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

inline double ThreadNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// Interleaved rounds: each job runs once per round, in an order that turns by one from round to
// round, so that a change of the machine's speed during the run (shared hosts drift by tens of
// per cent over seconds) meets every job alike. Gives each job's median processor time.
inline std::vector<double> InterleavedMedians(const std::vector<std::function<void()>>& jobs, int rounds) {
  std::vector<std::vector<double>> times(jobs.size());
  for (int round = 0; round < rounds; ++round)
    for (std::size_t k = 0; k < jobs.size(); ++k) {
      const std::size_t job = (k + static_cast<std::size_t>(round)) % jobs.size();
      const double start = ThreadSeconds();
      jobs[job]();
      times[job].push_back(ThreadSeconds() - start);
    }
  std::vector<double> medians;
  for (std::vector<double>& runs : times) {
    std::sort(runs.begin(), runs.end());
    medians.push_back(runs.empty() ? 0 : runs[runs.size() / 2]);
  }
  return medians;
}

// Rounds for a document of the given entries: about as many parses or writes as a second takes.
inline int RoundsFor(int entries) { return entries <= 10000 ? 101 : entries <= 100000 ? 21 : 5; }

// What main() does once its settings are made: runs every benchmark registered, through reporter
// when one is given (else the console's), and returns main's result.
inline int RunBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (reporter != nullptr)
    benchmark::RunSpecifiedBenchmarks(reporter);
  else
    benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace korvane::bench
