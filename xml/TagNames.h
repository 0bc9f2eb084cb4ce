#pragma once
// Internal to the library and the XML storage: where the reader ends a tag name and which tags it
// reads back, for code that must know which element names read back as they were written.

#include "platform/Export.h"

#include <cstddef>
#include <string_view>

namespace korvane::xmldetail {

// How much of name the reader takes for a tag name: the bytes before the first white space,
// '/', ':' or '>' (all of name when it holds none).
std::size_t TagNameLength(std::string_view name);

// Whether the tag that the writer opens with "<" prefix ":" name (or "<" name without a prefix)
// reads back as an element of that prefix and name: each part runs to the end of a tag name, and
// the tag does not begin other markup, which at the top of the document (atTop) is "<!" and "<?"
// (prolog entries) and inside an element "<!--" and "<![CDATA[". False for an empty name: such an
// element writes no tag.
KORVANE_XML_EXPORT bool TagReadsBack(std::string_view prefix, std::string_view name, bool atTop);

}  // namespace korvane::xmldetail
