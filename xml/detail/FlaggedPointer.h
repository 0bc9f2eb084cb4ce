#pragma once
// Internal to the model: a back reference and a flag in one word.

#include <cstdint>

namespace korvane::xmldetail {

// A pointer with a flag in its lowest bit (the objects pointed to are aligned to 8 bytes).
template <class T>
class TFlaggedPointer {
public:
  T* Pointer() const { return reinterpret_cast<T*>(bits_ & ~std::uintptr_t{1}); }
  bool Flag() const { return (bits_ & 1) != 0; }
  void Set(T* pointer, bool flag) { bits_ = reinterpret_cast<std::uintptr_t>(pointer) | (flag ? 1 : 0); }
  void SetPointer(T* pointer) { Set(pointer, Flag()); }

private:
  std::uintptr_t bits_ = 0;
};

}  // namespace korvane::xmldetail
