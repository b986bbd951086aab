#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace marbrook {

// The argument text of a Windows command line: what follows the program's
// own name (as Windows finds its end) and the blanks after it, neither split
// nor unquoted, except that a text wholly enclosed in one pair of double
// quotes loses them (Explorer quotes a dropped name that holds blanks).
std::wstring ArgumentText(std::wstring_view command_line);

// The arguments of a Windows command line, the program's name left out,
// split as the system splits them (CommandLineToArgvW): at blanks outside
// double quotes, which go, as Explorer writes the names of several files.
std::vector<std::wstring> Arguments(const std::wstring& command_line);

}  // namespace marbrook
