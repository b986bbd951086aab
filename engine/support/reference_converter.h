#pragma once

// A slow converter written straight from the character rules: the input is
// cut into lines, every line into characters with their codes (code page 932
// or Unicode, as the file's encoding is decided), and every character is
// treated by the first class it belongs to. It shares no code with the
// engine, so tests, the fuzzer and benchmarks can hold the engine's output
// against it byte for byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marbrook::reference {

// One character of a line: its bytes in the input and its code, read as a
// signed 16-bit number (negative for every double-byte character).
struct Character {
  std::string_view bytes;
  std::int16_t code;
};

// The characters of a line. A lead byte followed by a trail byte is one
// character; a lead byte followed by anything else, or by the line end,
// stands alone.
std::vector<Character> SplitCharacters(std::string_view line);

// The lines of `input` without their line ends: a line ends at CR or CR LF,
// and a line end at the very end of the input begins no further line.
std::vector<std::string_view> SplitLines(std::string_view input);

// One converted line, followed by "<br>" (no line end).
std::string ConvertLine(std::string_view line);

// UTF-8: a character is a well-formed sequence and its code point, or a
// byte that begins none, alone with the code -1.
struct Utf8Character {
  std::string_view bytes;
  std::int32_t code;
};
std::vector<Utf8Character> SplitUtf8Characters(std::string_view line);

// The lines of UTF-8 text: a line ends at CR LF, CR or LF.
std::vector<std::string_view> SplitUtf8Lines(std::string_view input);

std::string ConvertUtf8Line(std::string_view line);

// Whether `input` is read as UTF-8: it begins with the byte-order mark, or
// the 64 KiB from its first byte above 0x7F on (fewer where it ends sooner)
// are well-formed UTF-8 but for a sequence cut short by their end.
bool IsUtf8(std::string_view input);

// The whole document for `input`, in the encoding decided for it; `title`
// is written as it is (bytes of that encoding).
std::string ConvertDocument(std::string_view input, std::string_view title);

}  // namespace marbrook::reference
