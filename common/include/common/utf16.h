#pragma once

// Windows only. Names and texts are UTF-8 inside the program and UTF-16 at
// the Windows API.

#include <string>
#include <string_view>

namespace marbrook {

std::string ToUtf8(std::wstring_view utf16);
std::wstring ToUtf16(std::string_view utf8);

}  // namespace marbrook
