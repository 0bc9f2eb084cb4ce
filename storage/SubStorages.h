#pragma once
// Sub-storages: parts of a storage's path tree that are kept by other storages. A path below an
// item's root path is handed to the item's storage, with the root path taken off.

#include "platform/Collection.h"
#include "platform/Export.h"

#include <string>
#include <string_view>

namespace korvane {

class TCustomAppStorage;
class TAppSubStorages;

class KORVANE_STORAGE_EXPORT TAppSubStorage : public TCollectionItem {
public:
  explicit TAppSubStorage(TAppSubStorages& Collection);
  const char* ClassName() const override { return "TAppSubStorage"; }

  // Normalised: no leading or trailing backslash.
  const std::string& RootPath() const { return rootPath_; }
  // Raises EQuilAppStorageError "'%s' is not a unique root path" when another item's root path
  // equals the new one or lies above it; the old root path stays.
  void SetRootPath(std::string_view Value);

  // Not owned. The owner storage is told when it goes away and drops the item.
  TCustomAppStorage* AppStorage() const { return appStorage_; }
  // Raises EQuilAppStorageError "Circular reference of storages" for the owner storage itself or
  // a storage that reaches it; the old reference stays.
  void SetAppStorage(TCustomAppStorage* Value);

  // The storage that owns this item's collection.
  TCustomAppStorage& OwnerStorage() const;
  TAppSubStorages& SubStorages() const;

  // "\<root path>=<storage name>" when both are set.
  std::string DisplayName() const override;

private:
  std::string rootPath_;
  TCustomAppStorage* appStorage_ = nullptr;
  // The same object as a component, taken while it was whole: removal notices arrive while the
  // storage is being destroyed, when only its component part is left to compare with.
  const TComponent* appComponent_ = nullptr;
  friend class TAppSubStorages;
};

class KORVANE_STORAGE_EXPORT TAppSubStorages : public TOwnedCollection {
public:
  explicit TAppSubStorages(TCustomAppStorage& Owner);
  const char* ClassName() const override { return "TAppSubStorages"; }

  TCustomAppStorage& OwnerStorage() const { return *ownerStorage_; }
  TAppSubStorage& Items(int Index) const { return static_cast<TAppSubStorage&>(TCollection::Items(Index)); }
  TAppSubStorage& Add() { return static_cast<TAppSubStorage&>(TCollection::Add()); }

  // The item whose root path lies above Path (longest root path first, then the lowest index),
  // skipping the item at SkipIndex; nullptr when none does. Root paths compare without regard to
  // ASCII case; a path equal to a root path is not below it.
  TAppSubStorage* MatchSubStorage(std::string_view Path, int SkipIndex = -1) const;
  // Whether Path may become the root path of the item at SkipIndex: no other item's root path
  // equals it or lies above it.
  bool RootPathIsFree(std::string_view Path, int SkipIndex = -1) const;
  // Deletes every item that refers to Storage, last to first.
  void RemoveStorage(const TComponent* Storage);

protected:
  std::unique_ptr<TCollectionItem> NewItem() override;

private:
  TCustomAppStorage* ownerStorage_;
};

}  // namespace korvane
