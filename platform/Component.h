#pragma once
// The component framework: persistent objects that can be copied from one another, and
// components that have an owner and a name, know when they are being loaded, and tell each other
// when they go away.

#include "platform/Export.h"

#include <memory>
#include <string>
#include <vector>

namespace korvane {

// The base of objects that can take over the state of another object.
class KORVANE_PLATFORM_EXPORT TPersistent {
public:
  virtual ~TPersistent() = default;
  TPersistent() = default;
  TPersistent(const TPersistent&) = delete;
  TPersistent& operator=(const TPersistent&) = delete;

  // Copies Source into this object. The default asks Source to copy itself here and, when it
  // cannot either, raises EConvertError "Cannot assign a %s to a %s".
  virtual void Assign(const TPersistent& Source);
  virtual const char* ClassName() const { return "TPersistent"; }

protected:
  // Copies this object into Dest; the default refuses.
  virtual void AssignTo(TPersistent& Dest) const;
  [[noreturn]] void AssignError(const TPersistent* Source) const;
};

enum class TOperation { opInsert, opRemove };

class KORVANE_PLATFORM_EXPORT TComponent : public TPersistent {
public:
  TComponent() = default;
  ~TComponent() override;

  const char* ClassName() const override { return "TComponent"; }

  // The owner releases what it owns: a component is given to its owner with Own() (or made there
  // with Create()), and the owner's list holds it from then on.
  TComponent* Owner() const { return owner_; }
  template <class T, class... Args>
  T& Create(Args&&... args) {
    return Own(std::make_unique<T>(std::forward<Args>(args)...));
  }
  template <class T>
  T& Own(std::unique_ptr<T> component) {
    T& result = *component;
    InsertComponent(std::unique_ptr<TComponent>(std::move(component)));
    return result;
  }
  // Gives an owned component back to the caller, who then owns it.
  std::unique_ptr<TComponent> RemoveComponent(TComponent& component);
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& value) { name_ = value; }

  // Component state.
  bool IsLoading() const { return loading_; }
  bool IsDesigning() const { return designing_; }
  bool IsDestroying() const { return destroying_; }
  void SetDesigning(bool value) { designing_ = value; }

  // Loading published properties as a stream would: BeginLoading, set the properties,
  // EndLoading, which runs Loaded.
  void BeginLoading() { loading_ = true; }
  void EndLoading();

  // Asks to be told (Notification with opRemove) when component goes away; both directions.
  void FreeNotification(TComponent& component);
  void RemoveFreeNotification(TComponent& component);

protected:
  // Runs once the properties are loaded.
  virtual void Loaded() {}
  // Tells this component that another one was inserted into or removed from its owner, or that
  // a component it asked about goes away.
  virtual void Notification(TComponent& component, TOperation operation);

private:
  void InsertComponent(std::unique_ptr<TComponent> component);
  void NotifyAll(TComponent& component, TOperation operation);

  TComponent* owner_ = nullptr;
  std::string name_;
  std::vector<std::unique_ptr<TComponent>> components_;
  std::vector<TComponent*> freeNotifies_;
  bool loading_ = false;
  bool designing_ = false;
  bool destroying_ = false;
};

}  // namespace korvane
