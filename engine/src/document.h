#pragma once

// The page around the converted lines: its head and its foot.

#include <cstdint>
#include <string>
#include <string_view>

#include "buffers.h"
#include "encoding.h"

namespace marbrook {

// The encoding a page is written in, for text in `encoding`: its own, or
// UTF-8 where asked or where the text is UTF-16.
const EncodingDescription& PageEncoding(Encoding encoding, bool utf8_page);

// Line 2 of every page, by which a page of this program is known.
const std::string& GeneratedComment();

// Whether `head`, the first bytes of a file, are those of a page of this
// program: its second line is GeneratedComment(), ended by CR LF (or LF,
// where an editor changed the page's line ends).
bool IsGeneratedPage(std::string_view head);

// Lines 1 to 6 of the document, after the page's prologue; `title` is
// UTF-8 and is written in the page's encoding.
void WriteHtmlHeader(OutputFile& out, std::string_view title, Encoding encoding, bool utf8_page = false);
void WriteHtmlFooter(OutputFile& out);

// The whole document for the input read from `in`, whose encoding the
// caller decided (and whose mark it took away), no UTF-16. Each returns how
// often a byte or more did not decode and became U+FFFD.
std::uint64_t ConvertDocument(OutputFile& out, InputFile& in, std::string_view title, Encoding encoding,
                              bool utf8_page = false);

// The same for the text that `text` gives, UTF-16 decoded as it is read.
std::uint64_t ConvertDocumentFrom(ByteSource& text, OutputFile& out, std::string_view title, Encoding encoding,
                                  bool utf8_page, std::size_t in_buffer);

// The whole document for `source`, whose encoding is decided first, as for
// an input that cannot be read twice.
std::uint64_t ConvertDocument(ByteSource& source, OutputFile& out, std::string_view title,
                              std::size_t in_buffer = InputFile::kDefaultBuffer, bool utf8_page = false);

}  // namespace marbrook
