/*
 * Routes paths of one storage to others: an item pairs a root path with a target storage, and the
 * collection finds the item whose root lies above a given path. The setters check a new value
 * before storing it, so a refused one leaves the item as it was. Targets are not owned; the owner
 * storage registers for their free notifications, and RemoveStorage drops the items of a target.
 */
#include "storage/SubStorages.h"

#include "platform/Format.h"
#include "platform/Text.h"
#include "storage/AppStorage.h"
#include "storage/PathSegments.h"

namespace korvane {

TAppSubStorage::TAppSubStorage(TAppSubStorages& Collection) : TCollectionItem(Collection) {}

// The cast holds because the constructor accepts only a TAppSubStorages as the collection.
TAppSubStorages& TAppSubStorage::SubStorages() const { return static_cast<TAppSubStorages&>(Collection()); }

TCustomAppStorage& TAppSubStorage::OwnerStorage() const { return SubStorages().OwnerStorage(); }

void TAppSubStorage::SetRootPath(std::string_view Value) {
  std::string normalised = TCustomAppStorage::JoinPaths({Value});
  if (normalised == rootPath_) return;
  // Passing its own Index keeps the item's present root from blocking a change such as "A" to
  // "A\B".
  if (!SubStorages().RootPathIsFree(normalised, Index()))
    throw EQuilAppStorageError(Format("'%s' is not a unique root path", {normalised}));
  rootPath_ = std::move(normalised);
}

void TAppSubStorage::SetAppStorage(TCustomAppStorage* Value) {
  if (Value == appStorage_) return;
  TCustomAppStorage& owner = OwnerStorage();
  if (Value != nullptr && (Value == &owner || Value->ReachesStorage(&owner)))
    throw EQuilAppStorageError("Circular reference of storages");
  TCustomAppStorage* old = appStorage_;
  appStorage_ = Value;
  appComponent_ = Value;
  if (old != nullptr) {
    // Another item may still route to the old storage; it must go on hearing of its end.
    bool stillUsed = false;
    // appStorage_ already holds Value here, so only other items can still match old.
    for (int i = 0; i < SubStorages().Count(); ++i)
      if (SubStorages().Items(i).appStorage_ == old) stillUsed = true;
    if (!stillUsed) owner.RemoveFreeNotification(*old);
  }
  if (Value != nullptr) owner.FreeNotification(*Value);
}

std::string TAppSubStorage::DisplayName() const {
  if (!rootPath_.empty() && appStorage_ != nullptr) return "\\" + rootPath_ + "=" + appStorage_->Name();
  return TCollectionItem::DisplayName();
}

TAppSubStorages::TAppSubStorages(TCustomAppStorage& Owner) : TOwnedCollection(&Owner), ownerStorage_(&Owner) {}

std::unique_ptr<TCollectionItem> TAppSubStorages::NewItem() { return std::make_unique<TAppSubStorage>(*this); }

TAppSubStorage* TAppSubStorages::MatchSubStorage(std::string_view Path, int SkipIndex) const {
  // Routing hands over normalised paths, which are matched as they are; anything else is
  // normalised first.
  if (Count() == 0) return nullptr;
  std::string_view path = Path;
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  // Declared outside the if because path may view this string until the loop ends.
  std::string normalised;
  if (!IsNormalPath(path)) {
    normalised = TCustomAppStorage::JoinPaths({Path});
    path = normalised;
  }
  TAppSubStorage* best = nullptr;
  for (int i = 0; i < Count(); ++i) {
    if (i == SkipIndex) continue;
    TAppSubStorage& item = Items(i);
    const std::string& root = item.RootPath();
    // The size test guards the index, and the separator test keeps root "App" from matching
    // "Apple\X". An empty root matches nothing, since path has no leading backslash.
    if (root.size() >= path.size() || path[root.size()] != '\\') continue;
    if (!SameText(path.substr(0, root.size()), root)) continue;
    if (best == nullptr || root.size() > best->RootPath().size()) best = &item;
  }
  return best;
}

bool TAppSubStorages::RootPathIsFree(std::string_view Path, int SkipIndex) const {
  std::string probe = TCustomAppStorage::JoinPaths({Path});
  // Matching finds only roots strictly above a path, so a made-up child lets an equal root count
  // too: "A\B" becomes "A\B\*", which roots "A" and "A\B" match but "A\B\C" does not.
  probe += "\\*";
  return MatchSubStorage(probe, SkipIndex) == nullptr;
}

void TAppSubStorages::RemoveStorage(const TComponent* Storage) {
  if (Storage == nullptr) return;
  // Going backwards, a deletion shifts only items already visited.
  for (int i = Count() - 1; i >= 0; --i)
    if (Items(i).appComponent_ == Storage) Delete(i);
}

}  // namespace korvane
