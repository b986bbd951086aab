#pragma once

#include <string>
#include <string_view>

#include "marbrook/io.h"

namespace marbrook {

// Converts every line of `in` until its end.
void ConvertBody(OutputFile& out, InputFile& in);

// Lines 1 to 6 of the document; `title` is UTF-8 and is written in CP932.
void WriteHtmlHeader(OutputFile& out, std::string_view title);
void WriteHtmlFooter(OutputFile& out);

// The whole document for the input read from `in`.
void ConvertDocument(OutputFile& out, InputFile& in, std::string_view title);

// True when both names lead to one existing file (device and inode).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace marbrook
