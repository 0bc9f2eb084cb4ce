#pragma once
// The name of the previous version of a filter list, kept beside the list file.

#include <string>
#include <string_view>

namespace korvane {

// ListFileName with its extension replaced by ".old", or ".old" appended when it has none.
// The extension begins at the last dot that stands after every folder separator ('/', '\')
// and drive colon: C:\Data\filters.xml gives C:\Data\filters.old, /data.1/filters gives
// /data.1/filters.old.
std::string OldListName(std::string_view ListFileName);

}  // namespace korvane
