#pragma once

// The page around the converted lines: its head and its foot.

#include <string_view>

#include "encoding.h"
#include "io.h"

namespace marbrook {

// Lines 1 to 6 of the document; `title` is UTF-8 and is written in the
// page's encoding. A UTF-8 page begins with the byte-order mark, so that a
// browser reads it right without a character-set line.
void WriteHtmlHeader(OutputFile& out, std::string_view title, Encoding encoding = Encoding::kCp932);
void WriteHtmlFooter(OutputFile& out);

// The whole document for the input read from `in`, whose encoding the
// caller decided (and whose byte-order mark it took away).
void ConvertDocument(OutputFile& out, InputFile& in, std::string_view title, Encoding encoding = Encoding::kCp932);

// The whole document for `source`, whose encoding is decided first, as for
// an input that cannot be read twice.
void ConvertDocument(ByteSource& source, OutputFile& out, std::string_view title,
                     std::size_t in_buffer = InputFile::kDefaultBuffer);

}  // namespace marbrook
