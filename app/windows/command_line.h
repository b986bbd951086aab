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

// The folder the window starts in: `current`, unless that is the folder of
// the program `program` (where the Start menu's shortcut starts it, no place
// for the user's files, nor one a standard user may write in); then
// `documents`, the user's Documents, where there is one.
std::wstring WindowFolder(const std::wstring& current, const std::wstring& program, const std::wstring& documents);

}  // namespace marbrook
