#pragma once

// The promises that the conversion keeps for every input, as checks that the
// fuzzer and the regression tests share.

#include <string>
#include <string_view>
#include <vector>

#include "marbrook/engine.h"

namespace marbrook::fuzz {

// The title that the checks convert with.
inline constexpr std::string_view kTitle = "fuzz.html";

// Converts `input` with the engine, whole and in pieces of several sizes
// through small buffers, and checks the document against every promise and
// against the reference converter. Returns one line for each broken promise;
// none when all hold.
std::vector<std::string> CheckConversion(std::string_view input);

// Converts the body of `input` in small pieces cut at line ends, on two
// threads, as a large file's; returns what differs from the reference's
// body, or "".
std::string CheckConversionInPieces(std::string_view input);

// Converts `input` in `encoding` (EUC-JP or ISO-2022-JP), whatever its
// decision, on every scan path, whole, through small buffers and in pieces,
// and holds each page and body against the reference converter's. Returns
// one line for each difference.
std::vector<std::string> CheckConversionAs(std::string_view input, Encoding encoding);

// Converts `input` in `encoding` (UTF-8, CP932, EUC-JP or ISO-2022-JP) onto
// a UTF-8 page, on every scan path, whole, through small buffers and in
// pieces, and holds each page and body against the portable scan's whole
// page, which keeps the document's promises and is well-formed UTF-8.
// Returns one line for each difference.
std::vector<std::string> CheckUtf8Page(std::string_view input, Encoding encoding);

// The page's name for the first line of `input` (its first 64 bytes) as a
// file's name: a name of its own in the file's folder, ending in ".html",
// and the name itself where the file's name is it with one extension more.
// Returns one line for each broken promise.
std::vector<std::string> CheckPageName(std::string_view input);

// Converts a short text with the first 64 bytes of `input` as its title
// (UTF-8, or bytes that are not) onto a page in each encoding, and checks
// that each keeps the document's promises: its title is text alone, with no
// markup, an "&" only as an escape or a reference, and no control
// character; a title of ASCII is written as the reference converter writes
// it. Returns one line for each broken promise.
std::vector<std::string> CheckTitle(std::string_view input);

// The promises that a document keeps on its own, for the input it came from:
// n + 8 lines each ending in CR LF, the head and foot, a title of text
// alone (CheckTitle), no "<", ">" or "&"
// in a body line outside an escape or an anchor, and anchors whose target is
// an address that starts with a scheme and holds no quote, "<", ">",
// control character, blank or byte of 0x80 and above.
std::vector<std::string> CheckDocument(std::string_view input, std::string_view document);

}  // namespace marbrook::fuzz
