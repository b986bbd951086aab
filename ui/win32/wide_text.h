#pragma once

#include <string>
#include <string_view>

namespace marbrook::win32 {

// The window speaks UTF-16 to the system and UTF-8 to the engine.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace marbrook::win32
