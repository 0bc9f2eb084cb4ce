#pragma once
// Internal to the library and the XML storage: where the reader ends a tag name, for code that
// must know which element names read back as they were written.

#include "platform/Export.h"

#include <cstddef>
#include <string_view>

namespace korvane::xmldetail {

// How much of name the reader takes for a tag name: the bytes before the first white space,
// '/', ':' or '>' (all of name when it holds none).
KORVANE_XML_EXPORT std::size_t TagNameLength(std::string_view name);

}  // namespace korvane::xmldetail
