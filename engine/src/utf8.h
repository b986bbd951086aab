#pragma once

// The engine's one UTF-8 decoder, strict: no overlong form, no surrogate,
// nothing above U+10FFFF.

#include <cstddef>
#include <string_view>

namespace marbrook {

struct Utf8Sequence {
  std::size_t length;  // 0 when the bytes begin with no well-formed sequence
  char32_t code;
  // With length 0: the bytes end inside a sequence that what they hold of it
  // could begin well-formed.
  bool cut;
};

// The sequence that `bytes` (not empty) begin with.
Utf8Sequence DecodeUtf8(std::string_view bytes);

// Whether `window` is strict UTF-8, a sequence that its end cuts short
// counting when what it holds can begin a well-formed one.
bool IsUtf8Window(std::string_view window);

// What `window` holds of UTF-8, read from its start: its well-formed
// multi-byte characters, and its bad places, each a U+FFFD to a decoder (a
// sequence that its end cuts short is neither). The count stops as `dense`
// at the first bad place that leaves more than four, plus one for every
// four well-formed characters before it: text in another encoding is bad
// at nearly every character, and is told within its first few.
struct Utf8Tally {
  std::size_t well_formed = 0;
  std::size_t bad = 0;
  bool dense = false;
};
Utf8Tally TallyUtf8(std::string_view window);

}  // namespace marbrook
