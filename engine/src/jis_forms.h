#pragma once

// A character's code page 932 and EUC-JP forms from the WHATWG index
// tables, as the GNU C library's converters give them: for a platform
// without those converters, whose titles must read as the Linux program's.

#include <string>

namespace marbrook {

// Appends the form of `code` (U+0080 and above) and returns true; false,
// appending nothing, where the encoding has none.
bool AppendCp932Form(char32_t code, std::string& out);
bool AppendEucJpForm(char32_t code, std::string& out);

}  // namespace marbrook
