#include "platform/NameIndex.h"

namespace korvane {

std::uint32_t HashTextIgnoreCase(std::string_view text) {
  std::uint32_t hash = 2166136261U;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(UpCase(c));
    hash *= 16777619U;
  }
  // FNV leaves the low bits, which pick the slot, poorly mixed: finish with an avalanche.
  hash ^= hash >> 16;
  hash *= 0x7FEB352DU;
  hash ^= hash >> 15;
  hash *= 0x846CA68BU;
  hash ^= hash >> 16;
  return hash;
}

}  // namespace korvane
