#pragma once

#include <string>
#include <string_view>

namespace marbrook {

// The argument text of a Windows command line: what follows the program's
// own name (as Windows finds its end) and the blanks after it, neither split
// nor unquoted, except that a text wholly enclosed in one pair of double
// quotes loses them (Explorer quotes a dropped name that holds blanks).
std::wstring ArgumentText(std::wstring_view command_line);

}  // namespace marbrook
