#pragma once
/// \file
/// A set over an enumeration whose members are numbered 0..N-1 (N <= 64), stored as bits:
/// member n is bit n.

#include <cstdint>
#include <initializer_list>

namespace korvane {

/// A set of members of the enumeration E, a value type of 64 bits.
template <class E>
class TSet {
public:
  /// The empty set.
  constexpr TSet() = default;
  /// The set of the given members.
  constexpr TSet(std::initializer_list<E> members) {
    for (E m : members) Include(m);
  }
  /// The set whose members are the bits set in bits.
  static constexpr TSet FromBits(std::uint64_t bits) {
    TSet s;
    s.bits_ = bits;
    return s;
  }

  /// The members as bits: member n is bit n.
  constexpr std::uint64_t Bits() const { return bits_; }
  /// Whether m is a member.
  constexpr bool Contains(E m) const { return (bits_ >> static_cast<unsigned>(m)) & 1U; }
  /// Whether the set has no members.
  constexpr bool Empty() const { return bits_ == 0; }
  /// Adds m; returns this set.
  constexpr TSet& Include(E m) {
    bits_ |= std::uint64_t{1} << static_cast<unsigned>(m);
    return *this;
  }
  /// Removes m; returns this set.
  constexpr TSet& Exclude(E m) {
    bits_ &= ~(std::uint64_t{1} << static_cast<unsigned>(m));
    return *this;
  }
  /// Adds m when on, else removes it; returns this set.
  constexpr TSet& Set(E m, bool on) { return on ? Include(m) : Exclude(m); }

  /// The union.
  friend constexpr TSet operator+(TSet a, TSet b) { return FromBits(a.bits_ | b.bits_); }
  /// The members of a that are not in b.
  friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(a.bits_ & ~b.bits_); }
  /// The intersection.
  friend constexpr TSet operator*(TSet a, TSet b) { return FromBits(a.bits_ & b.bits_); }
  /// Whether both sets have the same members.
  friend constexpr bool operator==(TSet a, TSet b) { return a.bits_ == b.bits_; }

private:
  std::uint64_t bits_ = 0;
};

}  // namespace korvane
