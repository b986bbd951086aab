#pragma once

// The page around the converted lines: what a page of a text is made of,
// its head and its foot, and the whole document for an input.

#include <cstdint>
#include <string>
#include <string_view>

#include "buffers.h"
#include "encoding.h"
#include "scan/scan.h"

namespace marbrook {

// What a page of a text is made of, once the text's encoding is known: the
// encoding of the bytes the scan reads (UTF-16's text is decoded into UTF-8
// first), the page's encoding, which gives its head, and the kernel between
// them, for the page's kind (scan::Page) chosen where the conversion began.
struct PagePlan {
  const EncodingDescription& text;
  const EncodingDescription& page;
  scan::ConvertFn body;
};
// The page of text in `encoding` onto a page of `kind`: UTF-8 whatever is
// asked for text whose page is always UTF-8 (UTF-8, UTF-16), UTF-8 text's
// bytes that make no character copied on its own page and U+FFFD on a page
// in UTF-8.
PagePlan PlanFor(Encoding encoding, scan::Page kind = scan::Page::kOwn);

// Line 2 of every page, by which a page of this program is known.
const std::string& GeneratedComment();

// Whether `head`, the first bytes of a file, are those of a page of this
// program: its second line is GeneratedComment(), ended by CR LF (or LF,
// where an editor changed the page's line ends).
bool IsGeneratedPage(std::string_view head);

// Lines 1 to 6 of the document, after the page's prologue; `title` is
// UTF-8 and is written in the page's encoding.
void WriteHtmlHeader(OutputFile& out, std::string_view title, const EncodingDescription& page);
void WriteHtmlFooter(OutputFile& out);

// The whole document for the input read from `in`, the text the plan reads
// (its mark taken away, UTF-16 decoded). Each of these returns how often a
// byte or more did not decode and became U+FFFD.
std::uint64_t ConvertDocument(OutputFile& out, InputFile& in, std::string_view title, const PagePlan& plan);

// The same for the text in `encoding` that `text` gives, UTF-16 decoded as
// it is read, onto a page of `kind`.
std::uint64_t ConvertDocumentFrom(ByteSource& text, OutputFile& out, std::string_view title, Encoding encoding,
                                  scan::Page kind, std::size_t in_buffer);

// The whole document for `source`, whose encoding is decided first, as for
// an input that cannot be read twice.
std::uint64_t ConvertDocument(ByteSource& source, OutputFile& out, std::string_view title,
                              std::size_t in_buffer = InputFile::kDefaultBuffer, scan::Page kind = scan::Page::kOwn);

}  // namespace marbrook
