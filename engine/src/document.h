#pragma once

// The page around the converted lines: its head and its foot.

#include <string_view>

#include "io.h"

namespace marbrook {

// Lines 1 to 6 of the document; `title` is UTF-8 and is written in CP932.
void WriteHtmlHeader(OutputFile& out, std::string_view title);
void WriteHtmlFooter(OutputFile& out);

// The whole document for the input read from `in`.
void ConvertDocument(OutputFile& out, InputFile& in, std::string_view title);

}  // namespace marbrook
