#pragma once
/// \file
/// Sub-storages: parts of a storage's path tree that are kept by other storages. A path below an
/// item's root path is handed to the item's storage, with the root path taken off.

#include "platform/Collection.h"
#include "platform/Export.h"

#include <string>
#include <string_view>

namespace korvane {

class TCustomAppStorage;
class TAppSubStorages;

/// One sub-storage: the part of the owner storage's tree below RootPath, kept by AppStorage.
class KORVANE_STORAGE_EXPORT TAppSubStorage : public TCollectionItem {
public:
  /// An item of Collection with no root path and no storage; TAppSubStorages::Add makes them.
  explicit TAppSubStorage(TAppSubStorages& Collection);
  const char* ClassName() const override { return "TAppSubStorage"; }

  /// The path of the owner storage below which AppStorage keeps the tree. Normalised: no leading
  /// or trailing backslash.
  const std::string& RootPath() const { return rootPath_; }
  /// Raises EQuilAppStorageError "'%s' is not a unique root path" when another item's root path
  /// equals the new one or lies above it; the old root path stays.
  void SetRootPath(std::string_view Value);

  /// The storage that keeps the part. Not owned. The owner storage is told when it goes away and
  /// drops the item.
  TCustomAppStorage* AppStorage() const { return appStorage_; }
  /// Raises EQuilAppStorageError "Circular reference of storages" for the owner storage itself or
  /// a storage that reaches it; the old reference stays.
  void SetAppStorage(TCustomAppStorage* Value);

  /// The storage that owns this item's collection.
  TCustomAppStorage& OwnerStorage() const;
  /// The collection that holds this item.
  TAppSubStorages& SubStorages() const;

  /// "\<root path>=<storage name>" when both are set.
  std::string DisplayName() const override;

private:
  std::string rootPath_;
  TCustomAppStorage* appStorage_ = nullptr;
  // The same object as a component, taken while it was whole: removal notices arrive while the
  // storage is being destroyed, when only its component part is left to compare with.
  const TComponent* appComponent_ = nullptr;
  friend class TAppSubStorages;
};

/// The sub-storages of a storage, which owns the collection; the collection owns its items.
class KORVANE_STORAGE_EXPORT TAppSubStorages : public TOwnedCollection {
public:
  /// An empty collection of Owner's; every storage makes its own.
  explicit TAppSubStorages(TCustomAppStorage& Owner);
  const char* ClassName() const override { return "TAppSubStorages"; }

  /// The storage that owns the collection. A back reference.
  TCustomAppStorage& OwnerStorage() const { return *ownerStorage_; }
  /// The item at Index; raises EListError outside the collection.
  TAppSubStorage& Items(int Index) const { return static_cast<TAppSubStorage&>(TCollection::Items(Index)); }
  /// Appends a new item, with no root path and no storage yet; the collection owns it.
  TAppSubStorage& Add() { return static_cast<TAppSubStorage&>(TCollection::Add()); }

  /// The item whose root path lies above Path (longest root path first, then the lowest index),
  /// skipping the item at SkipIndex; nullptr when none does. Root paths compare without regard to
  /// ASCII case; a path equal to a root path is not below it.
  TAppSubStorage* MatchSubStorage(std::string_view Path, int SkipIndex = -1) const;
  /// Whether Path may become the root path of the item at SkipIndex: no other item's root path
  /// equals it or lies above it.
  bool RootPathIsFree(std::string_view Path, int SkipIndex = -1) const;
  /// Deletes every item that refers to Storage, last to first.
  void RemoveStorage(const TComponent* Storage);

protected:
  std::unique_ptr<TCollectionItem> NewItem() override;

private:
  TCustomAppStorage* ownerStorage_;
};

}  // namespace korvane
