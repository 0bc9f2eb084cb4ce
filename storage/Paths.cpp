// Path syntax: the normalising join, the expansion to full key paths and the routing to
// sub-storages. The join writes straight into the text it returns, so joining and routing cost no
// allocation beyond their results.

#include "storage/AppStorage.h"
#include "storage/PathSegments.h"

#include "platform/Text.h"

namespace korvane {

namespace {

bool AllFullStops(std::string_view piece) { return piece.find_first_not_of('.') == std::string_view::npos; }

}  // namespace

void TCustomAppStorage::AppendJoinedPaths(std::string& Result, std::span<const std::string_view> Parts) {
  if (Parts.empty()) return;
  // An absolute part after the first discards everything before it.
  std::size_t start = Parts.size() - 1;
  while (start > 0 && (Parts[start].empty() || Parts[start].front() != '\\')) --start;

  const std::size_t base = Result.size();
  std::size_t total = 0;
  for (std::size_t i = start; i < Parts.size(); ++i) total += Parts[i].size() + 1;
  Result.reserve(base + total);

  for (std::size_t i = start; i < Parts.size(); ++i) {
    ForEachPathSegment(Parts[i], [&](std::string_view piece) {
      if (piece.empty()) return true;
      if (AllFullStops(piece)) {
        // n full stops step back n - 1 segments, as many as there are.
        for (std::size_t back = piece.size() - 1; back > 0 && Result.size() > base; --back) {
          const std::size_t cut = Result.rfind('\\');
          Result.resize(cut == std::string::npos || cut < base ? base : cut);
        }
        return true;
      }
      if (Result.size() > base) Result += '\\';
      Result.append(piece);
      return true;
    });
  }
  if (Trim(std::string_view(Result).substr(base)).empty()) Result.resize(base);
}

std::string TCustomAppStorage::JoinPaths(std::span<const std::string_view> Parts) {
  std::string result;
  AppendJoinedPaths(result, Parts);
  return result;
}

std::string TCustomAppStorage::JoinPaths(std::initializer_list<std::string_view> Parts) {
  return JoinPaths(std::span<const std::string_view>(Parts.begin(), Parts.size()));
}

std::string TCustomAppStorage::ExpandPath(std::string_view P) const {
  std::string result;
  AssignExpandedPath(result, P);
  return result;
}

void TCustomAppStorage::AssignExpandedPath(std::string& Result, std::string_view P) const {
  // An absolute path in normal form, as routing hands over, is put after BasePath as it is.
  if (!P.empty() && P.front() == '\\' && IsNormalPath(P.substr(1))) {
    Result.assign(basePath_).append(basePath_.empty() ? P.substr(1) : P);
    return;
  }
  const std::string_view parts[] = {currentPath_, P};
  Result.reserve(basePath_.size() + currentPath_.size() + P.size() + 3);
  Result.assign(basePath_);
  Result += '\\';
  AppendJoinedPaths(Result, parts);
  // Only the separator added above can lead: BasePath is normalised.
  if (basePath_.empty()) Result.erase(0, 1);
}

void TCustomAppStorage::SplitPath(std::string_view P, std::string& Key, std::string& ValueName) const {
  ValueName.clear();
  AssignExpandedPath(Key, P);
  const std::size_t split = Key.rfind('\\');
  if (split == std::string::npos) {
    ValueName.swap(Key);
    Key.clear();
    return;
  }
  ValueName.assign(Key, split + 1, std::string::npos);
  Key.resize(split);
}

void TCustomAppStorage::ResolvePath(std::string_view Path, TCustomAppStorage*& Target, std::string& TargetPath) {
  const std::string_view parts[] = {currentPath_, Path};
  TargetPath.clear();
  TargetPath.reserve(currentPath_.size() + Path.size() + 2);
  TargetPath += '\\';
  AppendJoinedPaths(TargetPath, parts);
  Target = this;

  const TAppSubStorage* item = subStorages_->MatchSubStorage(TargetPath, -1);
  if (item == nullptr || item->AppStorage() == nullptr) return;
  // TargetPath is "\<root>\<rest>" with <rest> already normalised: taking off "\<root>" leaves
  // "\<rest>", which is what joining it again would give.
  Target = item->AppStorage();
  TargetPath.erase(0, item->RootPath().size() + 1);
  if (Trim(std::string_view(TargetPath).substr(1)).empty()) {
    TargetPath.assign(1, '\\');
    throw EQuilAppStorageError("Invalid path");
  }
}

}  // namespace korvane
