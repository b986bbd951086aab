#pragma once

// The line conversion: the character rules over CP932 codes, and the
// conversion of one line or of every line of a body.

#include <cstdint>
#include <string>
#include <string_view>

#include "encoding.h"
#include "io.h"

namespace marbrook {

// A character's code in code page 932: the byte for a single-byte character,
// lead * 256 + trail read as a signed 16-bit number for a double-byte one.
using CharCode = std::int16_t;

bool IsUrlChar(CharCode c);
bool IsHalfKana(CharCode c);
// Whether `text` (CP932 bytes) begins with one of the five schemes.
bool IsUrlScheme(std::string_view text);
// The number of bytes from the start of `text` that are URL characters.
// URL characters are single bytes, so this is also their number.
std::size_t UrlLength(std::string_view text);
std::string MakeAnchor(std::string_view address);

// Reads one line of `in` (which must not be at its end) and writes it,
// converted and followed by "<br>", as one line of `out`.
void ConvertLine(OutputFile& out, InputFile& in);

// Converts every line of `in`, text in `encoding`, until its end.
void ConvertBody(OutputFile& out, InputFile& in, Encoding encoding = Encoding::kCp932);

}  // namespace marbrook
