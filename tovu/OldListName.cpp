/*
 * The last dot, separator or colon decides: a dot is cut off with what follows it.
 */
#include "tovu/OldListName.h"

namespace korvane {

std::string OldListName(std::string_view ListFileName) {
  const auto last = ListFileName.find_last_of("./\\:");
  std::string result(ListFileName);
  if (last != std::string_view::npos && ListFileName[last] == '.') result.resize(last);
  result += ".old";
  return result;
}

}  // namespace korvane
