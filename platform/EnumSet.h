#pragma once
// A set over an enumeration whose members are numbered 0..N-1 (N <= 64), stored as bits:
// member n is bit n.

#include <cstdint>
#include <initializer_list>

namespace korvane {

template <class E>
class TSet {
public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> members) {
    for (E m : members) Include(m);
  }
  static constexpr TSet FromBits(std::uint64_t bits) {
    TSet s;
    s.bits_ = bits;
    return s;
  }

  constexpr std::uint64_t Bits() const { return bits_; }
  constexpr bool Contains(E m) const { return (bits_ >> static_cast<unsigned>(m)) & 1U; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr TSet& Include(E m) {
    bits_ |= std::uint64_t{1} << static_cast<unsigned>(m);
    return *this;
  }
  constexpr TSet& Exclude(E m) {
    bits_ &= ~(std::uint64_t{1} << static_cast<unsigned>(m));
    return *this;
  }
  constexpr TSet& Set(E m, bool on) { return on ? Include(m) : Exclude(m); }

  friend constexpr TSet operator+(TSet a, TSet b) { return FromBits(a.bits_ | b.bits_); }
  friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(a.bits_ & ~b.bits_); }
  friend constexpr TSet operator*(TSet a, TSet b) { return FromBits(a.bits_ & b.bits_); }
  friend constexpr bool operator==(TSet a, TSet b) { return a.bits_ == b.bits_; }

private:
  std::uint64_t bits_ = 0;
};

}  // namespace korvane
