#pragma once

// A slow converter written straight from the character rules: the input is
// cut into lines, every line into characters with their code page 932 codes,
// and every character is treated by the first class it belongs to. It shares
// no code with the engine, so tests, the fuzzer and benchmarks can hold the
// engine's output against it byte for byte.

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

// The whole document for `input`; `title` is written as it is (CP932 bytes).
std::string ConvertDocument(std::string_view input, std::string_view title);

}  // namespace marbrook::reference
