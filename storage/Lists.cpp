// Recognising lists: a folder with a Count value, items named "Item" and a digit.

#include "storage/AppStorage.h"

#include "platform/Text.h"

namespace korvane {

bool TCustomAppStorage::ListExists(std::string_view P) {
  std::string path(P);
  if (path.empty() || path.back() != '\\') path += '\\';
  path += "Count";
  return ValueExists(path);
}

bool TCustomAppStorage::IsListItemName(std::string_view Name) {
  return Name.size() >= 5 && SameText(Name.substr(0, 4), "Item") && Name[4] >= '0' && Name[4] <= '9';
}

}  // namespace korvane
