#pragma once
// The segments of a storage path: the texts between its backslashes.

#include "platform/Text.h"

#include <string_view>

namespace korvane {

// Calls visit with each segment of path in order, empty ones included (a leading, doubled or
// trailing backslash gives one); stops as soon as visit returns false. Returns whether every
// segment was visited.
template <class Visit>
bool ForEachPathSegment(std::string_view path, Visit&& visit) {
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (!visit(path.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

// Whether joining path again would give it back unchanged: no empty segment, none of full stops
// only, and not white space alone. The empty path is normal.
inline bool IsNormalPath(std::string_view path) {
  if (path.empty()) return true;
  if (Trim(path).empty()) return false;
  return ForEachPathSegment(path, [](std::string_view piece) {
    return !piece.empty() && piece.find_first_not_of('.') != std::string_view::npos;
  });
}

}  // namespace korvane
