#pragma once

// The character rules of the line conversion, over CP932 codes.

#include <cstdint>
#include <string>
#include <string_view>

namespace marbrook {

// A character's code in code page 932: the byte for a single-byte character,
// lead * 256 + trail read as a signed 16-bit number for a double-byte one.
using CharCode = std::int16_t;

bool IsUrlChar(CharCode c);
bool IsHalfKana(CharCode c);
// Whether `text` (CP932 bytes) begins with one of the five schemes.
bool IsUrlScheme(std::string_view text);
// The number of bytes from the start of `text` that are URL characters.
// URL characters are single bytes, so this is also their number.
std::size_t UrlLength(std::string_view text);
std::string MakeAnchor(std::string_view address);

// The five schemes, in the order they are tried.
inline constexpr std::string_view kSchemes[] = {"http://", "ftp://", "file://", "news:",
                                                "mailto:"};

}  // namespace marbrook
