#pragma once
// MIME Base64 (RFC 2045): the 64-character alphabet with "=" padding, written in lines of at most
// 76 characters separated by CR LF, with no line break after the last line.

#include "platform/Export.h"

#include <string>
#include <string_view>

namespace korvane {

KORVANE_PLATFORM_EXPORT std::string EncodeBase64(std::string_view data);

// Decodes as RFC 2045 asks of a reader: characters outside the alphabet (line breaks included)
// are ignored and the data ends at the first "=". Trailing bits that make no whole byte are
// dropped, so any text decodes to some bytes and nothing raises.
KORVANE_PLATFORM_EXPORT std::string DecodeBase64(std::string_view text);

}  // namespace korvane
