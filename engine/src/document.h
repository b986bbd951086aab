#pragma once

// The page around the converted lines: its head and its foot.

#include <string_view>

#include "buffers.h"
#include "encoding.h"

namespace marbrook {

// Lines 1 to 6 of the document, after the encoding's prologue; `title` is
// UTF-8 and is written in the page's encoding.
void WriteHtmlHeader(OutputFile& out, std::string_view title, Encoding encoding);
void WriteHtmlFooter(OutputFile& out);

// The whole document for the input read from `in`, whose encoding the
// caller decided (and whose mark it took away).
void ConvertDocument(OutputFile& out, InputFile& in, std::string_view title, Encoding encoding);

// The whole document for `source`, whose encoding is decided first, as for
// an input that cannot be read twice.
void ConvertDocument(ByteSource& source, OutputFile& out, std::string_view title,
                     std::size_t in_buffer = InputFile::kDefaultBuffer);

}  // namespace marbrook
