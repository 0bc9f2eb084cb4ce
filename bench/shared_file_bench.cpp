// What the shared mode of the file storage costs beside the plain one, on a settings file of
// 10^4 values (i\Name), side by side in one run, rounds interleaved:
//   - a one-key commit to an unchanged file against the plain Flush of the same change;
//   - a one-key commit after another writer committed one key (a second storage of this
//     process, whose commit is not timed) against the plain Flush;
//   - reading every value of an unchanged file, shared against plain.
// Commits are timed on the wall clock (they wait for the disk); reads in processor time.
//   shared_file_bench [values] [rounds] [folder]
#include "BenchCommon.h"
#include "xmlstorage/AppXMLStorage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using korvane::TAppXMLFileStorage;
using Clock = std::chrono::steady_clock;

std::unique_ptr<TAppXMLFileStorage> Open(const std::string& file, bool shared) {
  auto storage = std::make_unique<TAppXMLFileStorage>();
  storage->SetRootNodeName("Settings");
  storage->SetLocation(korvane::flCustom);
  storage->SetSharedFile(shared);
  storage->SetFileName(file);
  return storage;
}

void Fill(const std::string& file, int values) {
  auto storage = Open(file, false);
  for (int i = 0; i < values; ++i) storage->WriteString(std::to_string(i) + "\\Name", "*.tmp;*.bak;~*");
  storage->Flush();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int values = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 101;
  const std::filesystem::path folder =
      argc > 3 ? std::filesystem::path(argv[3]) : std::filesystem::temp_directory_path() / "korvane-shared-bench";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string plainFile = (folder / "plain.xml").string(), sharedFile = (folder / "shared.xml").string();
  Fill(plainFile, values);
  Fill(sharedFile, values);

  auto plain = Open(plainFile, false);
  auto shared = Open(sharedFile, true);
  auto other = Open(sharedFile, true);
  std::vector<std::string> paths;
  for (int i = 0; i < values; ++i) paths.push_back(std::to_string(i) + "\\Name");

  int stamp = 0;
  auto wall = [](const std::function<void()>& job) {
    const auto start = Clock::now();
    job();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  };
  auto readAll = [&](TAppXMLFileStorage& s) {
    const double start = korvane::bench::ThreadNanoseconds();
    std::size_t found = 0;
    for (const std::string& path : paths) found += s.ReadString(path, "").size();
    if (found != paths.size() * 14) std::abort();
    return (korvane::bench::ThreadNanoseconds() - start) / static_cast<double>(paths.size());
  };
  const std::vector<std::function<double()>> jobs = {
      [&] { return wall([&] { plain->WriteInteger("Stamp", ++stamp); plain->Flush(); }); },
      [&] { return wall([&] { shared->WriteInteger("Stamp", ++stamp); shared->Flush(); }); },
      [&] {
        other->WriteInteger("Other", ++stamp);
        other->Flush();
        return wall([&] { shared->WriteInteger("Stamp", ++stamp); shared->Flush(); });
      },
      [&] { return readAll(*plain); },
      [&] {
        // The other writer's commit above is taken in here first, untimed.
        shared->CheckForChanges();
        return readAll(*shared);
      },
  };
  std::vector<std::vector<double>> times(jobs.size());
  for (int round = 0; round < rounds; ++round)
    for (std::size_t k = 0; k < jobs.size(); ++k) {
      const std::size_t job = (k + static_cast<std::size_t>(round)) % jobs.size();
      const double t = jobs[job]();
      if (round > 0) times[job].push_back(t);  // the first round warms the caches
    }
  const double plainFlush = Median(times[0]), sharedCommit = Median(times[1]), mergedCommit = Median(times[2]);
  const double plainRead = Median(times[3]), sharedRead = Median(times[4]);
  std::printf("%d values, %d rounds, files in %s (medians)\n", values, rounds, folder.string().c_str());
  std::printf("plain Flush of one key                     %9.1f us\n", plainFlush);
  std::printf("shared commit of one key, file unchanged   %9.1f us  %.2fx plain (target <= 1.5x)\n", sharedCommit,
              sharedCommit / plainFlush);
  std::printf("shared commit after another writer's       %9.1f us  %.2fx plain (target <= 2x)\n", mergedCommit,
              mergedCommit / plainFlush);
  std::printf("plain read                                 %9.1f ns\n", plainRead);
  std::printf("shared read, file unchanged                %9.1f ns  %.2fx plain (target <= 1.2x)\n", sharedRead,
              sharedRead / plainRead);
  other->SetReadOnly(true);
  std::filesystem::remove_all(folder);
  return 0;
}
